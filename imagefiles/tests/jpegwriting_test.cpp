/*
 * Writes images as plain, Exif and camera template JPEG files and inspects the result from
 * outside, through djpeg's pixels and the list of marker segments. A document file gets its disk
 * file, file type and kind first, then quality or thumbnail where needed, and WriteImage does the
 * rest. Type and kind together decide which segments are written and how samples are stored.
 * Writes that must fail are checked by result and status, and where an older file was present, by
 * its contents being unchanged.
 */
#include "filetypecodes.h"
#include "fillingdisk.h"
#include "gqxjpegimagedocfile.h"
#include "jpegfixtures.h"

#include "framework/files/gqxdiskfile.h"
#include "imaging/image/gqxmemoryimage.h"

#include <gtest/gtest.h>

#include <memory>

using jpegtest::Pixels;

namespace {

// As the disk file is a local object, the returned document file is used after it has gone. Type
// and kind are separate settings, and one test below combines a plain type with the Exif kind.
std::unique_ptr<GQXJPEGImageDocFile> JpegFile(const std::string& path, uint32_t code = FileTypeJPEG,
                                              int32_t kind = JPEGKindPlain)
{
    std::unique_ptr<GQXJPEGImageDocFile> file(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    GQXDiskFile disk{GQPathString(path.c_str())};
    file->SetFile(&disk);
    file->SetFileType(code);
    file->SetKind(kind);
    return file;
}

std::unique_ptr<GQXMemoryImage> Image(const Pixels& p)
{
    auto image = std::make_unique<GQXMemoryImage>();
    image->Create(p.components == 3 ? ModeRGB : ModeGray, int16_t(p.width), int16_t(p.height), nullptr);
    // Written into the file as its density. The round trip test expects to read this 180 back.
    image->SetResolution(180);
    GQRect all = image->Bounds();
    // The picture is const, so a copy supplies the writable pointer passed to WriteRect.
    std::vector<uint8_t> bytes = p.bytes;
    image->WriteRect(bytes.data(), p.width * p.components, &all, p.components == 3 ? ChannelsRGB : ChannelsGray, 1,
                     0);
    return image;
}

Pixels Flat(int width, int height, int components, uint8_t value)
{
    return {width, height, components, std::vector<uint8_t>(std::size_t(width) * height * components, value)};
}

std::vector<int> Markers(const std::string& path)
{
    std::vector<int> markers;
    // The list begins with SOI and ends at the first SOS, so index 1 is the first real segment and
    // nothing after the start of the scan is counted.
    for (const jpegtest::Segment& s : jpegtest::Segments(zvtest::ReadFile(path)))
        markers.push_back(s.marker);
    return markers;
}

} // namespace

TEST(JpegWriting, RoundTripIsCloseAndDjpegReadsIt)
{
    const std::pair<const char*, Pixels> pictures[] = {
        {"colour", jpegtest::Pattern(61, 35, 3)},
        {"gray", jpegtest::Pattern(40, 17, 1)},
    };
    for (const auto& [what, picture] : pictures) {
        std::string path = zvtest::TestHome() + what + ".jpg";
        auto file = JpegFile(path);
        file->SetQuality(95);
        auto image = Image(picture);
        ASSERT_EQ(file->WriteImage(image.get(), nullptr), 0) << what;
        Pixels decoded = jpegtest::Djpeg(path);
        // Has to hold before the pixels are compared: Psnr divides by the size of its first
        // argument, and a refused file would give an empty one.
        ASSERT_EQ(decoded.width, picture.width) << what;
        EXPECT_EQ(decoded.components, picture.components) << what;
        // JPEG loses detail, so closeness is measured in decibels instead of asking for equal
        // bytes.
        EXPECT_GT(jpegtest::Psnr(decoded.bytes, picture.bytes), 32.0) << what;

        auto reread = JpegFile(path);
        ASSERT_EQ(reread->ReadHeader(nullptr), 0);
        uint16_t x = 0, y = 0;
        reread->GetResolution(1, x, y);
        EXPECT_EQ(x, 180) << what;
        std::vector<int> markers = Markers(path);
        ASSERT_GE(markers.size(), 2u);
        EXPECT_EQ(markers[1], 0xE0) << what; // JFIF
    }
}

TEST(JpegWriting, ProgressiveFilesAreReadable)
{
    std::string path = zvtest::TestHome() + "p.jpg";
    auto file = JpegFile(path);
    file->SetProgressive(true);
    Pixels picture = jpegtest::Pattern(30, 20, 3);
    ASSERT_EQ(file->WriteImage(Image(picture).get(), nullptr), 0);
    Pixels decoded = jpegtest::Djpeg(path);
    EXPECT_GT(jpegtest::Psnr(decoded.bytes, picture.bytes), 30.0);
    std::vector<int> markers = Markers(path);
    // 0xC2 is the frame marker of a progressive file; a baseline file has 0xC0 in its place.
    EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC2), markers.end());
}

