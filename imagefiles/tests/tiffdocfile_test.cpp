// The TIFF document file: reading pictures of every supported layout (and
// refusing the others), paired pages, writing them back, and the row-band
// base it sits on.
#include "gqxexifimagedocfiles.h"
#include "gqxtiffimagedocfile.h"
#include "pairedpagefixture.h"
#include "paletteidentity.h"
#include "propertyids.h"
#include "tifffilestructure.h"
#include "tifffixtures.h"
#include "tiffstripwriter.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxuicontext.h"
#include "framework/text/gqpathstring.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/image/gqxmemoryimage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace tifftest;

namespace {

// The disk file is a local of the constructor and ends with it, so the document reads later
// through a file object of its own.
struct Opened {
    std::unique_ptr<GQXTiffImageDocFile> doc {new GQXTiffImageDocFile()};
    explicit Opened(const std::string& path)
    {
        GQXDiskFile file(GQPathString(path.c_str()));
        doc->SetFile(&file);
    }
};

// The result starts at -1, so a refusal by ReadHeader or CreateImage, which both return early,
// shows up as a failed read and leaves the other fields at their defaults.
struct Picture {
    int result = -1;
    ColourMode mode = ModeRGB;
    int width = 0, height = 0;
    uint16_t resolution = 0;
    Bytes pixels; // rows as the image hands them out (Bilevel packed)
    std::unique_ptr<GQPalette> palette;
};

// Takes the usual path through a document: ReadHeader learns the layout, CreateImage makes a
// target of matching mode and size, ReadImage fills it. The pixels are copied out whatever
// ReadImage answers, which lets the cancel test look at the rows that arrived before the cancel.
Picture ReadPicture(const std::string& path, GQXUIContext* context = nullptr)
{
    Opened opened(path);
    Picture p;
    GQMImageDoc& doc = *opened.doc;
    if (doc.ReadHeader(nullptr) != 0)
        return p;
    GQXMemoryImage image;
    if (doc.CreateImage(&image) != 0)
        return p;
    p.result = opened.doc->ReadImage(&image, context);
    p.mode = image.Mode();
    p.width = image.Width();
    p.height = image.Height();
    p.resolution = doc.XResolution();
    // Every mode but RGB is read through ChannelsGray: an indexed image then gives its indices and
    // a bilevel one its packed bits. The row size must be asked for with the same mask as the
    // read.
    ChannelMask mask = image.Mode() == ModeRGB ? ChannelsRGB : ChannelsGray;
    int32_t stride = image.RequestRowBytes(image.Width(), mask);
    p.pixels.resize(std::size_t(stride) * image.Height());
    GQRect all = image.Bounds();
    image.ReadRect(p.pixels.data(), stride, &all, mask, 1);
    // Copied, because the palette belongs to the image, which ends with this function.
    if (image.Palette())
        p.palette.reset(new GQPalette(*image.Palette()));
    return p;
}

std::string Write(const std::string& name, const Bytes& bytes)
{
    std::string path = zvtest::TestHome() + name;
    WriteBytes(path, bytes);
    return path;
}

// Works on its own copy, so the caller's bytes stay as they are. The complement is computed as an
// int and the cast keeps the low byte: 0x10 becomes 0xEF.
Bytes Complement(Bytes b)
{
    for (auto& x : b)
        x = uint8_t(~x);
    return b;
}

// Writes image through a new TIFF document file; the result.
int WritePicture(const std::string& path, GQXImage& image, GQXTiffImageDocFile* doc = nullptr)
{
    std::unique_ptr<GQXTiffImageDocFile> own;
    // The path is used only when no document is given; a caller that passes one must have called
    // SetFile on it already.
    if (!doc) {
        own.reset(new GQXTiffImageDocFile());
        doc = own.get();
        GQXDiskFile file(GQPathString(path.c_str()));
        doc->SetFile(&file);
    }
    // The header has to be taken from the image before the write, as a new document knows neither
    // its mode nor its size.
    doc->SetHeaderFromImage(&image);
    return doc->WriteImage(&image, nullptr);
}

} // namespace

TEST(TiffDocFile, ReadsTheLayoutsItSupports)
{
    // The width is odd on purpose: a 4-bit row of 13 pixels takes 7 bytes and ends in half a byte
    // of padding.
    const int w = 13, h = 9;
    Bytes gray = Pattern(w, h, 1), rgb = Pattern(w, h, 3), rgba = Pattern(w, h, 4);
    Bytes rgbOfRgba;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgbOfRgba.insert(rgbOfRgba.end(), rgba.begin() + long(i), rgba.begin() + long(i) + 3);
    // 4-bit gray: two pixels a byte, high nibble first; read as value x 17.
    Bytes nibbles, gray4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
            // For the last pixel of a row b is only padding: it goes into the file but not into
            // the expected pixels. Row 0 starts with the pixels 0 and 1, stored as 0x01 and
            // expected as 0 and 17; the highest value, 15, becomes 255.
            int a = (x + y) % 16, b = x + 1 < w ? (x + 1 + y) % 16 : 0;
            nibbles.push_back(uint8_t(a << 4 | b));
            gray4.push_back(uint8_t(a * 17));
            if (x + 1 < w)
                gray4.push_back(uint8_t(b * 17));
        }
    auto noPhotometric = ImageTags(w, h, 1, 8, 1);
    noPhotometric.erase(262);
    auto defaults = ImageTags(w, h, 1, 8, 1);
    defaults.erase(259); // Compression absent: none
    defaults.erase(277); // SamplesPerPixel absent: one
    auto rgbaTags = ImageTags(w, h, 4, 8, 2);
    // Tag 338 is ExtraSamples; its value 2 declares the fourth sample as unassociated alpha.
    rgbaTags[338] = Tag {3, {2}, {}};
    struct Case {
        const char* name;
        Bytes file;
        ColourMode mode;
        Bytes pixels;
    } cases[] = {
        {"gray", BuildTiff(ImageTags(w, h, 1, 8, 1), gray), ModeGray, gray},
        {"RGB", BuildTiff(ImageTags(w, h, 3, 8, 2), rgb), ModeRGB, rgb},
        {"WhiteIsZero (an inverted ramp) reads as plain gray", BuildTiff(ImageTags(w, h, 1, 8, 0), gray), ModeGray,
         Complement(gray)},
        {"no PhotometricInterpretation is WhiteIsZero", BuildTiff(noPhotometric, gray), ModeGray, Complement(gray)},
        {"absent tags take their defaults", BuildTiff(defaults, gray), ModeGray, gray},
        {"4-bit gray", BuildTiff(ImageTags(w, h, 1, 4, 1), nibbles), ModeGray, gray4},
        {"RGBA drops alpha", BuildTiff(rgbaTags, rgba), ModeRGB, rgbOfRgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p = ReadPicture(Write("layout.tif", c.file));
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.width, w);
        EXPECT_EQ(p.height, h);
        EXPECT_EQ(p.pixels, c.pixels);
    }
}

