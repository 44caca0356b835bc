#include "processes.h"

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

bool IsNumber(const char* name)
{
    if (!*name)
        return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

// Whether the process's program file is path.
bool ExeMatches(const std::string& pid, const std::string& path)
{
    char target[PATH_MAX];
    ssize_t n = ::readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return ::strcasecmp(target, path.c_str()) == 0;
}

// Whether the process maps the file at path (its module list).
bool MapsMatch(const std::string& pid, const std::string& path)
{
    FILE* maps = std::fopen(("/proc/" + pid + "/maps").c_str(), "re");
    if (!maps)
        return false;
    bool found = false;
    char line[PATH_MAX + 128];
    while (!found && std::fgets(line, sizeof line, maps)) {
        // The mapped file's path is the last field and starts with '/'.
        char* file = std::strchr(line, '/');
        if (!file)
            continue;
        file[std::strcspn(file, "\n")] = '\0';
        found = ::strcasecmp(file, path.c_str()) == 0;
    }
    std::fclose(maps);
    return found;
}

} // namespace

bool IsProgramRunning(const std::string& path)
{
    if (path.empty())
        return false;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool running = false;
    while (dirent* entry = running ? nullptr : ::readdir(proc)) {
        if (!IsNumber(entry->d_name))
            continue;
        running = ExeMatches(entry->d_name, path) || MapsMatch(entry->d_name, path);
    }
    ::closedir(proc);
    return running;
}

bool StartProgram(const std::string& path)
{
    // A shell that starts the program in the background and ends at once: the
    // program is then no child of ours, so it is never left unreaped when it
    // ends, however long this process lives. The path is the shell's $0, never
    // read as a command.
    if (path.empty() || ::access(path.c_str(), X_OK) != 0)
        return false;
    posix_spawnattr_t attr;
    if (::posix_spawnattr_init(&attr) != 0)
        return false;
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    const char* argv[] = {"/bin/sh", "-c", "\"$0\" &", path.c_str(), nullptr};
    pid_t shell = -1;
    int error = ::posix_spawn(&shell, argv[0], nullptr, &attr, const_cast<char**>(argv), environ);
    ::posix_spawnattr_destroy(&attr);
    if (error != 0)
        return false;
    int status = 0;
    while (::waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform
