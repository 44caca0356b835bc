#pragma once
// The mount table and the drives the shell shows: one per mounted real file
// system. The table is /proc/self/mountinfo; tests point the seam at a file of
// their own in the same format.
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct MountEntry {
    std::string point;   // the mount point, unescaped
    std::string type;    // the file-system type ("ext4", "vfat", "proc", ...)
    std::string source;  // the mounted device or source, unescaped
    dev_t device = 0;    // major:minor of the mounted file system
};

// Where the mount table is read from; empty (the default) is /proc/self/mountinfo.
void SetMountTableFile(std::string path);
const std::string& MountTableFile();

// The table's entries in table order; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable();

// The drives: entries of real file systems (not proc, sysfs, tmpfs and the
// like) whose mount point is a folder, one per mount point (a later mount
// over the same point wins), in mount-point order. With none, the root alone.
std::vector<MountEntry> Drives();

// A drive is ready while it is mounted and its root can be read; an unmounted
// or unreadable drive is not ready (no medium). Paths that are no mount point
// are not drives: false.
bool IsDriveReady(const std::string& mountPoint);

// Both paths (or their nearest existing folders) lie on the same file system.
bool SameDrive(const std::string& a, const std::string& b);

// The folders of the system itself, which the user's folder commands leave alone.
bool IsSystemFolder(const std::string& path);

} // namespace platform