TEST(TiffDocFile, ReadsPalettesOf256And16Colours)
{
    // An even width lets the 16-colour rows fill whole bytes, so the packing below can run over
    // all rows at once without padding.
    const int w = 6, h = 4;
    for (int colours : {256, 16}) {
        SCOPED_TRACE(colours);
        // A ColorMap holds all reds, then all greens, then all blues, as 16-bit values. Two
        // scalings are mixed here: red and green are multiplied by 257, blue is shifted by 8. The
        // high byte is the 8-bit value in both cases, so entry 5 must read as 35, 250, 15.
        std::vector<uint32_t> map(3 * colours);
        for (int i = 0; i < colours; ++i)
            map[i] = (i * 7 % 256) * 257, map[colours + i] = (255 - i) * 257, map[2 * colours + i] = (i * 3 % 256) << 8;
        auto tags = ImageTags(w, h, 1, colours == 256 ? 8 : 4, 3);
        tags[320] = Tag {3, map, {}};
        Bytes indices, expected;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                expected.push_back(uint8_t((x * 5 + y) % colours));
        // With 16 colours the first row is 0, 5, 10, 15, 4, 9 and is stored as 05 AF 49. The image
        // still hands out one index per byte, so the expected pixels take the same form for both
        // depths.
        if (colours == 256)
            indices = expected;
        else
            for (std::size_t i = 0; i < expected.size(); i += 2)
                indices.push_back(uint8_t(expected[i] << 4 | expected[i + 1]));
        Picture p = ReadPicture(Write("palette.tif", BuildTiff(tags, indices)));
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.mode, ModeIndexed);
        EXPECT_EQ(p.pixels, expected);
        ASSERT_TRUE(p.palette);
        ASSERT_EQ(p.palette->Count(), colours);
        EXPECT_EQ(p.palette->Entry(5).red, 35);
        EXPECT_EQ(p.palette->Entry(5).green, 250);
        EXPECT_EQ(p.palette->Entry(5).blue, 15);
    }
}

