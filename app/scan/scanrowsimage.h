#pragma once
// A scan seen as a picture that is read once, top down: each band a file
// writer asks for is read from the source as it is asked for, so a picture
// file is encoded while the device scans and the whole picture is never held.
// Requests must come in order (whole rows, from the next row down); any other
// request fails, and so fails the file.
#include "imaging/image/gqximage.h"
#include "platform/twain/filewriters.h"

class ScanRowsImage final : public GQXImage {
public:
    // format: 1-bit (Bilevel), 8-bit (Gray) or 24-bit (RGB) rows.
    ScanRowsImage(const platform::twain::PictureFormat& format, platform::twain::RowReader& rows);

    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    bool ReadsSingleRowsCheaply() override { return true; }

private:
    platform::twain::RowReader& rows_;
    int next_ = 0;
};
