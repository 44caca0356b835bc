/*
 * Gives the process one scratch home and raw writing of input files. The first Prepare call
 * creates the folder, sets the string table and points HOME and the XDG variables into it, so it
 * must come before code that looks those up; later calls just return the same path.
 */
#include "fuzzsetup.h"

#include "platform/resourcetables/resourcestrings.h"

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const platform::StringTable& quelvar_strings();

namespace ordersfuzz {

const std::string& Prepare()
{
    static const std::string folder = [] {
        // TMPDIR=/dev/shm spares the searches the disk's syncs.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ordersfuzz-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so pattern holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::string home = pattern;
        platform::SetCurrentStringTable(&quelvar_strings());
        // The settings store and the data folder stay inside the scratch folder.
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        return home + "/";
    }();
    return folder;
}

bool MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

void WriteBytes(const std::string& path, const uint8_t* data, std::size_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    // write may take fewer bytes than asked, so each round goes on from done.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    ::close(fd);
}

} // namespace ordersfuzz