TEST(TiffDocFile, RefusesWhatItCannotShow)
{
    const int w = 4, h = 4;
    // Builds a 4 x 4 picture and lets change edit its tags before the file is put together. The
    // data is one byte per sample whatever the depth, since the refusal is expected before any
    // pixel matters.
    auto with = [&](uint16_t samples, uint16_t bits, uint16_t photometric, std::function<void(std::map<uint16_t, Tag>&)> change) {
        auto tags = ImageTags(w, h, samples, bits, photometric);
        change(tags);
        return BuildTiff(tags, Bytes(std::size_t(w) * h * samples, 0x40));
    };
    auto none = [](auto&) {};
    // Gives back a function that runs later, inside with, so c must be captured by value: the
    // parameter is gone by then.
    auto compression = [](uint16_t c) { return [c](auto& tags) { tags[259] = Tag {3, {c}, {}}; }; };
    // Each row departs from a readable file in one point. Of the two sizes, 32768 is the first
    // value above the limit, which is also the largest int16_t.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"CMYK", with(4, 8, 5, none)},
        {"YCbCr", with(3, 8, 6, none)},
        {"CIELab", with(3, 8, 8, none)},
        {"16 bits a sample", with(1, 16, 1, none)},
        {"five samples", with(5, 8, 2, none)},
        {"compression 3", with(1, 1, 0, compression(3))},
        {"compression 4", with(1, 1, 0, compression(4))},
        {"compression 6 (its rows would never be filled)", with(3, 8, 2, compression(6))},
        {"palette without ColorMap", with(1, 8, 3, none)},
        {"wider than 32767", with(1, 8, 1, [](auto& tags) { tags[256] = Tag {4, {40000}, {}}; })},
        {"longer than 32767", with(1, 8, 1, [](auto& tags) { tags[257] = Tag {4, {32768}, {}}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Write("refused.tif", c.file);
        Opened opened(path);
        EXPECT_NE(opened.doc->ReadHeader(nullptr), 0);
        EXPECT_EQ(opened.doc->GetStatus(), ImageErrorBadContent);
        // Reading straight away refuses too.
        GQXMemoryImage image;
        // Made by hand, because no target can be created from a header that was refused. The
        // second call must refuse on its own and not rely on the caller having seen the first
        // answer.
        ASSERT_EQ(image.Create(ModeRGB, w, h, nullptr), 0);
        EXPECT_NE(opened.doc->ReadImage(&image, nullptr), 0);
        EXPECT_EQ(opened.doc->GetStatus(), ImageErrorBadContent);
    }
}

TEST(TiffDocFile, ResolutionIsAtLeast72And300WhenMissing)
{
    // The two numbers are numerator and denominator: 50/1 is raised to 72, 600/2 gives 300, and a
    // zero denominator counts as no value at all, like the empty row, which leaves the tag out.
    struct Case {
        std::vector<uint32_t> x;
        uint16_t expected;
    } cases[] = {{{50, 1}, 72}, {{}, 300}, {{600, 2}, 300}, {{150, 0}, 300}, {{200, 1}, 200}};
    for (const Case& c : cases) {
        auto tags = ImageTags(2, 2, 1, 8, 1);
        if (!c.x.empty())
            tags[282] = Tag {5, c.x, {}};
        Picture p = ReadPicture(Write("dpi.tif", BuildTiff(tags, Bytes(4, 0))));
        EXPECT_EQ(p.resolution, c.expected);
    }
}

TEST(TiffDocFile, ReadsWhatTiffcpCompressed)
{
    const int w = 120, h = 70;
    std::string source = Write("source.tif", BuildTiff(ImageTags(w, h, 3, 8, 2), Pattern(w, h, 3)));
    int n = 0;
    // The last set reverses the bit order of the file and puts all 70 rows into one strip of 120 x
    // 3 x 70 = 25200 bytes before compression.
    for (auto options : std::vector<std::vector<std::string>> {
             {"-c", "none"}, {"-c", "packbits"}, {"-c", "lzw:2"}, {"-c", "packbits", "-f", "lsb2msb", "-r", "70"}}) {
        SCOPED_TRACE(options[1]);
        // Numbered, because two of the option sets would otherwise give the same name.
        std::string path = Tiffcp(source, options, "tiffcp" + std::to_string(n++) + ".tif");
        Picture p = ReadPicture(path);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.pixels, Pattern(w, h, 3));
    }
}

TEST(TiffDocFile, WritesRoundTripsThatPeersAccept)
{
    struct Case {
        ColourMode mode;
        int width, height;
        const char* photometric;
    } cases[] = {{ModeBilevel, 37, 11, "min-is-black"},
                 {ModeGray, 40, 30, "min-is-black"},
                 {ModeIndexed, 21, 17, "palette"},
                 {ModeRGB, 640, 480, "RGB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<GQPalette> palette;
        if (c.mode == ModeIndexed) {
            palette.reset(new GQPalette(256));
            for (int i = 0; i < 256; ++i)
                palette->SetEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 3));
        }
        GQXMemoryImage image;
        ASSERT_EQ(image.Create(c.mode, int16_t(c.width), int16_t(c.height), palette.get()), 0);
        ChannelMask mask = c.mode == ModeRGB ? ChannelsRGB : ChannelsGray;
        int32_t stride = image.RequestRowBytes(c.width, mask);
        // The pattern is made by the byte and not by the pixel: stride bytes to a row suit every
        // mode, packed bits included.
        Bytes pixels = Pattern(stride, c.height, 1);
        // A bilevel row of 37 pixels uses five bits of its last byte. The mask 0xFF << 3 clears
        // the other three in the expected data, as padding is no part of the picture and need not
        // survive the round trip.
        if (c.mode == ModeBilevel && c.width % 8)
            for (int y = 0; y < c.height; ++y)
                pixels[std::size_t(y) * stride + stride - 1] &= uint8_t(0xFF << (8 - c.width % 8));
        GQRect all = image.Bounds();
        ASSERT_EQ(image.WriteRect(pixels.data(), stride, &all, mask, 1, 0), 0);
        // Above the minimum of 72, so reading it back shows the stored value and not a corrected
        // one.
        image.SetResolution(150);

        std::string path = zvtest::TestHome() + "written.tif";
        ASSERT_EQ(WritePicture(path, image), 0);
        Picture p = ReadPicture(path);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.pixels, pixels);
        EXPECT_EQ(p.resolution, 150);
        if (palette) {
            ASSERT_TRUE(p.palette);
            EXPECT_TRUE(*p.palette == *palette);
        }
        // Our own reader could share a mistake with our writer, so the libtiff tools must accept
        // the file too; with -D tiffinfo also reads the image data.
        auto info = zvtest::RunProgram("/usr/bin/tiffinfo", {"-D", path});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_NE(info.output.find(c.photometric), std::string::npos) << info.output;
        auto dump = zvtest::RunProgram("/usr/bin/tiffdump", {path});
        EXPECT_EQ(dump.exitCode, 0);
        EXPECT_NE(dump.output.find("Software (305) ASCII"), std::string::npos) << dump.output;
        if (c.mode == ModeRGB) {
            // 32768 / 1920 rows a strip: 29 strips, the last of 4 rows.
            EXPECT_NE(dump.output.find("RowsPerStrip (278) LONG (4) 1<17>"), std::string::npos) << dump.output;
            EXPECT_NE(dump.output.find("StripOffsets (273) LONG (4) 29<"), std::string::npos);
            EXPECT_NE(dump.output.find("StripByteCounts (279) LONG (4) 29<"), std::string::npos);
        }
        if (palette) {
            // 256 entries of three colours make 768 values. The reds 0, 1, 2 come first, each
            // multiplied by 257.
            EXPECT_NE(dump.output.find("Colormap (320) SHORT (3) 768<0 257 514"), std::string::npos) << dump.output;
        }
    }
}

namespace {

// A disk file whose writes fail once a number of bytes has been written.
class FailingFile : public GQXDiskFile {
public:
    FailingFile(const std::string& path, uint32_t limit) : GQXDiskFile(GQPathString(path.c_str())), limit_(limit) {}
    FailingFile(const FailingFile& other) = default;
    // Needed because the document works on a copy of the file it is given. The copy must be of
    // this class and carry the limit and the count with it, or its writes would not fail.
    GQXFile* Clone() const override { return new FailingFile(*this); }
    int32_t Write(const void* buffer, uint32_t count) override
    {
        // A write that would pass the limit is refused whole and leaves the count unchanged: at
        // 4990 of 5000 bytes, 20 more are refused and 10 still go through. With a limit of
        // UINT32_MAX the 32-bit sum can never be greater, so nothing is refused.
        if (written_ + count > limit_)
            return 0;
        written_ += count;
        return GQXDiskFile::Write(buffer, count);
    }
    uint32_t Written() const { return written_; }

private:
    uint32_t limit_;
    uint32_t written_ = 0;
};

} // namespace

