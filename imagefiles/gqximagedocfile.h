#pragma once
// The document file of a picture: adds to GQXDocumentFile the per-format
// operations (read the pixels, write the pixels, read the header), the
// writable-mode question, and the error detail kept after every image
// operation (GetStatus) with the result code made from it (SetStatus).
// Every concrete format also derives from GQMImageDoc, which holds the
// header values.
#include "gqxdocumentfile.h"
#include "imageerror.h"

#include "imaging/image/colourmode.h"

class GQMImageDoc;
class GQXMemoryImage;

class GQXImageDocFile : public GQXDocumentFile {
public:
    // The box a thumbnail made from the picture fits into.
    static constexpr int16_t kThumbnailBox = 96;

    GQXImageDocFile() = default;
    // The copy reads its header again and starts with status 0.
    GQXImageDocFile(const GQXImageDocFile& other) : GQXDocumentFile(other) {}

    // 0 when the file is of the format (read once; later calls answer 0 at
    // once); 1 for an object without the header mix-in.
    int ReadHeader(GQXUIContext* context) override;
    using GQXDocumentFile::ReadHeader;
    // Decodes the picture into a thumbnail of at most 96 x 96 pixels that
    // becomes the loaded image; the previous one stays on failure.
    int MakeThumbnail(GQXUIContext* context) override;
    // Shrinks a square box to the loaded image's proportions, centred.
    void FitRectToImage(GQRect& box) override;
    int QueryFormatId(uint32_t& id) const override;
    int GetImageStatus() const override { return status_; }

    // Decodes every pixel into target, created with the header's size, mode and palette.
    virtual int ReadImage(GQXImage* target, GQXUIContext* context) = 0;
    // Encodes source into the file (the header is set from it beforehand).
    virtual int WriteImage(GQXImage* source, GQXUIContext* context) = 0;
    // Opens the file, checks the format, fills the header values, closes it.
    virtual int ReadImageHeader(GQXUIContext* context) = 0;
    // 1 with out = mode when the format stores mode unchanged; else 0 with
    // the mode it would store instead.
    virtual int GetWritableMode(uint32_t mode, uint32_t& out) const;
    // The answer of formats that also store Bilevel and Indexed pictures as
    // they are: Gray4 becomes Gray, every other mode RGB.
    static int WritableModeWithPalettes(uint32_t mode, uint32_t& out);
    virtual EImageError GetStatus() const { return status_; }
    virtual int SetStatus(EImageError detail);

    // A reduced decode (thumbnails, pictures printed small): the size the picture can be decoded
    // at cheaply that still covers a box of that size (the full size unless
    // the format can reduce), and the decode at that size.
    virtual void GetReducedSize(int16_t boxWidth, int16_t boxHeight, int16_t& width, int16_t& height);
    virtual int ReadReducedImage(GQXImage* target, int16_t boxWidth, int16_t boxHeight, GQXUIContext* context);

    // The picture decoded (reduced where the format can) into a new Gray or
    // RGB picture that fits the box, the header read before; null on failure
    // or cancel, with result the operation's result either way.
    GQXMemoryImage* DecodeThumbnail(int16_t boxWidth, int16_t boxHeight, GQXUIContext* context, int& result);

    bool IsHeaderRead() const { return headerRead_; }
    void SetHeaderRead(bool read) { headerRead_ = read; }
    GQMImageDoc* ImageDoc();

private:
    bool headerRead_ = false;
    EImageError status_ = ImageErrorNone;
};
