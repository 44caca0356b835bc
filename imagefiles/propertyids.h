#pragma once
// The metadata properties the system names, as (group << 16) | tag: group
// 0x01 for the tags of IFD0 and IFD1, 0x16 for the Exif IFD, the
// interoperability IFD and the maker notes, 0x1B for the maker mark.
#include "gqxproperty.h"

namespace PropId {

inline constexpr uint16_t kGroupTiff = 0x01;
inline constexpr uint16_t kGroupExif = 0x16;
inline constexpr uint16_t kGroupMakerMark = 0x1B;

constexpr PropertyId Make(uint16_t group, uint16_t tag)
{
    return PropertyId(group) << 16 | tag;
}
constexpr uint16_t TagOf(PropertyId id)
{
    return static_cast<uint16_t>(id & 0xFFFF);
}
constexpr uint16_t GroupOf(PropertyId id)
{
    return static_cast<uint16_t>(id >> 16);
}

// IFD0 and IFD1.
inline constexpr PropertyId kCompression = 0x10103;
inline constexpr PropertyId kImageDescription = 0x1010E;
inline constexpr PropertyId kMake = 0x1010F;
inline constexpr PropertyId kModel = 0x10110;
inline constexpr PropertyId kOrientation = 0x10112;
inline constexpr PropertyId kXResolution = 0x1011A;
inline constexpr PropertyId kYResolution = 0x1011B;
inline constexpr PropertyId kResolutionUnit = 0x10128;
inline constexpr PropertyId kSoftware = 0x10131;
inline constexpr PropertyId kDateTime = 0x10132;
inline constexpr PropertyId kJpegInterchangeFormat = 0x10201;
inline constexpr PropertyId kJpegInterchangeFormatLength = 0x10202;
inline constexpr PropertyId kYCbCrPositioning = 0x10213;
inline constexpr PropertyId kExifIfdPointer = 0x18769;

// Exif IFD.
inline constexpr PropertyId kExposureTime = 0x16829A;
inline constexpr PropertyId kFNumber = 0x16829D;
inline constexpr PropertyId kExposureProgram = 0x168822;
inline constexpr PropertyId kIsoSpeedRatings = 0x168827;
inline constexpr PropertyId kExifVersion = 0x169000;
inline constexpr PropertyId kDateTimeOriginal = 0x169003;
inline constexpr PropertyId kDateTimeDigitized = 0x169004;
inline constexpr PropertyId kComponentsConfiguration = 0x169101;
inline constexpr PropertyId kCompressedBitsPerPixel = 0x169102;
inline constexpr PropertyId kExposureBiasValue = 0x169204;
inline constexpr PropertyId kMaxApertureValue = 0x169205;
inline constexpr PropertyId kMeteringMode = 0x169207;
inline constexpr PropertyId kLightSource = 0x169208;
inline constexpr PropertyId kFlash = 0x169209;
inline constexpr PropertyId kFocalLength = 0x16920A;
inline constexpr PropertyId kMakerNote = 0x16927C;
inline constexpr PropertyId kUserComment = 0x169286;
inline constexpr PropertyId kFlashpixVersion = 0x16A000;
inline constexpr PropertyId kColorSpace = 0x16A001;
inline constexpr PropertyId kPixelXDimension = 0x16A002;
inline constexpr PropertyId kPixelYDimension = 0x16A003;
inline constexpr PropertyId kInteropIfdPointer = 0x16A005;
inline constexpr PropertyId kFileSource = 0x16A300;
inline constexpr PropertyId kSceneType = 0x16A301;

// Interoperability IFD.
inline constexpr PropertyId kInteropIndex = 0x160001;
inline constexpr PropertyId kInteropVersion = 0x160002;

// Maker notes.
inline constexpr PropertyId kMakerThumbnail = 0x160100;    // TIFF files: JPEG thumbnail (count length, value offset)
inline constexpr PropertyId kShootingRecord = 0x160200;    // LONG x 3: mode, number, third value
inline constexpr PropertyId kMakerQuality = 0x160201;      // 1, 2 or 3
inline constexpr PropertyId kMakerMacro = 0x160202;        // 1 on
inline constexpr PropertyId kMakerColourMode = 0x160203;
inline constexpr PropertyId kMakerValue204 = 0x160204;
inline constexpr PropertyId kMakerValue205 = 0x160205;
inline constexpr PropertyId kMakerValue206 = 0x160206;
inline constexpr PropertyId kMakerCameraType = 0x160207;   // text used in the picture information
inline constexpr PropertyId kMakerPictureInfo = 0x160208;  // rebuilt on every write
inline constexpr PropertyId kMakerCameraId = 0x160209;
inline constexpr PropertyId kMakerValueF00 = 0x160F00;
// Set on a picture read with an Agfa note: SHORT 3.
inline constexpr PropertyId kMakerMark = 0x1B0000;

} // namespace PropId