TEST(JpegWriting, CameraTemplateMustBe640By480)
{
    std::string path = zvtest::TestHome() + "t.jpg";
    // Known contents, so that the refused write can be shown to leave the existing file alone.
    zvtest::WriteFile(path, "the old template");
    auto file = JpegFile(path, FileTypeCameraTemplate, JPEGKindCameraTemplate);
    // One column too many is enough to be refused; the height is the permitted one.
    auto wide = Image(Flat(641, 480, 3, 200));
    EXPECT_EQ(file->WriteImage(wide.get(), nullptr), ImageResultFailed);
    EXPECT_EQ(file->GetStatus(), ImageErrorSizeNotAllowed);
    EXPECT_EQ(zvtest::ReadFile(path), "the old template");
}

TEST(JpegWriting, CameraTemplateStoresSevenBitSamplesAndAThumbnail)
{
    std::string path = zvtest::TestHome() + "t.jpg";
    auto file = JpegFile(path, FileTypeCameraTemplate, JPEGKindCameraTemplate);
    // Ownership passes to the document file with release. This 80 x 60 image is what the writer
    // stores as the thumbnail.
    file->SetLoadedImage(Image(jpegtest::Pattern(80, 60, 3)).release());
    auto image = Image(Flat(640, 480, 3, 200));
    ASSERT_EQ(file->WriteImage(image.get(), nullptr), 0);

    Pixels stored = jpegtest::Djpeg(path);
    ASSERT_EQ(stored.width, 640);
    // Samples are halved and the top bit is set: 200 >> 1 is 100, and with 0x80 that makes 228.
    // The margin of 2 allows for coding loss.
    EXPECT_NEAR(stored.bytes[1000], (200 >> 1) | 0x80, 2);

    std::vector<jpegtest::Segment> segments = jpegtest::Segments(zvtest::ReadFile(path));
    auto jfxx = std::find_if(segments.begin(), segments.end(),
                             [](const jpegtest::Segment& s) { return s.data.compare(0, 5, std::string("JFXX\0", 5)) == 0; });
    ASSERT_NE(jfxx, segments.end());
    // The offset is that of the 0xFF byte, and four bytes of marker and length precede the data,
    // so the sum is the position just after the segment.
    EXPECT_EQ(jfxx->offset + 4 + jfxx->data.size(), 4048u);
    EXPECT_EQ(file->GetProperty(0x160207) != nullptr, true);

    // Read back as a template, the samples come back.
    auto reread = JpegFile(path, FileTypeCameraTemplate, JPEGKindCameraTemplate);
    reread->SetFileType(FileTypeCameraTemplate);
    ASSERT_EQ(reread->ReadHeader(nullptr), 0);
    reread->SetFileType(FileTypeCameraTemplate); // the camera text reader would say so
    GQXMemoryImage back;
    ASSERT_EQ(reread->CreateImage(&back), 0);
    ASSERT_EQ(reread->ReadImage(&back, nullptr), 0);
    uint8_t pixel[3];
    GQRect one {100, 100, 101, 101};
    back.ReadRect(pixel, 3, &one, ChannelsRGB, 1);
    // Undoing the change takes off the top bit and doubles the rest: 228 gives 100, then 200.
    // Doubling also doubles the coding error, hence 4 here against 2 for the stored sample.
    EXPECT_NEAR(pixel[0], 200, 4);
    EXPECT_EQ(reread->LoadThumbnail(), 0);
    ASSERT_NE(reread->GetLoadedImage(), nullptr);
    EXPECT_EQ(reread->GetLoadedImage()->Width(), 80);
}

