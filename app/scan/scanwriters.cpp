/*
 * Connects the picture document files to the scanner interface's file transfers.
 * RegisterScanWriters stores one factory for each of three formats, and a DocumentWriter made by
 * it wraps the incoming rows in a ScanRowsImage. Depending on the format, that scan goes directly
 * to WritePictureFile or is first copied into a memory picture. WritePictureFile converts the
 * colour mode and runs the document file; it also serves pictures that did not come from a row
 * stream.
 */
#include "scanwriters.h"

#include "scanrowsimage.h"

#include "framework/files/gqxdiskfile.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/gqxtiffimagedocfile.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/twain/filewriters.h"

#include <memory>
#include <vector>

namespace scan {

namespace {

using DocumentMaker = GQXDocumentFile* (*)();

// Writes scans through a picture document file. Formats written top down take
// the rows as the device sends them; the others (BMP stores its rows bottom
// up) get a picture in memory filled first.
class DocumentWriter final : public platform::twain::PictureWriter {
public:
    DocumentWriter(DocumentMaker make, bool topDown) : make_(make), topDown_(topDown) {}

    bool Write(const platform::twain::PictureFormat& format, platform::twain::RowReader& rows,
               const std::string& path) override
    {
        // ScanRowsImage narrows both sizes to 16 bits, so anything above 32767 has to be refused
        // before it is built.
        if (format.width < 1 || format.height < 1 || format.width > 0x7FFF || format.height > 0x7FFF)
            return false;
        std::unique_ptr<GQXDocumentFile> document(make_());
        auto* file = dynamic_cast<GQXImageDocFile*>(document.get());
        if (!file)
            return false;
        ScanRowsImage scan(format, rows);
        // The scan can be read only once and in order, which suits a format that asks for its rows
        // from the top down.
        if (topDown_)
            return WritePictureFile(*file, scan, path) == 0;
        GQXMemoryImage picture;
        if (picture.Create(scan.Mode(), scan.Width(), scan.Height(), nullptr) != 0)
            return false;
        // Create takes no resolution, so it is carried over separately for the file's header.
        picture.SetResolution(scan.Resolution());
        const int32_t rowBytes = picture.RequestRowBytes(format.width, picture.ColourChannels());
        std::vector<uint8_t> row(std::size_t(rowBytes), 0);
        for (int16_t y = 0; y < scan.Height(); ++y) {
            // The bottom edge is exclusive: row 5 is top 5, bottom 6. The height limit checked
            // above keeps y + 1 within 16 bits.
            GQRect line {0, y, scan.Width(), int16_t(y + 1)};
            // One failed row abandons the picture before a file is opened, since the writing
            // starts after the loop.
            if (scan.ReadRect(row.data(), rowBytes, &line, scan.ColourChannels(), 1) != 0 ||
                picture.WriteRect(row.data(), rowBytes, &line, picture.ColourChannels(), 1, 0) != 0)
                return false;
        }
        return WritePictureFile(*file, picture, path) == 0;
    }

private:
    DocumentMaker make_;
    bool topDown_;
};

void Register(TW_UINT16 format, DocumentMaker make, bool topDown)
{
    // The factory captures its arguments by value and makes a new writer on each call, so writers
    // share no state.
    platform::twain::RegisterPictureWriter(format,
                                           [make, topDown] { return std::make_unique<DocumentWriter>(make, topDown); });
}

} // namespace

void RegisterScanWriters()
{
    Register(TWFF_TIFF, &GQXTiffImageDocFile::CreateGQXTiffImageDocFile, true);
    Register(TWFF_JFIF, &GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, true);
    Register(TWFF_BMP, &GQXBMPImageDocFile::CreateGQXBMPImageDocFile, false);
}

int WritePictureFile(GQXImageDocFile& document, GQXImage& picture, const std::string& path)
{
    // Starts as the picture's own mode, which stands unless the document replaces it with one it
    // can store.
    uint32_t mode = picture.Mode();
    document.GetWritableMode(picture.Mode(), mode);
    GQXModeChangedImage view;
    if (int r = view.Attach(&picture, ColourMode(mode), picture.Palette(), DitherThreshold))
        return r;
    // The header is taken from the converted view, not from the picture, so that it matches the
    // rows written below.
    if (GQMImageDoc* header = document.ImageDoc())
        header->SetHeaderFromImage(&view);
    GQXDiskFile file {GQPathString(path.c_str())};
    // The document works on a local file object, so it is released before that object ends,
    // whether or not the write succeeded; the result is held in r meanwhile.
    document.AttachFile(&file);
    const int r = document.WriteImage(&view, nullptr);
    document.ReleaseFile();
    return r;
}

} // namespace scan
