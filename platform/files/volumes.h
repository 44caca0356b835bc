#pragma once
// The file systems that hold paths.
#include <cstdint>
#include <string>

namespace platform {

// The mount point of the file system holding path (or its nearest existing
// parent), with no trailing '/' except for the root; "/" when unknown.
std::string MountPointOf(const std::string& path);
// The label of the file system holding path; empty when it has none.
std::string VolumeLabelOf(const std::string& path);
// The bytes an ordinary user may still write to the file system holding
// path; 0 when it cannot be asked.
uint64_t FreeDiskBytes(const std::string& path);

} // namespace platform
