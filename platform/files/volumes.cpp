/*
 * Finds the mount, label and free space behind a path. MountOf resolves the path, or its nearest
 * existing parent, and picks the longest mount point above it; MountPointOf returns that point,
 * and VolumeLabelOf looks for a label link leading to the mount's source. FreeDiskBytes asks the
 * system directly and needs an existing path.
 */
#include "volumes.h"

#include "mounttable.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/statvfs.h>

namespace platform {

namespace {

std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    return real ? std::string(real.get()) : std::string();
}

// The nearest existing folder of path, made absolute.
std::string ExistingRealPath(std::string path)
{
    // With only /mnt existing, "/mnt/x/y" is shortened to "/mnt/x", then "/mnt". A relative path
    // with no '/' left falls back to the current folder.
    while (!path.empty()) {
        std::string real = RealPath(path);
        if (!real.empty())
            return real;
        std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return RealPath(".");
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return RealPath(".");
}

// The label links name labels with \xHH escapes.
std::string UnescapeHex(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "My\x20Disk" gives "My Disk": i moves by 3 here and by 1 in the loop. An escape cut
        // short by the end is copied as it stands.
        if (s.compare(i, 2, "\\x") == 0 && i + 3 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool Under(const std::string& path, const std::string& mount)
{
    if (mount == "/")
        return true;
    // The match must end at a component, so /mnt/usb2 is not under /mnt/usb.
    return path.compare(0, mount.size(), mount) == 0 && (path.size() == mount.size() || path[mount.size()] == '/');
}

struct Mount {
    std::string point = "/";
    std::string source;
};

Mount MountOf(const std::string& path)
{
    std::string real = ExistingRealPath(path);
    Mount best;
    std::size_t bestLength = 0;
    for (const MountEntry& entry : ReadMountTable()) {
        // With >=, the later of two entries for the same point wins.
        if (Under(real, entry.point) && entry.point.size() >= bestLength) {
            bestLength = entry.point.size();
            best = Mount{entry.point, entry.source};
        }
    }
    return best;
}

} // namespace

std::string MountPointOf(const std::string& path) { return MountOf(path).point; }

std::string VolumeLabelOf(const std::string& path)
{
    Mount mount = MountOf(path);
    // A source that names no path, as "tmpfs" usually does, resolves to nothing and has no label.
    std::string device = RealPath(mount.source);
    if (device.empty())
        return {};
    const std::string folder = "/dev/disk/by-label/";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return {};
    while (dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] != '.' && RealPath(folder + entry->d_name) == device)
            return UnescapeHex(entry->d_name);
    }
    return {};
}

uint64_t FreeDiskBytes(const std::string& path)
{
    struct statvfs s;
    if (::statvfs(path.c_str(), &s) != 0)
        return 0;
    // f_bavail leaves out blocks reserved for root and counts in f_frsize units; widening first
    // keeps the product from overflowing a narrower type.
    return uint64_t(s.f_bavail) * uint64_t(s.f_frsize);
}

} // namespace platform
