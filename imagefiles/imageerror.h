#pragma once
// The detail a picture document file keeps after every image operation, and
// the result code the operation answers for it.
#include <cstdint>

enum EImageError : int32_t {
    ImageErrorNone = 0,
    ImageErrorCancelled = 1,
    ImageErrorNoMemory = 2,      // also: the JPEG library gave up
    ImageErrorWrite = 3,
    ImageErrorBadContent = 4,
    ImageErrorUnsupported = 5,   // colour layout or operation
    ImageErrorOpen = 6,
    ImageErrorNoThumbnail = 8,
    ImageErrorBadMetadata = 9,
    ImageErrorThumbnailImage = 10,
    ImageErrorTargetRefused = 11,
    ImageErrorSourceRead = 12,
    ImageErrorSizeNotAllowed = 13,
};

// Results of image operations.
inline constexpr int ImageResultOk = 0;
inline constexpr int ImageResultCancelled = 2;
inline constexpr int ImageResultNoMemory = 3;
inline constexpr int ImageResultFailed = 8;

inline int ImageResultFor(int32_t detail)
{
    switch (detail) {
    case ImageErrorNone:
        return ImageResultOk;
    case ImageErrorCancelled:
        return ImageResultCancelled;
    case ImageErrorNoMemory:
        return ImageResultNoMemory;
    default:
        return ImageResultFailed;
    }
}
