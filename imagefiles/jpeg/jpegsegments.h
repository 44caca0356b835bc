#pragma once
// The application segments of camera files as the header read meets them:
// APP1 (Exif) and APP12 (camera text). Until those readers are built they
// skip their segment, as the library would.
#include "libjpeg.h"

boolean ReadExifSegment(j_decompress_ptr cinfo);
boolean ReadCameraTextSegment(j_decompress_ptr cinfo);