TEST(TiffDocFile, AFailedWriteLeavesTheEarlierFileWhole)
{
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 100, 100, nullptr), 0);
    std::string path = zvtest::TestHome() + "keep.tif";
    const std::string earlier = "the earlier file";
    // What a whole write takes; its last write is the close's completion
    // of the strip tables, without which the file would be no picture.
    uint32_t total = 0;
    {
        GQXTiffImageDocFile doc;
        FailingFile file(zvtest::TestHome() + "whole.tif", UINT32_MAX);
        doc.SetFile(&file);
        ASSERT_EQ(WritePicture("", image, &doc), 0);
        // The count is read from the document's own file, since the local object handed to SetFile
        // did none of the writing. The cast holds because Clone keeps the class.
        total = static_cast<FailingFile*>(doc.GetFile())->Written();
    }
    // The pixels alone take 100 x 100 x 3 = 30000 bytes, so a larger total shows that they were
    // counted.
    ASSERT_GT(total, 30000u);
    // A limit of 5000 fails in the midst of the pixels; total - 1 lets everything through except
    // the last write.
    for (uint32_t limit : {5000u, total - 1}) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(zvtest::WriteFile(path, earlier));
        GQXTiffImageDocFile doc;
        FailingFile file(path, limit);
        doc.SetFile(&file);
        EXPECT_EQ(WritePicture(path, image, &doc), ImageResultFailed);
        EXPECT_EQ(doc.GetStatus(), ImageErrorBadContent);
        EXPECT_EQ(zvtest::ReadFile(path), earlier);
    }
}

TEST(RowBandBase, ChunksHoldAbout128KBOfRows)
{
    // The expected counts are what 131072 bytes hold, cut down to a power of two and kept between
    // 1 and 128. 1920 bytes a row allow 68 rows, so 64; 3000 allow 43, so 32; 100 would allow
    // 1310, so 128. A row size of 0 must not be divided by and gives 1.
    struct Case {
        int32_t bytesPerRow;
        int16_t rows;
    } cases[] = {{1920, 64}, {100, 128}, {131072, 1}, {131073, 1}, {0, 1}, {3000, 32}, {1024, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(GQXOldImageDocFile::RowsPerChunk(c.bytesPerRow), c.rows) << c.bytesPerRow;
}

namespace {

// Answers "cancelled" to the very first question. As the test still expects the first rows, the
// reader must ask after it has stored a chunk and not before.
class CancellingContext : public GQXUIContext {
public:
    void Begin() override {}
    bool IsCancelled() override { return true; }
};

} // namespace

TEST(RowBandBase, ACancelAnswers2)
{
    const int w = 10, h = 300; // three chunks of 128 rows
    std::string path = Write("cancel.tif", BuildTiff(ImageTags(w, h, 1, 8, 1), Bytes(std::size_t(w) * h, 9)));
    CancellingContext context;
    Picture p = ReadPicture(path, &context);
    EXPECT_EQ(p.result, ImageResultCancelled);
    // The first chunk arrived before the cancel.
    EXPECT_EQ(p.pixels[0], 9);
}

TEST(TiffDocFile, ReducedImageLoadsAsThumbnail)
{
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 40, 30, nullptr), 0);
    std::string path = zvtest::TestHome() + "withthumb.tif";
    ASSERT_EQ(WritePicture(path, image), 0);
    {
        // A reduced-resolution IFD of 4 x 3 gray pixels after the image.
        GQXDiskFile file(GQPathString(path.c_str()));
        ASSERT_TRUE(file.Open(GQXFile::kReadWrite));
        TiffFile tiff(file);
        // The variables have the width of the tag values, 4 bytes for the sizes and 2 for the
        // other two, and the calls below pass that width along.
        uint32_t w = 4, h = 3;
        uint16_t bits = 8, photometric = 1;
        ASSERT_TRUE(TiffSetTag(tiff, TiffReducedImage, 256, &w, 4, 1));
        ASSERT_TRUE(TiffSetTag(tiff, TiffReducedImage, 257, &h, 4, 1));
        ASSERT_TRUE(TiffSetTag(tiff, TiffReducedImage, 258, &bits, 2, 1));
        ASSERT_TRUE(TiffSetTag(tiff, TiffReducedImage, 262, &photometric, 2, 1));
        Bytes thumb {0, 50, 100, 150, 200, 250, 10, 20, 30, 40, 50, 60};
        TiffStripWriter writer;
        // WriteRows is given no row width, so the size and depth tags have to be in place before
        // it. It answers with the number of rows written.
        ASSERT_EQ(writer.WriteRows(file, TiffReducedImage, 0, 0, 3, thumb.data(), 1), 3u);
        // The writer must be closed before the file: its Close completes the strip tables of the
        // directory.
        ASSERT_TRUE(writer.Close(file));
        file.Close();
    }
    auto dump = zvtest::RunProgram("/usr/bin/tiffdump", {path});
    EXPECT_NE(dump.output.find("Directory 1"), std::string::npos) << dump.output;
    Opened opened(path);
    ASSERT_EQ(opened.doc->LoadThumbnail(), 0);
    GQXImage* loaded = opened.doc->GetLoadedImage();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 4);
    EXPECT_EQ(loaded->Height(), 3);
    uint8_t pixel[3];
    // The rectangle is left, top, right, bottom with the far edges excluded, so it covers one
    // pixel, the second of the first row. Its gray value 50 is expected in red and blue alike.
    GQRect one {1, 0, 2, 1};
    ASSERT_EQ(loaded->ReadRect(pixel, 3, &one, ChannelsRGB, 1), 0);
    EXPECT_EQ(pixel[0], 50);
    EXPECT_EQ(pixel[2], 50);
    // The picture itself still reads.
    EXPECT_EQ(ReadPicture(path).result, 0);
}

