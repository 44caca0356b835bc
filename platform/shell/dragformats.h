#pragma once
// The formats dragged data is offered in: files as a list of file URLs, and
// the mark that the files are camera pictures written for this drag.
namespace platform {

inline constexpr const char* kUriListMimeType = "text/uri-list";
inline constexpr const char* kCameraDownloadMimeType = "application/x-quelvar-camera-download";

} // namespace platform
