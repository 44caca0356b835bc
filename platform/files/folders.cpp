/*
 * Builds the folder paths from environment variables, with fallbacks under the home folder. Paths
 * are put together with a trailing '/' at each step, so callers can append a name directly. The
 * folders that belong to the programs pass through Ensure, which creates them; the user's own
 * folders are only looked for.
 */
#include "folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string Home()
{
    // An empty HOME counts as unset; both give "/tmp/".
    const char* home = std::getenv("HOME");
    return WithSlash(home && *home ? home : "/tmp");
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under home.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return WithSlash(value);
    return Home() + fallback;
}

std::string Ensure(const std::string& path)
{
    MakeFolders(path);
    return path;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace


bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Starting at 1 skips the root's slash. "/a/b" makes "/a" at i = 2, then "/a/b" at i = 4; a
    // component already there reports EEXIST and is passed over.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST is also reported for a plain file of that name, so the last word is whether path is a
    // folder.
    return IsFolder(path);
}

std::string ProgramFolder()
{
    std::string buf(4096, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return "./";
        // readlink cuts a long path short without an error and adds no terminator. A result that
        // fills the buffer may be cut, so it is read again with twice the room.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    return buf.substr(0, buf.rfind('/') + 1);
}

std::string ConfigFolder() { return Ensure(XdgFolder("XDG_CONFIG_HOME", ".config/") + "Zentova/"); }
std::string CacheFolder() { return Ensure(XdgFolder("XDG_CACHE_HOME", ".cache/") + "Zentova/"); }
std::string DataFolder() { return Ensure(XdgFolder("XDG_DATA_HOME", ".local/share/") + "Zentova/Quelvar/"); }

std::string DataHomeFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share/"); }

std::string RuntimeFolder()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder itself must already exist; only the subfolder is created here.
    if (value && value[0] == '/' && IsFolder(value))
        return Ensure(WithSlash(value) + "Zentova/");
    return CacheFolder();
}

// A user folder named by an XDG variable, else the one of that name in home, else home.
std::string UserFolder(const char* variable, const char* name)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/' && IsFolder(value))
        return WithSlash(value);
    std::string folder = Home() + name;
    return IsFolder(folder) ? folder : Home();
}

std::string DocumentsFolder() { return UserFolder("XDG_DOCUMENTS_DIR", "Documents/"); }
std::string DesktopFolder() { return UserFolder("XDG_DESKTOP_DIR", "Desktop/"); }

} // namespace platform