TEST(TiffDocFile, ClonesKeepTheirClassAndExifFilesTheirCodes)
{
    std::unique_ptr<GQXDocumentFile> jpeg(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile());
    std::unique_ptr<GQXDocumentFile> tiff(GQXExifTiffImageDocFile::CreateGQXExifTiffImageDocFile());
    EXPECT_EQ(jpeg->GetFormatId(), 0x10017u);
    EXPECT_EQ(static_cast<GQXJPEGImageDocFile&>(*jpeg).GetKind(), JPEGKindExif);
    EXPECT_EQ(tiff->GetFormatId(), 0x10018u);
    // Cloned through the base class pointer. The dynamic casts below fail if a derived class does
    // not supply its own Clone, because the copy would then be a plain TIFF or JPEG document.
    std::unique_ptr<GQXDocumentFile> jpegCopy(jpeg->Clone()), tiffCopy(tiff->Clone());
    EXPECT_NE(dynamic_cast<GQXExifJPEGImageDocFile*>(jpegCopy.get()), nullptr);
    auto* exifTiff = dynamic_cast<GQXExifTiffImageDocFile*>(tiffCopy.get());
    ASSERT_NE(exifTiff, nullptr);
    EXPECT_TRUE(exifTiff->GetExifFlag());
    // An Exif TIFF file stores only Gray and RGB unchanged.
    uint32_t out = 0;
    // The answer is 1 when the mode can be stored as it is, and 0 when out names another mode to
    // convert to. Indexed becomes RGB in an Exif file but is kept by a plain one, which turns
    // Gray4 into Gray.
    EXPECT_EQ(exifTiff->GetWritableMode(ModeIndexed, out), 0);
    EXPECT_EQ(out, uint32_t(ModeRGB));
    GQXTiffImageDocFile plain;
    EXPECT_EQ(plain.GetWritableMode(ModeIndexed, out), 1);
    EXPECT_EQ(plain.GetWritableMode(ModeGray4, out), 0);
    EXPECT_EQ(out, uint32_t(ModeGray));
}

TEST(PaletteIdentity, RecognisesTheCubeAndNumbersOthers)
{
    PaletteBlock cube;
    // The index is 36 x red + 6 x green + blue, each from 0 to 5 in steps of 51. Entry 43 is thus
    // 1, 1, 1 or the colour 51, 51, 51, and entry 215 is white.
    for (int i = 0; i < 216; ++i)
        cube.rgb[i * 3] = uint8_t(i / 36 * 51), cube.rgb[i * 3 + 1] = uint8_t(i / 6 % 6 * 51),
                    cube.rgb[i * 3 + 2] = uint8_t(i % 6 * 51);
    PaletteBlock reversed;
    // Puts the same 216 colours at the other end in falling order: entry 255 gets colour 0 and
    // entry 40 gets colour 215.
    for (int i = 0; i < 216; ++i)
        for (int c = 0; c < 3; ++c) {
            reversed.rgb[(255 - i) * 3 + c] = cube.rgb[i * 3 + c];
        }
    // The 40 entries that the cube leaves free get reds of their own, which must not keep the
    // palette from being recognised.
    for (int i = 0; i < 40; ++i)
        reversed.rgb[i * 3] = uint8_t(i * 7 + 1);
    PaletteBlock ramp;
    for (int i = 0; i < 256; ++i)
        ramp.rgb[i * 3] = ramp.rgb[i * 3 + 1] = ramp.rgb[i * 3 + 2] = uint8_t(i);
    EXPECT_EQ(IsStandardCubePalette(cube), 1);
    EXPECT_EQ(IsStandardCubePalette(reversed), 1);
    EXPECT_EQ(IsStandardCubePalette(ramp), 0);
    // The two are initialised from left to right, so a takes the earlier number. The cast in the
    // comparison lets 65535 be followed by 0, as the 16-bit counter would.
    uint16_t a = NextPaletteId(), b = NextPaletteId();
    EXPECT_GE(a, 2);
    EXPECT_EQ(b, uint16_t(a + 1));
}

