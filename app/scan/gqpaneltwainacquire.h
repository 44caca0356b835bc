#pragma once
// The scanner panel's acquisition: pictures that arrive by memory transfer
// become a picture in tile memory that joins the order as a JPEG file; files
// the source writes are named in the download folder and join the order.
#include "gqtwainacquire.h"

#include "framework/text/gqstring.h"
#include "imaging/tiles/gqxtmmimage.h"

#include <memory>

class GQPanelTwainAcquire : public GQTwainAcquire {
public:
    explicit GQPanelTwainAcquire(TW_HANDLE dialog) : dialog_(dialog) {}

    // RGB for 24 bits and more, Bilevel for 1, Gray (Indexed with a palette)
    // for 8; any other depth is refused (-1).
    int16_t BeginImage(int16_t width, int16_t height, int16_t xResolution, int16_t yResolution, int16_t bitsPerPixel,
                       const TW_PALETTE8* palette) override;
    int16_t BeginTransfers() override { return 0; }
    int16_t EndTransfers() override { return 0; }
    int16_t PutRows(const uint8_t* rows, int16_t firstRow, int16_t firstColumn, int16_t rowCount,
                    int16_t width) override;
    // A completed picture joins the order; a failed one does not.
    int16_t EndImage() override;
    // The next free "PIC0nnnn" name of the format's extension in the download folder.
    int16_t GetFileSpec(GQFileSpec*& spec, int16_t formatCode) override;
    // Adds the file to the order (kFilesNotAdded when refused); deletes it unless downloads are kept.
    int16_t OnFileDone() override;

    const GQString& LastPath() const { return lastPath_; }
    GQXTmmImage* Picture() const { return picture_.get(); }

private:
    TW_HANDLE dialog_;
    GQString lastPath_;
    std::unique_ptr<GQXTmmImage> picture_;
};
