#pragma once
// File-type codes: bit 16 marks a picture format (mask 0x10000 selects them
// all); the low word names the format and is also the group of the metadata
// properties that format defines.
#include <cstdint>

using FileTypeCode = uint32_t;

inline constexpr FileTypeCode FileTypePictureMask = 0x10000;
inline constexpr FileTypeCode FileTypeAnyMask = 0xFFFF0000;
inline constexpr FileTypeCode FileTypeTIFF = 0x10001;
inline constexpr FileTypeCode FileTypeBMP = 0x10008;
inline constexpr FileTypeCode FileTypeJPEG = 0x1000C;
inline constexpr FileTypeCode FileTypeCameraPicture = 0x10015;
inline constexpr FileTypeCode FileTypeExifBlock = 0x10016;
inline constexpr FileTypeCode FileTypeExifJPEG = 0x10017;
inline constexpr FileTypeCode FileTypeExifTIFF = 0x10018;
inline constexpr FileTypeCode FileTypeCameraTemplate = 0x10019;
inline constexpr FileTypeCode FileTypeNVQ = 0x1001E;