TEST(TiffDocFile, AnExifIfdMakesAnExifTiffWithItsValues)
{
    const int w = 8, h = 6;
    std::string path = Write("exif.tif", BuildTiff(ImageTags(w, h, 3, 8, 2), Pattern(w, h, 3)));
    ASSERT_EQ(zvtest::RunProgram("/usr/bin/exiv2", {"-M", "set Exif.Photo.FNumber 28/10", path}).exitCode, 0);
    Opened opened(path);
    ASSERT_EQ(opened.doc->ReadHeader(nullptr), 0);
    // Opened makes a plain TIFF document every time, so the Exif id and flag can only come from
    // what ReadHeader found in the file.
    EXPECT_EQ(opened.doc->GetFormatId(), 0x10018u);
    EXPECT_TRUE(opened.doc->GetExifFlag());
    const GQXProperty* fNumber = opened.doc->GetProperty(PropId::kFNumber);
    ASSERT_NE(fNumber, nullptr);
    double value = 0;
    ASSERT_EQ(fNumber->GetDouble(value), 0);
    EXPECT_DOUBLE_EQ(value, 2.8);
    // The pixels still read, and a plain TIFF stays 0x10001.
    EXPECT_EQ(ReadPicture(path).pixels, Pattern(w, h, 3));
    Opened plain(Write("plain.tif", BuildTiff(ImageTags(w, h, 3, 8, 2), Pattern(w, h, 3))));
    ASSERT_EQ(plain.doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(plain.doc->GetFormatId(), 0x10001u);
}

TEST(TiffDocFile, UpdatePropertyRewritesOnlyTheStoredComment)
{
    const int w = 4, h = 4;
    std::string path = Write("comment.tif", BuildTiff(ImageTags(w, h, 1, 8, 1), Pattern(w, h, 1)));
    // "twelve chars" is exactly 12 characters long; with the 8 bytes of the character code before
    // it the stored field is 20 bytes.
    ASSERT_EQ(zvtest::RunProgram("/usr/bin/exiv2", {"-M", "set Exif.Photo.UserComment charset=Ascii twelve chars", path})
                  .exitCode,
              0);
    // The new comment has to fit the old field: "short" is filled up with seven spaces, the longer
    // one is cut after 12 characters. The character code in front becomes eight zero bytes. The
    // second row works on the file as the first one left it.
    struct Case {
        std::string comment, stored; // the stored field is 8 + 12 bytes
    } cases[] = {
        {"short", std::string(8, '\0') + "short       "},
        {"a comment longer than the field", std::string(8, '\0') + "a comment lo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        Bytes before = ReadBytes(path);
        Opened opened(path);
        ASSERT_EQ(opened.doc->ReadHeader(nullptr), 0);
        const GQXProperty* comment = opened.doc->GetProperty(PropId::kUserComment);
        ASSERT_NE(comment, nullptr);
        uint32_t offset = 0, length = 0;
        // The place of the field in the file is known from the header just read. It is taken
        // before the update so that the same bytes can be found again afterwards.
        comment->GetStoredLocation(offset, length);
        ASSERT_EQ(length, 20u);
        opened.doc->UpdateProperty(PropId::kUserComment, 7, uint32_t(c.comment.size()), c.comment.data());
        Bytes after = ReadBytes(path);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(std::string(after.begin() + offset, after.begin() + offset + length), c.stored);
        // Nothing else moved.
        std::copy(after.begin() + offset, after.begin() + offset + length, before.begin() + offset);
        EXPECT_EQ(after, before);
    }
}

TEST(TiffDocFile, ExifTiffWritesTheExifLayoutThatPeersRead)
{
    const int w = 64, h = 48;
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, w, h, nullptr), 0);
    Bytes pixels = Pattern(w, h, 3);
    GQRect all = image.Bounds();
    ASSERT_EQ(image.WriteRect(pixels.data(), w * 3, &all, ChannelsRGB, 1, 0), 0);
    std::string path = zvtest::TestHome() + "exifwritten.tif";
    // Made by the factory, and as a clone of one: both write the Exif layout.
    std::unique_ptr<GQXDocumentFile> made(GQXExifTiffImageDocFile::CreateGQXExifTiffImageDocFile());
    std::unique_ptr<GQXDocumentFile> clone(made->Clone());
    for (GQXDocumentFile* file : {made.get(), clone.get()}) {
        auto& doc = static_cast<GQXTiffImageDocFile&>(*file);
        GQXDiskFile disk(GQPathString(path.c_str()));
        doc.SetFile(&disk);
        ASSERT_EQ(WritePicture(path, image, &doc), 0);

        auto dump = zvtest::RunProgram("/usr/bin/tiffdump", {path});
        ASSERT_EQ(dump.exitCode, 0);
        // A single strip at a fixed offset: all 64 x 48 x 3 = 9216 pixel bytes lie in one piece
        // behind the directories.
        EXPECT_NE(dump.output.find("StripOffsets (273) LONG (4) 1<6072>"), std::string::npos) << dump.output;
        EXPECT_EQ(zvtest::RunProgram("/usr/bin/tiffinfo", {"-D", path}).exitCode, 0);
        auto exif = zvtest::RunProgram("/usr/bin/exiv2", {"-pa", path});
        EXPECT_NE(exif.output.find("Exif.Photo.ExifVersion"), std::string::npos) << exif.output;

        // A second, plain document reads the file back, so the Exif id below is drawn from the
        // file and not left over from the writer.
        Opened opened(path);
        ASSERT_EQ(opened.doc->ReadHeader(nullptr), 0);
        EXPECT_EQ(opened.doc->GetFormatId(), 0x10018u);
        Picture p = ReadPicture(path);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.pixels, pixels);
    }
}

TEST(TiffDocFile, ExifThumbnailLoadsAsTheStoredThumbnail)
{
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 160, 120, nullptr), 0);
    // Made with new and never deleted here, unlike the image above, because SetLoadedImage hands
    // it over to the document.
    auto* thumbnail = new GQXMemoryImage();
    ASSERT_EQ(thumbnail->Create(ModeRGB, 80, 60, nullptr), 0);
    uint8_t red[3] = {200, 10, 10};
    GQRect all = thumbnail->Bounds();
    ASSERT_EQ(thumbnail->FillRectColor(red, &all, ChannelsRGB, 0), 0);
    std::string path = zvtest::TestHome() + "exifthumb.tif";
    {
        // The block ends the writing document before the file is opened for reading.
        std::unique_ptr<GQXDocumentFile> made(GQXExifTiffImageDocFile::CreateGQXExifTiffImageDocFile());
        auto& doc = static_cast<GQXTiffImageDocFile&>(*made);
        GQXDiskFile disk(GQPathString(path.c_str()));
        doc.SetFile(&disk);
        // Has to come before the write, which stores the loaded image as the thumbnail.
        doc.SetLoadedImage(thumbnail);
        ASSERT_EQ(WritePicture(path, image, &doc), 0);
    }
    Opened opened(path);
    ASSERT_EQ(opened.doc->ReadHeader(nullptr), 0);
    ASSERT_EQ(opened.doc->LoadThumbnail(), 0);
    GQXImage* loaded = opened.doc->GetLoadedImage();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 80);
    EXPECT_EQ(loaded->Height(), 60);
    uint8_t pixel[3];
    // A pixel in the middle of the 80 x 60 thumbnail, away from its edges. The checks below allow
    // a difference of 8, as the stored colours need not be exact.
    GQRect one {40, 30, 41, 31};
    ASSERT_EQ(loaded->ReadRect(pixel, 3, &one, ChannelsRGB, 1), 0);
    EXPECT_NEAR(pixel[0], 200, 8);
    EXPECT_NEAR(pixel[1], 10, 8);
}

