#include "scanwriters.h"

#include "filewriters.h"
#include "gqxbmpimagedocfile.h"
#include "gqmimagedoc.h"
#include "gqxdiskfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxmemoryimage.h"
#include "gqxmodechangedimage.h"
#include "gqxtiffimagedocfile.h"

#include <memory>

namespace scan {

namespace {

using DocumentMaker = GQXDocumentFile* (*)();

// Collects the rows in a picture in memory; the document file writes it at the end.
class DocumentWriter final : public platform::twain::PictureWriter {
public:
    explicit DocumentWriter(DocumentMaker make) : make_(make) {}

    bool Begin(const platform::twain::PictureFormat& format) override
    {
        if (format.width < 1 || format.height < 1 || format.width > 0x7FFF || format.height > 0x7FFF)
            return false;
        const ColourMode mode = format.bitsPerPixel == 1 ? ModeBilevel : format.bitsPerPixel == 8 ? ModeGray : ModeRGB;
        if (picture_.Create(mode, int16_t(format.width), int16_t(format.height), nullptr) != 0)
            return false;
        if (format.resolution > 0 && format.resolution <= 0xFFFF)
            picture_.SetResolution(uint16_t(format.resolution));
        rowBytes_ = picture_.RequestRowBytes(format.width, picture_.ColourChannels());
        return true;
    }
    bool PutRow(int y, const uint8_t* row) override
    {
        GQRect line {0, int16_t(y), picture_.Width(), int16_t(y + 1)};
        return picture_.WriteRect(const_cast<uint8_t*>(row), rowBytes_, &line, picture_.ColourChannels(), 1, 0) == 0;
    }
    bool Finish(const std::string& path) override
    {
        std::unique_ptr<GQXDocumentFile> document(make_());
        auto* file = dynamic_cast<GQXImageDocFile*>(document.get());
        return file && WritePictureFile(*file, picture_, path) == 0;
    }

private:
    DocumentMaker make_;
    GQXMemoryImage picture_;
    int32_t rowBytes_ = 0;
};

void Register(TW_UINT16 format, DocumentMaker make)
{
    platform::twain::RegisterPictureWriter(format, [make] { return std::make_unique<DocumentWriter>(make); });
}

} // namespace

void RegisterScanWriters()
{
    Register(TWFF_TIFF, &GQXTiffImageDocFile::CreateGQXTiffImageDocFile);
    Register(TWFF_JFIF, &GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile);
    Register(TWFF_BMP, &GQXBMPImageDocFile::CreateGQXBMPImageDocFile);
}

int WritePictureFile(GQXImageDocFile& document, GQXImage& picture, const std::string& path)
{
    uint32_t mode = picture.Mode();
    document.GetWritableMode(picture.Mode(), mode);
    GQXModeChangedImage view;
    if (int r = view.Attach(&picture, ColourMode(mode), picture.Palette(), DitherThreshold))
        return r;
    if (GQMImageDoc* header = document.ImageDoc())
        header->SetHeaderFromImage(&view);
    GQXDiskFile file {GQPathString(path.c_str())};
    document.AttachFile(&file);
    const int r = document.WriteImage(&view, nullptr);
    document.ReleaseFile();
    return r;
}

} // namespace scan
