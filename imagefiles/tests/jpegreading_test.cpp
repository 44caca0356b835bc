/*
 * Reads JPEG streams through GQXJPEGImageDocFile and compares the outcome with djpeg's pixels or
 * with known sizes, colours and status codes. Most streams come from cjpeg and are then altered
 * byte by byte or given extra segments. The calls follow one path: SetFile, ReadHeader,
 * CreateImage to size an image from the header, then ReadImage to fill it. Thumbnails take a side
 * path, either loaded from a stored segment or made by a reduced decode, and must leave the size
 * of the main picture as it was.
 */
#include "filetypecodes.h"
#include "gqxjpegimagedocfile.h"
#include "jpegfixtures.h"
#include "libjpeg.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxuicontext.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/system/debugoutput.h"

#include <gtest/gtest.h>

#include <memory>

using jpegtest::Pixels;

namespace {

// The disk file is local and gone when the caller gets the result, so the tests rely on the
// document file not needing that object once SetFile has returned.
std::unique_ptr<GQXJPEGImageDocFile> JpegFile(const std::string& path)
{
    std::unique_ptr<GQXJPEGImageDocFile> file(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    GQXDiskFile disk{GQPathString(path.c_str())};
    file->SetFile(&disk);
    return file;
}

// The same holds here for the memory file, and for bytes when the caller passes a temporary
// string. The length is passed along because JPEG data contains zero bytes.
std::unique_ptr<GQXJPEGImageDocFile> JpegBytes(const std::string& bytes)
{
    std::unique_ptr<GQXJPEGImageDocFile> file(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    GQXMemoryFile memory(bytes.data(), uint32_t(bytes.size()));
    file->SetFile(&memory);
    return file;
}

// The whole picture as ReadImage gives it; width 0 on failure.
Pixels ReadAll(GQXJPEGImageDocFile& file, GQXUIContext* context = nullptr)
{
    // The order matters: CreateImage takes its size and mode from the header, and ReadImage needs
    // the image it created. A failure at any of the three steps gives an empty Pixels.
    if (file.ReadHeader(nullptr) != 0)
        return {};
    GQXMemoryImage image;
    if (file.CreateImage(&image) != 0 || file.ReadImage(&image, context) != 0)
        return {};
    int components = image.Mode() == ModeRGB ? 3 : 1;
    Pixels p {image.Width(), image.Height(), components,
              std::vector<uint8_t>(std::size_t(image.Width()) * image.Height() * components)};
    GQRect all = image.Bounds();
    // The row length is exactly width times components, without padding, which is also how PNM
    // data lies, so the two can be compared as plain vectors.
    image.ReadRect(p.bytes.data(), image.Width() * components, &all, components == 3 ? ChannelsRGB : ChannelsGray, 1);
    return p;
}

// Says yes to every question about cancelling, so a read stops the first time it asks.
struct Cancelling : GQXUIContext {
    void Begin() override {}
    bool IsCancelled() override { return true; }
};

// The cjpeg file with its JFIF density fields replaced.
std::string WithDensity(std::string file, int unit, int x, int y)
{
    // These offsets hold when the JFIF segment directly follows SOI: two bytes of SOI, four of
    // marker and length, five of "JFIF" with its zero and two of version put the unit at 13. Both
    // densities follow with the high byte first, so 300 is stored as 1 and 44.
    file[13] = char(unit);
    file[14] = char(x >> 8);
    file[15] = char(x);
    file[16] = char(y >> 8);
    file[17] = char(y);
    return file;
}

} // namespace

using jpegtest::AppSegment;
using jpegtest::Spliced;

TEST(JpegReading, PixelsEqualDjpegs)
{
    const std::pair<const char*, std::vector<std::string>> kinds[] = {
        {"baseline", {}},
        {"progressive", {"-progressive"}},
        {"arithmetic", {"-arithmetic"}},
        {"restarts", {"-restart", "1"}},
        {"gray", {"-grayscale"}},
        {"sampled 4:2:0", {"-sample", "2x2"}},
        {"sampled 4:2:2", {"-sample", "2x1"}},
        {"sampled 4:4:4", {"-sample", "1x1"}},
    };
    // Neither 37 nor 29 is a multiple of 8, so the blocks at the right and bottom edges are only
    // partly used and the decoder has to crop them.
    Pixels picture = jpegtest::Pattern(37, 29, 3);
    for (const auto& [name, options] : kinds) {
        std::string path = jpegtest::Cjpeg(std::string(name) + ".jpg", picture, options);
        ASSERT_FALSE(path.empty()) << name;
        Pixels expected = jpegtest::Djpeg(path);
        ASSERT_GT(expected.width, 0) << name;
        auto file = JpegFile(path);
        Pixels ours = ReadAll(*file);
        EXPECT_EQ(ours.width, 37) << name;
        EXPECT_EQ(ours.height, 29) << name;
        // The expected count comes from djpeg because it differs by kind: the grayscale file gives
        // 1, the others 3.
        EXPECT_EQ(ours.components, expected.components) << name;
        EXPECT_TRUE(ours.bytes == expected.bytes) << name;
        EXPECT_EQ(file->GetFormatId(), FileTypeJPEG);
    }
}

TEST(JpegReading, ResolutionFromTheJfifDensity)
{
    std::string base = zvtest::ReadFile(jpegtest::Cjpeg("d.jpg", jpegtest::Pattern(8, 8, 3), {}));
    // WithDensity writes at fixed positions, so this makes sure that the JFIF segment is where it
    // expects it.
    ASSERT_EQ(base.substr(6, 5), std::string("JFIF\0", 5));
    // Densities from 16 to 4096 are taken and 15 and 4097 are not, in which case 72 stands in.
    // Unit 0 gives no absolute density and also ends at 72. With unit 2 the stored 300 is reported
    // unchanged.
    struct Case {
        int unit, x, y;
        uint16_t dpiX, dpiY;
    } cases[] = {
        {0, 0, 0, 72, 72},      {0, 1, 1, 72, 72},       {1, 300, 200, 300, 200}, {2, 300, 300, 300, 300},
        {1, 15, 4097, 72, 72},  {1, 16, 4096, 16, 4096},
    };
    for (const Case& c : cases) {
        auto file = JpegBytes(WithDensity(base, c.unit, c.x, c.y));
        ASSERT_EQ(file->ReadHeader(nullptr), 0);
        uint16_t x = 0, y = 0;
        file->GetResolution(1, x, y);
        EXPECT_EQ(x, c.dpiX) << c.unit << " " << c.x;
        EXPECT_EQ(y, c.dpiY) << c.unit << " " << c.y;
    }
    // An implausible density gives way to the picture's resolution property.
    auto file = JpegBytes(WithDensity(base, 1, 1, 1));
    // 2996 / 10 is 299.6, so the expected 300 also shows that the value is rounded, not cut off.
    // Only the horizontal property is set, which is why y still falls back to 72.
    uint32_t xResolution[2] = {2996, 10};
    file->SetProperty(0x1011A, PropertyRational, 1, xResolution);
    ASSERT_EQ(file->ReadHeader(nullptr), 0);
    uint16_t x = 0, y = 0;
    file->GetResolution(1, x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 72);
}

TEST(JpegReading, StreamsThatCannotBeRead)
{
    std::string base = zvtest::ReadFile(jpegtest::Cjpeg("b.jpg", jpegtest::Pattern(16, 16, 3), {}));
    std::string twelveBit = base;
    // In a baseline frame header the sample precision follows the marker and the two length bytes,
    // at offset 4. The height is at 5 and 6 and the width at 7 and 8, high byte first.
    std::size_t sof = twelveBit.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    twelveBit[sof + 4] = 12;
    // A frame too wide for the image model's 16-bit coordinates.
    std::string wide = base;
    // 0x8000 is 32768, one more than a signed 16-bit coordinate can hold.
    wide[sof + 7] = char(0x80);
    wide[sof + 8] = 0x00;

    // CMYK: four components, made with the library itself.
    std::string cmyk;
    {
        jpeg_compress_struct cinfo {};
        jpeg_error_mgr err {};
        // The error manager has to be in place before jpeg_create_compress, which already reports
        // its own errors through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        // Given a null pointer and size 0, the library allocates the buffer itself and enlarges it
        // as needed. The final address and size are known only after jpeg_finish_compress.
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = 8;
        cinfo.image_height = 8;
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        // Must come after the input colour space is set, since the defaults are derived from it.
        // CMYK input stays CMYK in the file.
        jpeg_set_defaults(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        // Eight pixels of four components make 32 bytes, and the same row is written eight times.
        std::vector<uint8_t> row(32, 100);
        JSAMPROW rows[1] = {row.data()};
        for (int y = 0; y < 8; ++y)
            jpeg_write_scanlines(&cinfo, rows, 1);
        jpeg_finish_compress(&cinfo);
        cmyk.assign(reinterpret_cast<char*>(out), size);
        jpeg_destroy_compress(&cinfo);
        // jpeg_destroy_compress does not release the memory destination's buffer. It belongs to
        // the caller, and its bytes were copied into the string before this.
        std::free(out);
    }

    // Two groups of answers: 3 where no usable header can be had from the stream, and 8 where the
    // header can be read but describes a picture that is not accepted. The status detail then
    // separates CMYK from the excessive width.
    const std::tuple<const char*, std::string, int, EImageError> cases[] = {
        {"empty", "", 3, ImageErrorNoMemory},
        {"garbage", "this is not a picture at all", 3, ImageErrorNoMemory},
        {"12-bit frame", twelveBit, 3, ImageErrorNoMemory},
        {"CMYK", cmyk, 8, ImageErrorUnsupported},
        {"32768 pixels wide", wide, 8, ImageErrorBadContent},
    };
    for (const auto& [what, bytes, result, detail] : cases) {
        auto file = JpegBytes(bytes);
        EXPECT_EQ(file->ReadHeader(nullptr), result) << what;
        EXPECT_EQ(file->GetStatus(), detail) << what;
    }
    auto missing = JpegFile(zvtest::TestHome() + "missing.jpg");
    EXPECT_EQ(missing->ReadHeader(nullptr), ImageResultFailed);
    EXPECT_EQ(missing->GetStatus(), ImageErrorOpen);
}

TEST(JpegReading, AFileCutShortDecodesWithAWarning)
{
    std::string whole = zvtest::ReadFile(jpegtest::Cjpeg("cut.jpg", jpegtest::Pattern(64, 64, 3), {}));
    // Earlier decodes may have left lines behind. Clearing them first ties the warning found below
    // to this file.
    platform::ClearDebugOutput();
    auto file = JpegBytes(whole.substr(0, whole.size() * 6 / 10));
    Pixels p = ReadAll(*file);
    EXPECT_EQ(p.width, 64);
    // Missing data counts as a warning and not as an error: the picture keeps its full size and
    // the status stays clear, so the debug output is the only sign of the loss.
    EXPECT_EQ(file->GetStatus(), ImageErrorNone);
    std::vector<std::string> lines = platform::DebugOutputLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Premature end of JPEG file"), lines.end());
}

TEST(JpegReading, CancelAnswers2)
{
    auto file = JpegFile(jpegtest::Cjpeg("c.jpg", jpegtest::Pattern(16, 40, 3), {}));
    Cancelling context;
    // Header and image are prepared without the cancelling context, so the cancellation can only
    // come from ReadImage.
    ASSERT_EQ(file->ReadHeader(nullptr), 0);
    GQXMemoryImage image;
    ASSERT_EQ(file->CreateImage(&image), 0);
    EXPECT_EQ(file->ReadImage(&image, &context), ImageResultCancelled);
    EXPECT_EQ(file->GetStatus(), ImageErrorCancelled);
}

TEST(JpegReading, StoredJfxxThumbnail)
{
    std::string main = zvtest::ReadFile(jpegtest::Cjpeg("m.jpg", jpegtest::Pattern(64, 48, 3), {}));
    std::string thumb = zvtest::ReadFile(jpegtest::Cjpeg("t.jpg", jpegtest::Pattern(16, 12, 1), {"-grayscale"}));
    // The explicit length of 6 keeps the zero after JFXX, where a plain literal would end. The
    // byte 0x10 is the JFIF extension code for a thumbnail stored as a JPEG stream, which follows
    // it directly.
    std::string jfxx = AppSegment(0xE0, std::string("JFXX\0\x10", 6) + thumb);

    auto withThumb = JpegBytes(Spliced(main, jfxx));
    ASSERT_EQ(withThumb->ReadHeader(nullptr), 0);
    EXPECT_EQ(withThumb->LoadThumbnail(), 0);
    ASSERT_NE(withThumb->GetLoadedImage(), nullptr);
    EXPECT_EQ(withThumb->GetLoadedImage()->Width(), 16);
    EXPECT_EQ(withThumb->GetLoadedImage()->Mode(), ModeGray);
    EXPECT_EQ(withThumb->GetWidth(), 64); // the header still tells of the picture
    EXPECT_EQ(withThumb->GetColorMode(), uint32_t(ModeRGB));
    EXPECT_TRUE(withThumb->WasThumbnailTried());

    // None, or one that starts past the first 1024 bytes: 8, header unchanged.
    std::string padding = AppSegment(0xE2, std::string(1100, 'p'));
    // A JPEG marker pair just before byte 1024 whose header would run past it.
    std::string nearEnd = AppSegment(0xE2, std::string(1024 - 20 - 4 - 6, 'q')) + std::string("\xFF\xE0\x00\x10", 4);
    // The padding moves the JFXX segment to 20 + 4 + 1100 = byte 1124. In the last case 994 filler
    // bytes put the marker at 20 + 4 + 994 = 1018; marker and length end at 1022, so only two
    // bytes of an identifier would fit before 1024.
    const std::pair<const char*, std::string> missing[] = {
        {"no JFXX", main},
        {"JFXX past byte 1024", Spliced(main, padding + jfxx)},
        {"marker at the end of the scanned bytes", Spliced(main, nearEnd + std::string(40, 0))},
    };
    for (const auto& [what, bytes] : missing) {
        auto file = JpegBytes(bytes);
        file->ReadHeader(nullptr);
        EXPECT_EQ(file->LoadThumbnail(), 8) << what;
        EXPECT_EQ(file->GetStatus(), ImageErrorNoThumbnail) << what;
        EXPECT_EQ(file->GetLoadedImage(), nullptr) << what;
        EXPECT_EQ(file->GetWidth(), 64) << what;
    }

    // A "thumbnail" that claims a large picture in a few kilobytes is not decoded.
    std::string large = zvtest::ReadFile(
        jpegtest::Cjpeg("large.jpg", Pixels {1100, 1030, 1, std::vector<uint8_t>(1100 * 1030, 90)},
                        {"-grayscale", "-quality", "10"}));
    // A segment's length field has 16 bits and also counts itself and the JFXX prefix, so a larger
    // thumbnail could not be spliced in. Decoded, this one would fill 1100 * 1030 = 1133000 bytes.
    ASSERT_LT(large.size(), 60000u);
    auto withLarge = JpegBytes(Spliced(main, AppSegment(0xE0, std::string("JFXX\0\x10", 6) + large)));
    ASSERT_EQ(withLarge->ReadHeader(nullptr), 0);
    EXPECT_EQ(withLarge->LoadThumbnail(), ImageResultFailed);
    // The detail sets this apart from the cases above: a thumbnail was found but refused, so it is
    // not ImageErrorNoThumbnail.
    EXPECT_EQ(withLarge->GetStatus(), ImageErrorBadContent);
    EXPECT_EQ(withLarge->GetLoadedImage(), nullptr);
    EXPECT_EQ(withLarge->GetWidth(), 64);
}

TEST(JpegReading, ThumbnailsDecodeReduced)
{
    // Left half red, right half blue.
    Pixels picture {800, 600, 3, std::vector<uint8_t>(800 * 600 * 3)};
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = &picture.bytes[(std::size_t(y) * 800 + x) * 3];
            p[0] = x < 400 ? 220 : 20;
            p[2] = x < 400 ? 20 : 220;
        }
    auto file = JpegFile(jpegtest::Cjpeg("big.jpg", picture, {}));
    ASSERT_EQ(file->ReadHeader(nullptr), 0);
    int16_t w = 0, h = 0;
    file->GetReducedSize(96, 96, w, h);
    EXPECT_EQ(w, 100); // 1/8 still covers 96 x 72
    EXPECT_EQ(h, 75);
    ASSERT_EQ(file->MakeThumbnail(nullptr), 0);
    GQXImage* thumbnail = file->GetLoadedImage();
    ASSERT_NE(thumbnail, nullptr);
    // The finished thumbnail has the fitted size, 800 x 600 brought down to 96 x 72, and not the
    // 100 x 75 of the reduced decode.
    EXPECT_EQ(thumbnail->Width(), 96);
    EXPECT_EQ(thumbnail->Height(), 72);
    uint8_t left[3], right[3];
    // Single pixels well away from the colour edge, which falls at column 48. The limits are loose
    // because JPEG coding and scaling both shift the values.
    GQRect l {10, 36, 11, 37}, r {85, 36, 86, 37};
    thumbnail->ReadRect(left, 3, &l, ChannelsRGB, 1);
    thumbnail->ReadRect(right, 3, &r, ChannelsRGB, 1);
    EXPECT_GT(left[0], 180);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 180);
    EXPECT_LT(right[0], 60);
    // The picture itself is still read at full size.
    GQXMemoryImage full;
    ASSERT_EQ(file->CreateImage(&full), 0);
    EXPECT_EQ(full.Width(), 800);
    EXPECT_EQ(file->ReadImage(&full, nullptr), 0);
}

TEST(JpegReading, AReducedDecodeTakesTheSmallestEighthThatCoversTheFittedPicture)
{
    // Top half green, bottom half blue, so that every row of the decode shows.
    Pixels picture {400, 300, 3, std::vector<uint8_t>(400 * 300 * 3)};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            picture.bytes[(std::size_t(y) * 400 + x) * 3 + (y < 150 ? 1 : 2)] = 220;
    auto file = JpegFile(jpegtest::Cjpeg("scaled.jpg", picture, {}));
    ASSERT_EQ(file->ReadHeader(nullptr), 0);
    struct Case {
        int16_t box, width, height;
    };
    // The fitted size is cut off and the decoded size rounded up: for a box of 250 the height
    // 187.5 gives 187 when fitted and 188 when decoded. The decode must be at least as large as
    // the fit, so 351 cannot use 7/8, which gives only 350.
    const Case cases[] = {
        {96, 100, 75},   // fitted 96 x 72: 2/8
        {250, 250, 188}, // fitted 250 x 187: 5/8, which 1/2 (200) would not cover
        {300, 300, 225}, // 6/8 exactly
        {351, 400, 300}, // 7/8 gives 350: full size
        {1000, 400, 300}, // larger than the picture: full size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        int16_t w = 0, h = 0;
        file->GetReducedSize(c.box, c.box, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The decode fills exactly that size: its last row and column hold the picture.
        GQXMemoryImage reduced;
        // The image has to be created with the size GetReducedSize gave for the same box, because
        // ReadReducedImage fills an image that already exists.
        ASSERT_EQ(reduced.Create(ModeRGB, w, h, nullptr), 0);
        ASSERT_EQ(file->ReadReducedImage(&reduced, c.box, c.box, nullptr), 0);
        uint8_t top[3], corner[3];
        // Rectangles exclude their right and bottom edges, so for 100 x 75 the corner pixel is
        // {99, 74, 100, 75}. Blue there proves that the last row and column were written.
        GQRect t {0, 0, 1, 1}, b {int16_t(w - 1), int16_t(h - 1), w, h};
        reduced.ReadRect(top, 3, &t, ChannelsRGB, 1);
        reduced.ReadRect(corner, 3, &b, ChannelsRGB, 1);
        EXPECT_GT(top[1], 180);
        EXPECT_LT(top[2], 60);
        EXPECT_GT(corner[2], 180);
        EXPECT_LT(corner[1], 60);
    }
}
