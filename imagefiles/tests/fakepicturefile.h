/*
 * Stores pictures in a small uncompressed form and reads them back in two steps. Reading the
 * header checks the magic bytes and records size and colour mode in the document; reading the
 * image then sizes its rows from those recorded values, so the header has to be known first. Both
 * steps open and close the document's file themselves and report their outcome through the status.
 */
#pragma once
// A small picture format for tests of the format-independent code: the
// magic bytes, then width, height (16-bit little-endian) and colour mode
// (one byte), then the rows of one byte a pixel (three for RGB).
#include "gqmimagedoc.h"
#include "gqximagedocfile.h"

#include "framework/files/gqxfile.h"
#include "imaging/image/gqximage.h"

#include <cstring>
#include <string>
#include <vector>

class FakePictureFile : public GQXImageDocFile, public GQMImageDoc {
public:
    explicit FakePictureFile(uint32_t code = 0x10042, std::string magic = "FAKE") : magic_(std::move(magic))
    {
        SetFormatId(code);
    }
    GQXDocumentFile* Clone() const override { return new FakePictureFile(*this); }
    using GQXImageDocFile::GetWritableMode;
    using GQXImageDocFile::MakeThumbnail;
    using GQMImageDoc::MakeThumbnail;
    using GQXImageDocFile::ReadHeader;

    static std::string Encode(const std::string& magic, int width, int height, ColourMode mode,
                              const std::vector<uint8_t>& pixels)
    {
        // The size goes out low byte first: a width of 300 becomes 44, then 1. Only 16 bits are
        // kept, so sides above 65535 would not survive.
        std::string bytes = magic;
        bytes += char(width & 255);
        bytes += char(width >> 8);
        bytes += char(height & 255);
        bytes += char(height >> 8);
        bytes += char(mode);
        bytes.append(pixels.begin(), pixels.end());
        return bytes;
    }

    int ReadImageHeader(GQXUIContext*) override
    {
        // Counted before the file is looked at, so failed attempts count too.
        ++headerReads;
        GQXFile* file = GetFile();
        if (!file || !file->Open(GQXFile::kRead))
            return SetStatus(ImageErrorOpen);
        // Five bytes follow the magic: two for each side and one for the colour mode.
        std::vector<uint8_t> head(magic_.size() + 5);
        bool ok = file->Read(head.data(), uint32_t(head.size())) == int32_t(head.size()) &&
                  std::memcmp(head.data(), magic_.data(), magic_.size()) == 0;
        file->Close(0);
        if (!ok)
            return SetStatus(ImageErrorBadContent);
        const uint8_t* h = head.data() + magic_.size();
        SetHeader(uint16_t(h[0] | h[1] << 8), uint16_t(h[2] | h[3] << 8), ColourMode(h[4]), 72, 72);
        return SetStatus(ImageErrorNone);
    }

    int ReadImage(GQXImage* target, GQXUIContext*) override
    {
        GQXFile* file = GetFile();
        if (!file || !file->Open(GQXFile::kRead))
            return SetStatus(ImageErrorOpen);
        int bytes = ColorMode() == ModeRGB ? 3 : 1;
        // Rows have no padding, so 10 RGB pixels take exactly 30 bytes.
        std::vector<uint8_t> row(std::size_t(Width()) * bytes);
        file->Seek(0, int32_t(magic_.size() + 5));
        for (int y = 0; y < Height(); ++y) {
            file->Read(row.data(), uint32_t(row.size()));
            // The bottom edge is exclusive: row 0 spans 0 to 1.
            GQRect r {0, int16_t(y), int16_t(Width()), int16_t(y + 1)};
            if (target->WriteRect(row.data(), int32_t(row.size()), &r, target->ChannelFlags() & 0x0F, 1, 0) != 0) {
                file->Close(0);
                return SetStatus(ImageErrorTargetRefused);
            }
        }
        file->Close(0);
        return SetStatus(ImageErrorNone);
    }

    int WriteImage(GQXImage*, GQXUIContext*) override { return SetStatus(ImageErrorNone); }

    int headerReads = 0;

private:
    std::string magic_;
};