TEST(TiffDocFile, TwoThreadsReadTiffsSideBySide)
{
    const int w = 200, h = 150;
    std::string source = Write("threads-source.tif", BuildTiff(ImageTags(w, h, 3, 8, 2), Pattern(w, h, 3)));
    // The two files use different compressions, so both decoders are at work at the same time;
    // state shared between reads would spoil the pixels of one or the other.
    std::string lzw = Tiffcp(source, {"-c", "lzw:2"}, "threads-lzw.tif");
    std::string packbits = Tiffcp(source, {"-c", "packbits", "-r", std::to_string(h)}, "threads-packbits.tif");
    std::atomic<int> good {0};
    // The threads only count their matches in an atomic and leave the check to the main thread.
    // The function refers to locals of the test, so both threads must be joined before those end.
    auto work = [&](const std::string& path) {
        for (int i = 0; i < 8; ++i)
            if (ReadPicture(path).pixels == Pattern(w, h, 3))
                ++good;
    };
    std::thread a(work, lzw), b(work, packbits);
    a.join();
    b.join();
    // Two threads with eight reads each; one wrong picture makes the count fall short.
    EXPECT_EQ(good, 16);
}

namespace {

using pairedpages::Counting;
using pairedpages::InkNamesValue;
using pairedpages::Page;

// Answers an empty path on failure, so that callers can test for it before they read the file.
std::string WritePages(const std::string& name, const std::vector<Page>& pages, bool motorola = false)
{
    std::string path = zvtest::TestHome() + name;
    GQXDiskFile file(GQPathString(path.c_str()));
    if (!file.Open(GQXFile::kCreate | GQXFile::kReadWrite))
        return {};
    bool written = pairedpages::WritePairedPages(file, pages, motorola);
    // Close stands first, so the file is closed even when the pages were not written; its argument
    // is 0 for a good end and 1 for a failed one.
    return file.Close(written ? 0 : 1) && written ? path : std::string();
}

// Every band of a file read through the codec operations, as the row-band
// base calls them, with the page number given in the extra block.
struct Bands {
    // Keeps -1 when the file cannot be opened, which a caller sees just like a refusal by
    // BeginRead.
    int16_t begin = -1;
    RowBandHeader header;
    RowBandExtra extra;
    std::vector<Bytes> rows;
};

// The header holds a pointer to the extra block beside it, so both live in one heap object whose
// address stays the same when the result is returned. The header's file and rowBuffer point to
// locals of this function and must not be used by the callers.
std::unique_ptr<Bands> ReadBands(const std::string& path, uint16_t pageNumber = 0)
{
    auto b = std::make_unique<Bands>();
    GQXDiskFile file(GQPathString(path.c_str()));
    if (!file.Open(GQXFile::kRead))
        return b;
    GQXTiffImageDocFile doc;
    RowBandHeader& h = b->header;
    h.file = &file;
    h.extra = &b->extra;
    b->extra.pageNumber = pageNumber;
    // The calls must come in this order: BeginRead, then for each band BeginBandRead, ReadBandRows
    // and EndBandRead, and EndRead at the end. After a negative answer here there is nothing to
    // end.
    b->begin = doc.BeginRead(h);
    if (b->begin < 0)
        return b;
    for (int band = 0; band < h.bandCount; ++band) {
        h.currentBand = int16_t(band);
        const BandDescriptor& d = h.bands[band];
        Bytes rows(std::size_t(d.bytesPerRow) * d.height);
        h.rowBuffer = rows.data();
        // The whole band is asked for in one go, where the row-band base would go through it chunk
        // by chunk.
        h.firstRow = 0;
        h.rowCount = d.height;
        // A failed band is recorded as an empty entry, so the list keeps one entry per band and
        // the comparison in the test fails. EndBandRead follows in either case.
        if (doc.BeginBandRead(h) < 0 || doc.ReadBandRows(h) < 0)
            rows.clear();
        doc.EndBandRead(h);
        b->rows.push_back(rows);
    }
    doc.EndRead(h);
    return b;
}

// ReadHeaderInfo's descriptor; kind 0xFFFF when it refused.
BandDescriptor HeaderInfo(const std::string& path)
{
    BandDescriptor d;
    d.kind = 0xFFFF;
    GQXDiskFile file(GQPathString(path.c_str()));
    PaletteBlock palette;
    GQXTiffImageDocFile doc;
    // Set again after a refusal, because ReadHeaderInfo may have changed the descriptor before it
    // gave up.
    if (!file.Open(GQXFile::kRead) || !doc.ReadHeaderInfo(file, d, palette))
        d.kind = 0xFFFF;
    return d;
}

} // namespace

