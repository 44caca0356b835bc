#pragma once
// The numbers of the TIFF tags that the strip level and the TIFF document
// file read and write.
#include <cstdint>

enum TiffTag : uint16_t {
    TiffTagNewSubfileType = 254,
    TiffTagSubfileType = 255,
    TiffTagImageWidth = 256,
    TiffTagImageLength = 257,
    TiffTagBitsPerSample = 258,
    TiffTagCompression = 259,
    TiffTagPhotometric = 262,
    TiffTagFillOrder = 266,
    TiffTagImageDescription = 270,
    TiffTagMake = 271,
    TiffTagModel = 272,
    TiffTagStripOffsets = 273,
    TiffTagSamplesPerPixel = 277,
    TiffTagRowsPerStrip = 278,
    TiffTagStripByteCounts = 279,
    TiffTagXResolution = 282,
    TiffTagYResolution = 283,
    TiffTagPlanarConfiguration = 284,
    TiffTagResolutionUnit = 296,
    TiffTagPageNumber = 297,
    TiffTagSoftware = 305,
    TiffTagDateTime = 306,
    TiffTagPredictor = 317,
    TiffTagColorMap = 320,
    TiffTagInkNames = 333,
    TiffTagExifIfd = 34665,
};
