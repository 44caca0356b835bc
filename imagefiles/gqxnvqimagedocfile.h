#pragma once
// The document file of a picture in the service's NVQ format (0x1001E,
// ".nvq"). The format library does the work: each operation opens the file
// by its path in a picture object of its own, which is gone when the
// operation ends. Pictures are read from the library's bottom-up BGR rows
// into any image and written as RGB (storage method 3, quality 75) through a
// temporary file beside the target, so a refused write leaves the old file.
#include "gqmimagedoc.h"
#include "gqximagedocfile.h"

class GQMNVQImageDoc : public GQMImageDoc {
public:
    // No default thumbnail is made after the write.
    int WriteImage(GQXImage* source, GQXUIContext* context) override;
};

class GQXNVQImageDocFile : public GQXImageDocFile, public GQMNVQImageDoc {
public:
    static GQXDocumentFile* CreateGQXNVQImageDocFile();

    GQXNVQImageDocFile();
    GQXNVQImageDocFile(const GQXNVQImageDocFile& other) = default;

    using GQXImageDocFile::GetWritableMode;
    using GQXImageDocFile::MakeThumbnail;
    using GQMImageDoc::MakeThumbnail;
    using GQXImageDocFile::ReadHeader;

    GQXDocumentFile* Clone() const override;
    // The stored thumbnail of longest side 102 fitted into 160 x 120; 0 with
    // no loaded image when the file has none.
    int LoadThumbnail() override;
    int ReadImage(GQXImage* target, GQXUIContext* context) override;
    int WriteImage(GQXImage* source, GQXUIContext* context) override;
    int ReadImageHeader(GQXUIContext* context) override;
    // RGB only.
    int GetWritableMode(uint32_t mode, uint32_t& out) const override;

private:
    // The path of the file object, or null.
    const char* Path() const;
    EImageError ReadHeaderFromLibrary(const char* path);
    EImageError LoadThumbnailFromLibrary(const char* path);
    EImageError ReadFromLibrary(const char* path, GQXImage& target, GQXUIContext* context);
    EImageError WriteThroughLibrary(const char* path, GQXImage& source);

    // Of the library's pixel block, set by each read.
    uint32_t rowStride_ = 0;
    uint16_t bitsPerPixel_ = 0;
};