TEST(TiffPairedPages, EachPageAndItsCompanionReadAsTwoBands)
{
    std::vector<Page> pages(2);
    for (int i = 0; i < 2; ++i) {
        // The start values 1, 50, 101 and 150 all differ, so a wrong page, or a page exchanged for
        // its companion, shows in the rows.
        pages[i].page = Counting(16, 5, 1, 8, uint8_t(1 + 100 * i));
        pages[i].companion = Counting(16, 5, 1, 8, uint8_t(50 + 100 * i));
    }
    std::string path = WritePages("paired.tif", pages);
    ASSERT_FALSE(path.empty());
    auto dump = zvtest::RunProgram("/usr/bin/tiffdump", {path});
    // Two pages with a companion each make four directories, which tiffdump numbers from 0.
    EXPECT_NE(dump.output.find("Directory 3"), std::string::npos) << dump.output;

    BandDescriptor info = HeaderInfo(path);
    EXPECT_EQ(info.kind, kKindPairedPage);
    EXPECT_EQ(info.firstWord, 2) << "the page count";
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 5);

    // The page number of the extra block chooses the page.
    for (uint16_t number = 0; number < 2; ++number) {
        SCOPED_TRACE(number);
        auto b = ReadBands(path, number);
        ASSERT_EQ(b->begin, 0);
        ASSERT_EQ(b->header.bandCount, 2);
        // The order of the bands is fixed: flag 1 marks the page and comes first, flag 2 its
        // companion.
        EXPECT_EQ(b->header.bandFlags[0], 1);
        EXPECT_EQ(b->header.bandFlags[1], 2);
        EXPECT_EQ(b->header.bands[0].kind, kKindPairedPage);
        EXPECT_EQ(b->header.bands[1].kind, kKindPairedPage);
        EXPECT_EQ(b->rows[0], pages[number].page.rows);
        EXPECT_EQ(b->rows[1], pages[number].companion->rows);
    }

    // A pair whose image is found as the full image (its companion first,
    // numbered 0) has no page numbers to count: one page.
    std::string whole = zvtest::TestHome() + "pairedwhole.tif";
    {
        GQXDiskFile file(GQPathString(whole.c_str()));
        ASSERT_TRUE(file.Open(GQXFile::kCreate | GQXFile::kReadWrite));
        ASSERT_TRUE(pairedpages::WriteIfd(file, TiffPageCompanion, 0, pages[0].companion.value(), {}));
        ASSERT_TRUE(pairedpages::WriteIfd(file, TiffFullImage, 0, pages[0].page, {}));
        ASSERT_TRUE(file.Close(0));
    }
    info = HeaderInfo(whole);
    EXPECT_EQ(info.kind, kKindPairedPage);
    EXPECT_EQ(info.firstWord, 1);
}

TEST(TiffPairedPages, ReadAsOnePictureInTheModeOfItsPages)
{
    // The picture is left holding the band read last, the companion; a
    // target made from the header takes rows of the pages' own depth (130
    // rows: a whole chunk of 128 is moved too).
    struct Case {
        uint16_t samples, bits;
        ColourMode mode;
    } cases[] = {{1, 1, ModeBilevel}, {1, 8, ModeGray}, {3, 8, ModeRGB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A width of 24 makes the bilevel rows exactly three bytes, so there are no padding bits
        // to allow for. The different start values 3 and 90 tell which of the two bands the
        // picture kept.
        Page page {Counting(24, 130, c.samples, c.bits, 3), Counting(24, 130, c.samples, c.bits, 90), {}};
        std::string path = WritePages("pairedmode.tif", {page});
        ASSERT_FALSE(path.empty());
        Picture p = ReadPicture(path);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.width, 24);
        EXPECT_EQ(p.height, 130);
        EXPECT_EQ(p.pixels, page.companion->rows);
    }
}

TEST(TiffPairedPages, APageWithoutAFittingCompanionIsAPlainPicture)
{
    // Both pages carry ink names, so that the empty list expected below means the names were left
    // out and not that the file had none.
    Page alone {Counting(16, 4, 1, 8, 7), std::nullopt, InkNamesValue({'K', 0}, 2)};
    // One pixel narrower is enough: the companion is there but does not match, and the page must
    // read as if it stood alone.
    Page narrower {Counting(16, 4, 1, 8, 7), Counting(15, 4, 1, 8, 9), InkNamesValue({'K', 0}, 2)};
    for (const Page& page : {alone, narrower}) {
        SCOPED_TRACE(page.companion ? "narrower companion" : "no companion");
        std::string path = WritePages("unpaired.tif", {page});
        ASSERT_FALSE(path.empty());
        BandDescriptor info = HeaderInfo(path);
        // An unpaired page is of the ordinary kind 1 and reports no page count.
        EXPECT_EQ(info.kind, 1);
        EXPECT_EQ(info.firstWord, 0);
        auto b = ReadBands(path);
        ASSERT_EQ(b->begin, 0);
        EXPECT_EQ(b->header.bandCount, 1);
        EXPECT_TRUE(b->extra.inkNames.empty()) << "ink names belong to paired pages";
        Picture p = ReadPicture(path);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.mode, ModeGray);
        EXPECT_EQ(p.pixels, page.page.rows);
    }
}

TEST(TiffPairedPages, InkNamesAreCopiedAsTheirLengthSays)
{
    // Two names, each closed by a NUL, seven bytes in all.
    const Bytes names {'C', 'y', 'a', 'n', 0, 'K', 0};
    // The second argument of InkNamesValue is the length that the value claims, whatever it really
    // holds. A claim of 5 keeps "Cyan" and its NUL; a claim of 300 is held to the seven bytes
    // present. A value of one byte cannot even hold the length and gives no names.
    struct Case {
        const char* name;
        Bytes value;
        bool motorola;
        Bytes expected;
    } cases[] = {
        {"present", InkNamesValue(names, 7), false, names},
        {"shorter than the value", InkNamesValue(names, 5), false, Bytes(names.begin(), names.begin() + 5)},
        {"longer than the value keeps what is there", InkNamesValue(names, 300), false, names},
        {"absent", {}, false, {}},
        {"no room for the length", {'C'}, false, {}},
        {"Motorola files keep none", InkNamesValue(names, 7), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // (The strip writer writes Intel order only: a Motorola file's rows are not read here.)
        Page page {Counting(8, 3, 1, 8, 1), Counting(8, 3, 1, 8, 2), c.value};
        std::string path = WritePages("inknames.tif", {page}, c.motorola);
        ASSERT_FALSE(path.empty());
        auto b = ReadBands(path);
        ASSERT_EQ(b->begin, 0);
        // Bad, absent or dropped ink names must not cost the page its companion: in every row the
        // file still opens with two bands.
        ASSERT_EQ(b->header.bandCount, 2);
        EXPECT_EQ(b->extra.inkNames, c.expected);
    }
}
