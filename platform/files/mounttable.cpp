/*
 * Parses the mount table and answers questions about drives from it. ReadMountTable reads the file
 * anew on each call, so Drives and IsDriveReady see mounts as they are at that moment. SameDrive
 * and IsSystemFolder don't use the table: they ask the file system about the paths themselves.
 */
#include "mounttable.h"

#include "pathparts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

std::string& TableFile()
{
    static std::string file;
    return file;
}

// Mount tables escape blanks and the like as \ooo.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Three characters must follow the backslash; otherwise it is copied as it stands. "\040"
        // is octal for 32, a blank, so "/my\040disk" becomes "/my disk".
        if (s[i] == '\\' && i + 3 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// File systems that hold no user's files: the kernel's views and memory-backed scratch.
bool IsPseudoType(const std::string& type)
{
    static const char* const kPseudo[] = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2",
                                          "mqueue", "securityfs", "debugfs", "tracefs", "pstore", "bpf", "autofs",
                                          "hugetlbfs", "configfs", "fusectl", "binfmt_misc", "efivarfs", "nsfs",
                                          "rpc_pipefs", "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
    return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

// The nearest existing folder of path.
std::string ExistingFolder(std::string path)
{
    path = WithoutTrailingSlash(path);
    // Cuts one component at a time, so a path still to be created is judged by the folder it would
    // lie in. A relative path with no slash left ends at the current folder.
    while (!path.empty() && !IsFolderPath(path)) {
        std::size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return ".";
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return path.empty() ? "." : path;
}

} // namespace

void SetMountTableFile(std::string path) { TableFile() = std::move(path); }
const std::string& MountTableFile()
{
    static const std::string kProc = "/proc/self/mountinfo";
    return TableFile().empty() ? kProc : TableFile();
}

std::vector<MountEntry> ReadMountTable()
{
    std::vector<MountEntry> entries;
    std::ifstream table(MountTableFile());
    std::string line;
    while (std::getline(table, line)) {
        // id parent major:minor root mount-point options [optional fields] - type source options
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        // Fields are split at blanks before unescaping, since an escaped blank must not end a
        // field. Lines with fewer than five fields are skipped.
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        // The number of optional fields varies, so everything up to the lone "-" is passed over.
        // In "36 35 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw" this skips "rw" and "shared:1",
        // and the type read next is "ext4".
        while (fields >> field && field != "-") {
        }
        MountEntry entry;
        fields >> entry.type >> entry.source;
        entry.point = Unescape(point);
        entry.source = Unescape(entry.source);
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) == 2)
            entry.device = makedev(major, minor);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MountEntry> Drives()
{
    // The map keeps one entry for each mount point, a later line replacing an earlier one, and its
    // key order gives the order of the result.
    std::map<std::string, MountEntry> byPoint;
    for (MountEntry& entry : ReadMountTable()) {
        if (!IsPseudoType(entry.type) && IsFolderPath(entry.point))
            byPoint[entry.point] = std::move(entry);
        else
            byPoint.erase(entry.point);  // a pseudo file system mounted over a drive hides it
    }
    if (byPoint.empty())  // no table to read: the root is the drive
        byPoint["/"] = MountEntry{"/", {}, {}, 0};
    std::vector<MountEntry> drives;
    for (auto& [point, entry] : byPoint)
        drives.push_back(std::move(entry));
    return drives;
}

bool IsDriveReady(const std::string& mountPoint)
{
    std::string point = WithoutTrailingSlash(mountPoint);
    bool mounted = false;
    for (const MountEntry& entry : ReadMountTable())
        mounted = mounted || entry.point == point;
    // Table entries carry no trailing slash, hence the trimmed point. The root passes without an
    // entry, which matches the fallback in Drives. A folder needs read permission to be listed and
    // execute permission to be entered.
    return (mounted || point == "/") && ::access(point.c_str(), R_OK | X_OK) == 0;
}

bool SameDrive(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    // Equal st_dev means the same file system; if either stat fails the answer is false.
    return ::stat(ExistingFolder(a).c_str(), &sa) == 0 && ::stat(ExistingFolder(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

bool IsSystemFolder(const std::string& path)
{
    // Only these folders themselves match, not what lies in them: "/usr/bin" does, "/usr/bin/env"
    // does not.
    static const char* const kSystem[] = {"/",         "/bin",     "/boot",    "/dev",      "/etc",       "/lib",
                                          "/lib32",    "/lib64",   "/libx32",  "/proc",     "/root",      "/run",
                                          "/sbin",     "/sys",     "/usr",     "/usr/bin",  "/usr/lib",   "/usr/lib64",
                                          "/usr/sbin", "/usr/share", "/usr/local", "/var",  "/var/lib"};
    // Links are resolved first, so a link to "/etc" is recognised as well. Given null, realpath
    // allocates the result, which free must release. A path that cannot be resolved is compared as
    // written.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    std::string resolved = real ? std::string(real.get()) : WithoutTrailingSlash(path);
    return std::find(std::begin(kSystem), std::end(kSystem), resolved) != std::end(kSystem);
}

} // namespace platform
