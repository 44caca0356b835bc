#pragma once
// The application segments of camera files as the header read meets them:
// APP1 (Exif) and APP12 (camera text).
#include "libjpeg.h"

#include <cstddef>

boolean ReadExifSegment(j_decompress_ptr cinfo);
boolean ReadCameraTextSegment(j_decompress_ptr cinfo);

// Copies a line's value (up to CR, LF or a zero byte, at most capacity - 1
// characters) and terminates it; the number of characters copied.
std::size_t CopyLineValue(char* destination, const char* source, std::size_t capacity);
