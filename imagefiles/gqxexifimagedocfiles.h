#pragma once
// JPEG and TIFF document files that write their metadata as Exif from the
// start: an Exif JPEG file (0x10017) writes an APP1 Exif segment, an Exif
// TIFF file (0x10018) the Exif TIFF layout. Everything else, reading
// included, is their base class's; a clone keeps the class.
#include "gqxjpegimagedocfile.h"
#include "gqxtiffimagedocfile.h"

class GQXExifJPEGImageDocFile : public GQXJPEGImageDocFile {
public:
    // A JPEG document file of kind Exif, code 0x10017; null when memory is short.
    static GQXDocumentFile* CreateGQXExifJPEGImageDocFile();

    GQXExifJPEGImageDocFile() = default;
    GQXExifJPEGImageDocFile(const GQXExifJPEGImageDocFile& other) = default;
    GQXDocumentFile* Clone() const override;
};

class GQXExifTiffImageDocFile : public GQXTiffImageDocFile {
public:
    // A TIFF document file with its Exif flag set, code 0x10018; null when memory is short.
    static GQXDocumentFile* CreateGQXExifTiffImageDocFile();

    GQXExifTiffImageDocFile() = default;
    GQXExifTiffImageDocFile(const GQXExifTiffImageDocFile& other) = default;
    GQXDocumentFile* Clone() const override;
};
