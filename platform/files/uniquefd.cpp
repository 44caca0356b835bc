/*
 * Moving or closing leaves the source empty, marked by -1 or null, so each descriptor or listing
 * is closed once.
 */
#include "uniquefd.h"

#include <unistd.h>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

int UniqueFd::Close()
{
    // Release empties fd_ before the close, so even a failed close is not repeated by the
    // destructor.
    return fd_ >= 0 ? ::close(Release()) : 0;
}

UniqueDir::UniqueDir(const char* path) : dir_(::opendir(path)) {}

UniqueDir& UniqueDir::operator=(UniqueDir&& other) noexcept
{
    if (this != &other) {
        if (dir_)
            ::closedir(dir_);
        dir_ = other.dir_;
        other.dir_ = nullptr;
    }
    return *this;
}

UniqueDir::~UniqueDir()
{
    if (dir_)
        ::closedir(dir_);
}

} // namespace platform
