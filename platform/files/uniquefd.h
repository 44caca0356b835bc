#pragma once
// Owners of a file descriptor and of an open folder listing: each closes what
// it holds when it goes, so that no early return leaks one. Close() is there
// for the callers that must know whether the close itself failed (a write's
// last error can surface only there).
#include <dirent.h>

namespace platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Close(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Hands the descriptor over; the owner holds none after.
    int Release();
    // Closes now; 0, or -1 with errno as close left it. Closing nothing answers 0.
    int Close();

private:
    int fd_ = -1;
};

class UniqueDir {
public:
    UniqueDir() = default;
    explicit UniqueDir(DIR* dir) : dir_(dir) {}
    // Opens path with opendir; empty when it cannot be opened (errno says why).
    explicit UniqueDir(const char* path);
    UniqueDir(UniqueDir&& other) noexcept : dir_(other.dir_) { other.dir_ = nullptr; }
    UniqueDir& operator=(UniqueDir&& other) noexcept;
    UniqueDir(const UniqueDir&) = delete;
    UniqueDir& operator=(const UniqueDir&) = delete;
    ~UniqueDir();

    DIR* Get() const { return dir_; }
    explicit operator bool() const { return dir_ != nullptr; }
    // The next entry, or null at the end (readdir).
    dirent* Next() const { return ::readdir(dir_); }

private:
    DIR* dir_ = nullptr;
};

} // namespace platform