TEST(JpegWriting, EarlyTablesAsCamerasWriteThem)
{
    std::string colour = zvtest::TestHome() + "e.jpg";
    auto exif = JpegFile(colour, FileTypeExifJPEG, JPEGKindExif);
    exif->SetQuality(75);
    ASSERT_EQ(exif->WriteImage(Image(jpegtest::Pattern(24, 16, 3)).get(), nullptr), 0);
    std::vector<jpegtest::Segment> segments = jpegtest::Segments(zvtest::ReadFile(colour));
    ASSERT_GE(segments.size(), 5u);
    EXPECT_EQ(segments[1].marker, 0xE1); // the Exif segment, and no JFIF segment
    EXPECT_EQ(segments[2].marker, 0xDB);
    // Three tables in one segment, each with one byte for precision and number and 64 values, so
    // they start at 0, 65 and 130.
    ASSERT_EQ(segments[2].data.size(), 3u * 65);
    EXPECT_EQ(segments[2].data[0], 0); // table 0, precision 0
    EXPECT_EQ(segments[2].data[65], 1);
    EXPECT_EQ(segments[2].data[130], 1); // table 1 again, for the second chrominance component
    EXPECT_EQ(segments[3].marker, 0xC4);
    EXPECT_EQ(segments[4].marker, 0xC0);
    // One segment of each sort before the scan means that the tables written early are not written
    // a second time by the encoder.
    int dqt = 0, dht = 0;
    for (const jpegtest::Segment& s : segments) {
        dqt += s.marker == 0xDB;
        dht += s.marker == 0xC4;
    }
    EXPECT_EQ(dqt, 1);
    EXPECT_EQ(dht, 1);
    EXPECT_FALSE(exif->GetWriteJFIFHeader());
    EXPECT_GT(jpegtest::Djpeg(colour).width, 0);

    std::string gray = zvtest::TestHome() + "g.jpg";
    auto grayExif = JpegFile(gray, FileTypeExifJPEG, JPEGKindExif);
    ASSERT_EQ(grayExif->WriteImage(Image(jpegtest::Pattern(24, 16, 1)).get(), nullptr), 0);
    segments = jpegtest::Segments(zvtest::ReadFile(gray));
    // The gray file has its Huffman tables at the index where the colour file has its quantisation
    // tables.
    EXPECT_EQ(segments[2].marker, 0xC4);
    EXPECT_EQ(segments[2].data[0], 0x00); // DC table 0, then AC table 0
    EXPECT_GT(jpegtest::Djpeg(gray).width, 0);

    // A plain JPEG file of the Exif kind falls back to plain and keeps its JFIF segment.
    std::string plain = zvtest::TestHome() + "plain.jpg";
    // The kind alone is not enough: Exif output also needs the file type FileTypeExifJPEG.
    auto plainFile = JpegFile(plain, FileTypeJPEG, JPEGKindExif);
    ASSERT_EQ(plainFile->WriteImage(Image(jpegtest::Pattern(8, 8, 3)).get(), nullptr), 0);
    EXPECT_EQ(Markers(plain)[1], 0xE0);
}

TEST(JpegWriting, FullDiskKeepsTheOldFile)
{
    std::string path = zvtest::TestHome() + "full.jpg";
    zvtest::WriteFile(path, "the old picture");
    std::unique_ptr<GQXJPEGImageDocFile> file(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    // This disk file stays in scope for the whole write, so JpegFile, which makes its own, is not
    // used. The picture has 300 * 200 * 3 = 180000 bytes of samples against the 5000 given here.
    FillingDisk disk(GQPathString(path.c_str()), 5000);
    file->SetFile(&disk);
    auto image = Image(jpegtest::Pattern(300, 200, 3));
    EXPECT_EQ(file->WriteImage(image.get(), nullptr), ImageResultNoMemory);
    EXPECT_EQ(file->GetStatus(), ImageErrorNoMemory);
    // A write that fails partway must not have touched what was stored under the final name.
    EXPECT_EQ(zvtest::ReadFile(path), "the old picture");
}

TEST(JpegWriting, WhatCannotBeWritten)
{
    std::string path = zvtest::TestHome() + "w.jpg";
    auto file = JpegFile(path);
    GQXMemoryImage indexedLike;
    // CMYK is a mode the writer does not take. A null image, tried next, gives the same result
    // code, and only the status tells the two apart.
    indexedLike.Create(ModeCMYK, 4, 4, nullptr);
    EXPECT_EQ(file->WriteImage(&indexedLike, nullptr), ImageResultFailed);
    EXPECT_EQ(file->GetStatus(), ImageErrorUnsupported);
    EXPECT_EQ(file->WriteImage(nullptr, nullptr), ImageResultFailed);
    EXPECT_EQ(file->GetStatus(), ImageErrorBadContent);
}
