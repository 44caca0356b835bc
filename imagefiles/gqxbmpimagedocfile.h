#pragma once
// The document file of an uncompressed Windows bitmap (0x10008, ".bmp"):
// 1, 4, 8, 24 and 32 bits per pixel are read, 1, 4, 8 and 24 written. A disk
// file starts with the 14-byte file header; a memory file holds a packed
// bitmap (information header, palette, rows), as the clipboard and the
// camera code pass them. Rows are stored bottom row first unless the height
// is negative. Nothing stays open between operations, and a BMP file holds
// no thumbnail.
#include "gqmimagedoc.h"
#include "gqximagedocfile.h"

class GQMBMPImageDoc : public GQMImageDoc {
public:
    GQMBMPImageDoc() = default;
    // The header values start afresh: the copy reads the file again.
    GQMBMPImageDoc(const GQMBMPImageDoc& other);

    // No default thumbnail is made after the write.
    int WriteImage(GQXImage* source, GQXUIContext* context) override;

protected:
    // Stored row length, padded to 4 bytes.
    uint32_t bytesPerRow_ = 0;
    uint16_t bitsPerPixel_ = 0;
    // From the start of the file object.
    uint32_t pixelOffset_ = 0;
    // A 1-bit file whose palette is white, then black.
    bool invertedBilevel_ = false;
    // A negative height: the top row comes first.
    bool topDown_ = false;
};

class GQXBMPImageDocFile : public GQXImageDocFile, public GQMBMPImageDoc {
public:
    static GQXDocumentFile* CreateGQXBMPImageDocFile();

    GQXBMPImageDocFile();
    GQXBMPImageDocFile(const GQXBMPImageDocFile& other) = default;

    using GQXImageDocFile::GetWritableMode;
    using GQXImageDocFile::MakeThumbnail;
    using GQMImageDoc::MakeThumbnail;
    using GQXImageDocFile::ReadHeader;

    GQXDocumentFile* Clone() const override;
    // Always 8 (detail 4) with no loaded image: previews are decoded.
    int LoadThumbnail() override;
    int ReadImage(GQXImage* target, GQXUIContext* context) override;
    // Through a temporary file: a failure leaves an existing file as it was.
    int WriteImage(GQXImage* source, GQXUIContext* context) override;
    int ReadImageHeader(GQXUIContext* context) override;
    // Bilevel, Gray, Indexed and RGB as they are; Gray4 as Gray, the rest as RGB.
    int GetWritableMode(uint32_t mode, uint32_t& out) const override;

private:
    EImageError ReadHeaderFields(GQXFile& file);
    EImageError WriteHeaders(GQXFile& file, GQXImage& source);
    EImageError ReadRows(GQXFile& file, GQXImage& target, GQXUIContext* context);
    EImageError WriteRows(GQXFile& file, GQXImage& source, GQXUIContext* context);
};
