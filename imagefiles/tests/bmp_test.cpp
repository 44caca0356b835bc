/*
 * Checks reading and writing of BMP files by comparing pixels, result codes and raw bytes. The
 * reading tests turn a Spec into bytes with Build and pass them to ReadBytes; the writing tests
 * make a picture with MakeImage, save it with WriteTo and read it back through the same reader. Qt
 * and ImageMagick's convert serve as outside witnesses for the pixels. Files lie in the test home
 * under a few fixed names such as read.bmp and out.bmp, so a later step overwrites what an earlier
 * one left there.
 */
#include "bmpfixtures.h"
#include "filetypecodes.h"
#include "fillingdisk.h"

#include "framework/progress/gqxuicontext.h"
#include "imaging/colour/gqpalette.h"
#include "platform/testing/runprogram.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace bmptest;

namespace {

// Only black and white can form a Bilevel palette; blue and green are there to prove that two
// other colours stay a palette.
const Rgb kBlack {0, 0, 0}, kWhite {255, 255, 255}, kBlue {0, 0, 255}, kGreen {0, 160, 0};

// The bytes must already have the image's own row layout: packed bits for Bilevel, so that a width
// of 9 takes 2 bytes a row, one byte a pixel for Gray and Indexed, three for RGB. The checks are
// EXPECT because gtest's ASSERT macros need a function that returns void.
std::unique_ptr<GQXMemoryImage> MakeImage(ColourMode mode, int width, int height, const std::vector<uint8_t>& bytes,
                                          const GQPalette* palette = nullptr, uint16_t dpi = 72)
{
    auto image = std::make_unique<GQXMemoryImage>();
    EXPECT_EQ(image->Create(mode, int16_t(width), int16_t(height), palette), 0);
    image->SetResolution(dpi);
    std::vector<uint8_t> copy = bytes;
    GQRect all = image->Bounds();
    ChannelMask channels = mode == ModeRGB ? ChannelsRGB : ChannelsGray;
    EXPECT_EQ(image->WriteRect(copy.data(), image->RequestRowBytes(width, channels), &all, channels, 1, 0), 0);
    return image;
}

// The channels step by 13, -7 and 3 modulo 256, so a swapped channel or a shifted index gives a
// wrong colour. Entry 0 is 0, 255, 1 and entry 199 wraps round to 27, 142, 86.
std::unique_ptr<GQPalette> Palette(int count)
{
    std::unique_ptr<GQPalette> p(GQPalette::Make(count));
    for (int i = 0; i < count; ++i)
        p->SetEntry(i, uint8_t(i * 13), uint8_t(255 - i * 7), uint8_t(i * 3 + 1));
    return p;
}

// Gives WriteImage's result, 0 on success. The file stays the caller's, who passes stack objects,
// and must outlive the call; the document is gone on return. The header is taken from the image
// before writing because a new document has no size or mode of its own yet.
int WriteTo(GQXFile& file, GQXImage& image)
{
    std::unique_ptr<GQXBMPImageDocFile> doc(
        static_cast<GQXBMPImageDocFile*>(GQXBMPImageDocFile::CreateGQXBMPImageDocFile()));
    doc->AttachFile(&file); // so that a memory file keeps what is written
    doc->SetHeaderFromImage(&image);
    return doc->WriteImage(&image, nullptr);
}

// Needs four bytes from at onwards and does not check for them, which is why the tests assert a
// size of at least 54 before they look at header fields.
uint32_t Le32At(const std::string& bytes, std::size_t at)
{
    return platform::GetLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// Answers yes to the first question already, so a reader that asks at all has to stop.
struct Cancelling : GQXUIContext {
    void Begin() override {}
    bool IsCancelled() override { return true; }
};

} // namespace

// The palette decides the mode: black and white in either order gives Bilevel, an all-gray 8-bit
// palette gives Gray, and anything else stays Indexed. The expected pixels are in the image's
// layout, not the file's.
TEST(BmpReading, PalettesDecideTheModeAndPixels)
{
    struct Case {
        const char* what;
        Spec spec;
        ColourMode mode;
        std::vector<uint8_t> pixels; // the image's rows, top first
    };
    // The ramp runs downwards, so the indexes 0, 1, 200 read as the levels 255, 254, 55 while it
    // is all gray. Colouring the single entry 200 is enough to keep the indexes instead.
    std::vector<Rgb> grayWithOneColour = GrayRamp(256, true);
    grayWithOneColour[200] = {10, 20, 30};
    // Sixteen entries are stored even where the colour count says 4. The row 0x1F, 0xA0 holds the
    // indexes 1, 15 and 10, and the last two lie beyond those four.
    std::vector<Rgb> sixteen = GrayRamp(16);
    sixteen[1] = {9, 8, 7};
    // With white first the bits are inverted: 0xA5, 0xC0 becomes 0x5A, 0x3F. A width of 10 takes
    // only the top two bits of the second byte, and those are clear, hence 0x00.
    const Case cases[] = {
        {"1 bit black, white", {.width = 10, .height = 1, .bits = 1, .palette = {kBlack, kWhite}, .rows = {{0xA5, 0xC0}}},
         ModeBilevel, {0xA5, 0xC0}},
        {"1 bit white, black", {.width = 10, .height = 1, .bits = 1, .palette = {kWhite, kBlack}, .rows = {{0xA5, 0xC0}}},
         ModeBilevel, {0x5A, 0x00}}, // bits past the width are not kept
        {"1 bit blue, green keeps its two colours",
         {.width = 10, .height = 1, .bits = 1, .palette = {kBlue, kGreen}, .rows = {{0xA5, 0xC0}}},
         ModeIndexed, {1, 0, 1, 0, 0, 1, 0, 1, 1, 1}},
        {"1 bit white, white is two colours too",
         {.width = 3, .height = 1, .bits = 1, .palette = {kWhite, kWhite}, .rows = {{0x40}}}, ModeIndexed, {0, 1, 0}},
        {"8 bit all gray reads the levels",
         {.width = 3, .height = 1, .bits = 8, .palette = GrayRamp(256, true), .rows = {{0, 1, 200}}},
         ModeGray, {255, 254, 55}},
        {"8 bit one coloured entry keeps the indexes",
         {.width = 3, .height = 1, .bits = 8, .palette = grayWithOneColour, .rows = {{0, 1, 200}}},
         ModeIndexed, {0, 1, 200}},
        {"4 bit with a colour count of 4 still has 16 entries",
         {.width = 3, .height = 1, .bits = 4, .colourCount = 4, .palette = sixteen, .rows = {{0x1F, 0xA0}}},
         ModeIndexed, {1, 15, 10}},
        {"24 bit, bottom row first",
         {.width = 2, .height = 2, .bits = 24, .rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}},
         ModeRGB, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
        {"32 bit drops the spare byte",
         {.width = 2, .height = 1, .bits = 32, .rows = {{1, 2, 3, 99, 4, 5, 6, 99}}}, ModeRGB, {3, 2, 1, 6, 5, 4}},
        {"negative height: top row first",
         {.width = 1, .height = -2, .bits = 24, .rows = {{1, 2, 3}, {4, 5, 6}}}, ModeRGB, {3, 2, 1, 6, 5, 4}},
        {"a larger header keeps its palette after it",
         {.width = 2, .height = 1, .bits = 8, .headerSize = 124, .palette = grayWithOneColour, .rows = {{200, 3}}},
         ModeIndexed, {200, 3}},
    };
    for (const Case& c : cases) {
        for (bool disk : {true, false}) {
            Spec spec = c.spec;
            // The packed form lacks the 14-byte file header and with it the pixel offset, so the
            // rows must be found from the info header and the palette alone.
            spec.fileHeader = disk;
            Read r = ReadBytes(Build(spec), disk);
            SCOPED_TRACE(std::string(c.what) + (disk ? " on disk" : " in memory"));
            ASSERT_EQ(r.result, 0) << r.status;
            EXPECT_EQ(r.image->Mode(), c.mode);
            EXPECT_EQ(Pixels(*r.image), c.pixels);
            // The first pixel's entry shows whether blue, green, red in the file came out as red,
            // green, blue. In the 4-bit case that is entry 1 with 9, 8, 7.
            if (c.mode == ModeIndexed) {
                ASSERT_NE(r.image->Palette(), nullptr);
                const GQColour& e = r.image->Palette()->Entry(c.pixels[0]);
                const Rgb& want = spec.palette[c.pixels[0]];
                EXPECT_EQ((Rgb {e.red, e.green, e.blue}), want);
            }
        }
    }
}

// A bad file may be found out by ReadHeader or only while the pixels are read; both must end in
// the same status and result.
TEST(BmpReading, RefusedFilesAnswerDetail4)
{
    const Spec good {.width = 4, .height = 2, .bits = 24, .rows = {std::vector<uint8_t>(12, 1), std::vector<uint8_t>(12, 2)}};
    // The unchanged bitmap has to read, or the refusals below would prove nothing about the
    // changes made to it.
    ASSERT_EQ(ReadBytes(Build(good)).result, 0);
    // Works on a copy, so each case differs from the good bitmap by its own change alone and the
    // changes do not pile up.
    auto with = [&](auto change) {
        Spec s = good;
        change(s);
        return Build(s);
    };
    std::string notBM = Build(good);
    notBM[0] = 'X';
    std::string truncatedRows = Build(good);
    // The two rows take 12 bytes each, so the second one keeps only 7.
    truncatedRows.resize(truncatedRows.size() - 5);
    Spec eightBit {.width = 2, .height = 1, .bits = 8, .palette = GrayRamp(256), .rows = {{1, 2}}};
    // A palette of 256 entries takes 1024 bytes; 100 of them, 25 entries, stay behind the 54 bytes
    // of headers.
    std::string truncatedPalette = Build(eightBit).substr(0, 54 + 100);
    std::string hugeHeader = Build(good);
    // Byte 14 starts the info header's size field. It is patched in the finished bytes because
    // Build allocates as many bytes as headerSize says.
    platform::PutLe32(reinterpret_cast<uint8_t*>(hugeHeader.data()) + 14, 0xFFFFFFF0);
    // Cut to 54 + 4 bytes below, this keeps one of its two palette entries.
    Spec mono {.width = 8, .height = 1, .bits = 1, .palette = {kBlack, kWhite}, .rows = {{1}}};
    const std::pair<const char*, std::string> cases[] = {
        {"16 bit", with([](Spec& s) { s.bits = 16; })},
        {"RLE", with([](Spec& s) { s.compression = 1; })},
        {"bit fields", with([](Spec& s) { s.compression = 3; })},
        {"two planes", with([](Spec& s) { s.planes = 2; })},
        {"2 bits", with([](Spec& s) { s.bits = 2; })},
        {"no BM", notBM},
        {"header size below 40", with([](Spec& s) { s.headerSize = 12; })},
        {"header size past the file", hugeHeader},
        {"width 0", with([](Spec& s) { s.width = 0; })},
        {"height 0", with([](Spec& s) { s.height = 0; })},
        {"negative width", with([](Spec& s) { s.width = -4; })},
        {"width 32768", with([](Spec& s) { s.width = 32768; })},
        {"height -32768", with([](Spec& s) { s.height = -32768; })},
        {"height over 32767", with([](Spec& s) { s.height = 70000; })},
        {"height of the lowest integer", with([](Spec& s) { s.height = INT32_MIN; })},
        {"rows cut short", truncatedRows},
        {"palette cut short", truncatedPalette},
        {"1-bit palette missing", Build(mono).substr(0, 54 + 4)},
        {"offset past the end", with([](Spec& s) { s.offset = 5000; })},
        {"offset past 2 GB", with([](Spec& s) { s.offset = 0xFFFFFFF0; })},
        {"a row count that lies", with([](Spec& s) { s.height = 3000; })},
        {"only the file header", Build(good).substr(0, 14)},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : cases) {
        Read r = ReadBytes(bytes);
        EXPECT_EQ(r.status, ImageErrorBadContent) << what;
        // When the header fails, result still has its starting value of -1, so the header's own
        // result is the one to check; otherwise the pixel reading's counts.
        EXPECT_EQ(r.headerResult == 0 ? r.result : r.headerResult, ImageResultFailed) << what;
    }
    // A packed bitmap in memory has no file header to check.
    Spec packed = good;
    packed.fileHeader = false;
    EXPECT_EQ(ReadBytes(Build(packed), false).result, 0);
    // The checks of the info header hold for a packed bitmap as well: compression is refused there
    // too.
    packed.compression = 1;
    EXPECT_EQ(ReadBytes(Build(packed), false).status, ImageErrorBadContent);
}

// Pixels per metre times 0.0254, rounded to the nearest: 11811 gives 299.9994 and must become 300,
// not 299. Zero and negative values fall back to 72.
TEST(BmpReading, ResolutionFromPixelsPerMetre)
{
    const std::pair<int32_t, uint16_t> cases[] = {{0, 72}, {2835, 72}, {3780, 96}, {11811, 300}, {-5000, 72}};
    for (auto [ppm, dpi] : cases) {
        Read r = ReadBytes(Build({.ppmX = ppm, .ppmY = ppm, .rows = {{1, 2, 3}}}));
        ASSERT_EQ(r.result, 0);
        uint16_t x = 0, y = 0;
        // Read hands back no document, so a second one opens the read.bmp that ReadBytes has just
        // written.
        auto doc = DocFor(zvtest::TestHome() + "read.bmp");
        doc->ReadHeader(nullptr);
        doc->GetResolution(1, x, y);
        EXPECT_EQ(x, dpi) << ppm;
        EXPECT_EQ(y, dpi) << ppm;
    }
}

TEST(BmpReading, CancelAndMissingFile)
{
    Cancelling cancelling;
    // ReadAll reads the header without the context, so the cancel can only strike while the 40
    // rows are read.
    Read r = ReadBytes(Build({.width = 2, .height = 40, .rows = std::vector<std::vector<uint8_t>>(40, {1, 2, 3, 4, 5, 6})}),
                       true, &cancelling);
    EXPECT_EQ(r.result, ImageResultCancelled);
    EXPECT_EQ(r.status, ImageErrorCancelled);

    // Making a document for a path that does not exist succeeds; the failure comes with the first
    // read.
    auto missing = DocFor(zvtest::TestHome() + "none.bmp");
    EXPECT_EQ(missing->ReadHeader(nullptr), ImageResultFailed);
    EXPECT_EQ(missing->GetStatus(), ImageErrorOpen);
}

// The offsets are 14 + 40 + 4 bytes for each palette entry: 62 for 2 entries, 118 for 16, 1078 for
// 256. A palette of 200 colours needs 8 bits and is written with the full 256 entries.
TEST(BmpWriting, HeaderSizesPaletteAndResolution)
{
    auto sixteen = Palette(16), many = Palette(200);
    struct Case {
        const char* what;
        std::unique_ptr<GQXMemoryImage> image;
        uint32_t offset;
        uint16_t bits;
        uint32_t colours;
    };
    Case cases[] = {
        {"RGB", MakeImage(ModeRGB, 2, 2, std::vector<uint8_t>(12, 7)), 54, 24, 0},
        {"Bilevel", MakeImage(ModeBilevel, 9, 2, {0xFF, 0x80, 0x00, 0x00}), 62, 1, 2},
        {"16 colours", MakeImage(ModeIndexed, 3, 1, {1, 2, 3}, sixteen.get()), 118, 4, 16},
        {"Gray", MakeImage(ModeGray, 3, 1, {1, 2, 3}, nullptr, 300), 1078, 8, 256},
        {"200 colours", MakeImage(ModeIndexed, 3, 1, {1, 2, 199}, many.get()), 1078, 8, 256},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = zvtest::TestHome() + "out.bmp";
        GQXDiskFile disk{GQPathString(path.c_str())};
        ASSERT_EQ(WriteTo(disk, *c.image), 0);
        std::string bytes = zvtest::ReadFile(path);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // The size fields must agree with the real file: the whole length at byte 2, and further
        // down the pixel bytes, row padding included, at byte 34.
        EXPECT_EQ(Le32At(bytes, 2), bytes.size());
        EXPECT_EQ(Le32At(bytes, 10), c.offset);
        EXPECT_EQ(Le32At(bytes, 14), 40u);
        EXPECT_EQ(platform::GetLe16(reinterpret_cast<const uint8_t*>(bytes.data()) + 28), c.bits);
        EXPECT_EQ(Le32At(bytes, 14 + 32), c.colours);
        // 300 dots per inch are 11811 pixels per metre and the default 72 are 2835; only the Gray
        // case asks for 300.
        EXPECT_EQ(Le32At(bytes, 14 + 24), c.image->Resolution() == 300 ? 11811u : 2835u);
        EXPECT_EQ(Le32At(bytes, 14 + 20), bytes.size() - c.offset);
        // The same picture as a packed bitmap has no file header.
        GQXMemoryFile memory;
        ASSERT_EQ(WriteTo(memory, *c.image), 0);
        EXPECT_EQ(memory.GetSize(), bytes.size() - 14);
        // And both read back to the same pixels.
        Read back = ReadBytes(bytes);
        ASSERT_EQ(back.result, 0);
        EXPECT_EQ(Pixels(*back.image), Pixels(*c.image));
        GQXMemoryFile packed(memory);
        // The document is a temporary that ends with this statement; the image lives on because
        // Read owns it.
        Read fromMemory = ReadAll(*DocFor(packed));
        ASSERT_EQ(fromMemory.result, 0);
        EXPECT_EQ(Pixels(*fromMemory.image), Pixels(*c.image));
    }
    // The Bilevel palette is black then white; the gray ramp runs 0..255; 200 colours pad with zeros.
    std::string path = zvtest::TestHome() + "out.bmp";
    // The writes below pick their pictures by position: 1 is Bilevel, 3 is Gray and 4 the 200
    // colours. Reordering the cases above changes what is checked here.
    GQXDiskFile disk{GQPathString(path.c_str())};
    ASSERT_EQ(WriteTo(disk, *cases[1].image), 0);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(zvtest::ReadFile(path).substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
    ASSERT_EQ(WriteTo(disk, *cases[3].image), 0);
    EXPECT_EQ(zvtest::ReadFile(path).substr(54 + 4 * 255, 4), std::string("\xFF\xFF\xFF\0", 4));
    ASSERT_EQ(WriteTo(disk, *cases[4].image), 0);
    std::string indexed = zvtest::ReadFile(path);
    // Entries are stored as blue, green, red and zero, so entry 199 reads 86, 142, 27, 0. Entry
    // 200 is the first of the padding.
    EXPECT_EQ(indexed.substr(54 + 4 * 199, 4), std::string({char(199 * 3 + 1), char(255 - 199 * 7), char(199 * 13), 0}));
    EXPECT_EQ(indexed.substr(54 + 4 * 200, 4), std::string(4, '\0'));
}

// A packed bitmap of 40 header bytes, 64 palette bytes and one row. Three 4-bit pixels fill 2
// bytes, padded to 4. The left pixel takes the high half: 1 and 2 make 0x12, 15 makes 0xF0.
TEST(BmpWriting, SixteenColourRowOfThreePixels)
{
    auto palette = Palette(16);
    auto image = MakeImage(ModeIndexed, 3, 1, {0x1, 0x2, 0xF}, palette.get());
    GQXMemoryFile memory;
    ASSERT_EQ(WriteTo(memory, *image), 0);
    ASSERT_EQ(memory.GetSize(), 40u + 64 + 4);
    uint8_t row[4] {};
    memory.Open(GQXFile::kRead);
    // The row starts right behind the header and the palette, at 40 + 64.
    memory.SeekTo(104);
    ASSERT_EQ(memory.Read(row, 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t> {0x12, 0xF0, 0, 0}));
}

TEST(BmpWriting, RowsLongerThan65532BytesAndModes)
{
    // Such a row is longer than a 16-bit count can express. As 66,000 divides by 4 there is no
    // padding, and the file is exactly 54 + 132,000 bytes.
    const int width = 22000; // 66,000 bytes a row
    std::vector<uint8_t> pixels(std::size_t(width) * 3 * 2);
    // The pattern repeats after 768 bytes. Neither 65,532 nor 66,000 is a multiple of that, so a
    // piece of a row that lands in the wrong place shows up.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + i / 3);
    auto image = MakeImage(ModeRGB, width, 2, pixels);
    std::string path = zvtest::TestHome() + "wide.bmp";
    GQXDiskFile disk{GQPathString(path.c_str())};
    ASSERT_EQ(WriteTo(disk, *image), 0);
    EXPECT_EQ(zvtest::ReadFile(path).size(), 54u + 66000 * 2);
    Read back = ReadBytes(zvtest::ReadFile(path));
    ASSERT_EQ(back.result, 0);
    EXPECT_EQ(Pixels(*back.image), pixels);

    auto doc = DocFor(path);
    // The mode asked for, the answer, and the mode to store: 1 when BMP takes the mode as it is, 0
    // when another one stands in, such as RGB for CMYK.
    const std::tuple<uint32_t, int, uint32_t> modes[] = {
        {ModeBilevel, 1, ModeBilevel}, {ModeGray, 1, ModeGray}, {ModeIndexed, 1, ModeIndexed},
        {ModeRGB, 1, ModeRGB},         {ModeGray4, 0, ModeGray}, {ModeCMYK, 0, ModeRGB}};
    for (auto [mode, answer, out] : modes) {
        // No mode in the table is expected as 99, so an output left untouched fails the check.
        uint32_t stored = 99;
        EXPECT_EQ(doc->GetWritableMode(mode, stored), answer);
        EXPECT_EQ(stored, out);
    }
    // A BMP holds no thumbnail.
    EXPECT_EQ(doc->LoadThumbnail(), ImageResultFailed);
    EXPECT_EQ(doc->GetStatus(), ImageErrorBadContent);
    // A refused attempt counts as tried too.
    EXPECT_TRUE(doc->WasThumbnailTried());
    EXPECT_EQ(doc->GetFormatId(), FileTypeBMP);
}

// The new picture needs 54 + 40 * 120 = 4854 bytes, more than any room given here. The rooms end
// before the headers, inside them, in the first row and some rows later, and each time the earlier
// file must survive byte for byte.
TEST(BmpWriting, AFullDiskLeavesTheOldFile)
{
    std::string path = zvtest::TestHome() + "keep.bmp";
    auto old = MakeImage(ModeRGB, 2, 2, std::vector<uint8_t>(12, 50));
    GQXDiskFile disk{GQPathString(path.c_str())};
    ASSERT_EQ(WriteTo(disk, *old), 0);
    const std::string before = zvtest::ReadFile(path);
    for (uint32_t room : {0u, 20u, 60u, 1000u}) {
        FillingDisk full{GQPathString(path.c_str()), room};
        auto image = MakeImage(ModeRGB, 40, 40, std::vector<uint8_t>(40 * 40 * 3, 9));
        EXPECT_EQ(WriteTo(full, *image), ImageResultFailed) << room;
        EXPECT_EQ(zvtest::ReadFile(path), before) << room;
        // Expects a test home without bitmaps from other tests; a name without a dot is let
        // through.
        for (const std::string& name : zvtest::FilesIn(zvtest::TestHome()))
            EXPECT_TRUE(name == "keep.bmp" || name.find('.') == std::string::npos) << name; // no temporary file left
    }
}

// Compares both directions with Qt: QImage reads our file, then our reader takes the file Qt saves
// from it. A width of 7 makes row padding matter: 21 bytes become 24 for RGB, 7 become 8 for 8
// bits, and 1 becomes 4 for Bilevel.
TEST(BmpWriting, QtReadsWhatWeWriteAndWeReadWhatQtWrites)
{
    auto sixteen = Palette(16), many = Palette(200);
    std::vector<uint8_t> rgb(7 * 5 * 3), gray(7 * 5), indexed(7 * 5), indexed16(7 * 5);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 11);
    for (std::size_t i = 0; i < gray.size(); ++i) {
        gray[i] = uint8_t(i * 7);
        // The indexes stay inside their palettes, below 200 here and below 16 in the next line.
        indexed[i] = uint8_t(i * 5 % 200);
        indexed16[i] = uint8_t(i % 16);
    }
    struct Case {
        const char* what;
        std::unique_ptr<GQXMemoryImage> image;
        // Null for pictures without a palette; it is followed only when the mode is Indexed.
        const std::vector<uint8_t>* indexes;
    };
    const Case images[] = {
        {"RGB", MakeImage(ModeRGB, 7, 5, rgb), nullptr},
        {"Gray", MakeImage(ModeGray, 7, 5, gray), nullptr},
        {"Indexed", MakeImage(ModeIndexed, 7, 5, indexed, many.get()), &indexed},
        {"16 colours", MakeImage(ModeIndexed, 7, 5, indexed16, sixteen.get()), &indexed16},
        {"Bilevel", MakeImage(ModeBilevel, 7, 5, {0xA0, 0x40, 0xFE, 0x00, 0x52}), nullptr},
    };
    for (const auto& [what, image, indexes] : images) {
        SCOPED_TRACE(what);
        std::string ours = zvtest::TestHome() + "ours.bmp";
        GQXDiskFile disk{GQPathString(ours.c_str())};
        ASSERT_EQ(WriteTo(disk, *image), 0);
        // Naming the format makes Qt use its BMP reader instead of working the type out itself.
        QImage qt(QString::fromStdString(ours), "BMP");
        ASSERT_FALSE(qt.isNull());
        ASSERT_EQ(qt.width(), 7);
        ASSERT_EQ(qt.height(), 5);
        std::vector<uint8_t> want;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                QRgb p = qt.pixel(x, y);
                if (image->Mode() == ModeRGB) {
                    want.insert(want.end(), {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))});
                } else if (image->Mode() == ModeIndexed) {
                    // Qt shows colours, not indexes, so the index we wrote is looked up in our
                    // palette. The mask drops the alpha byte and leaves red, green, blue.
                    const GQColour& c = image->Palette()->Entry((*indexes)[y * 7 + x]);
                    EXPECT_EQ(p & 0xFFFFFF, uint32_t(c.red << 16 | c.green << 8 | c.blue));
                } else if (image->Mode() == ModeGray) {
                    EXPECT_EQ(qGray(p), gray[y * 7 + x]);
                }
            }
        // The list is filled for RGB alone; the other modes were compared pixel by pixel in the
        // loop.
        if (image->Mode() == ModeRGB) {
            EXPECT_EQ(want, rgb);
        }
        // The top row is 0xA0, binary 1010 0000: pixel 0 is set and pixel 1 is clear.
        if (image->Mode() == ModeBilevel) {
            EXPECT_EQ(qt.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu); // a set bit is white
            EXPECT_EQ(qt.pixel(1, 0) & 0xFFFFFF, 0u);
        }

        // Qt's own file of the same picture reads back to Qt's pixels.
        std::string theirs = zvtest::TestHome() + "theirs.bmp";
        ASSERT_TRUE(qt.save(QString::fromStdString(theirs), "BMP"));
        // Qt chooses the depth and palette it saves with, so the checks below go by the mode we
        // read, which may differ from the mode of the picture we started with.
        Read r = ReadBytes(zvtest::ReadFile(theirs));
        ASSERT_EQ(r.result, 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                uint8_t px[3] {};
                // The right and bottom edges are exclusive, so this is one pixel. RGB fills all
                // three bytes of px; gray and indexed pixels use the first.
                GQRect one {int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
                ChannelMask channels = r.image->Mode() == ModeRGB ? ChannelsRGB : ChannelsGray;
                r.image->ReadRect(px, 3, &one, channels, 1);
                QRgb p = qt.pixel(x, y);
                if (r.image->Mode() == ModeRGB) {
                    EXPECT_EQ((std::array<uint8_t, 3> {px[0], px[1], px[2]}),
                              (std::array<uint8_t, 3> {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))}));
                } else if (r.image->Mode() == ModeGray) {
                    EXPECT_EQ(px[0], qGray(p));
                } else if (r.image->Mode() == ModeIndexed) {
                    const GQColour& c = r.image->Palette()->Entry(px[0]);
                    EXPECT_EQ(p & 0xFFFFFF, uint32_t(c.red << 16 | c.green << 8 | c.blue));
                }
            }
    }
}

// Guards the palette of a 1-bit file that is not black and white: reading must keep both colours
// and their order, and writing must give a file that another program shows the same.
TEST(BmpWriting, ATwoColourBitmapWrittenBackShowsImageMagickTheSamePixels)
{
    // The file's rows bottom first: the picture's top row is the last one.
    Spec spec {.width = 10, .height = 3, .bits = 1, .palette = {kBlue, kGreen},
               .rows = {{0xA5, 0xC0}, {0x0F, 0x40}, {0xFF, 0x80}}};
    std::string original = zvtest::TestHome() + "two.bmp";
    ASSERT_TRUE(zvtest::WriteFile(original, Build(spec)));
    Read r = ReadAll(*DocFor(original));
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.image->Mode(), ModeIndexed);
    const GQPalette* palette = r.image->Palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Count(), 2);
    EXPECT_EQ((Rgb {palette->Entry(0).red, palette->Entry(0).green, palette->Entry(0).blue}), kBlue);
    EXPECT_EQ((Rgb {palette->Entry(1).red, palette->Entry(1).green, palette->Entry(1).blue}), kGreen);

    std::string copy = zvtest::TestHome() + "copy.bmp";
    GQXDiskFile out{GQPathString(copy.c_str())};
    ASSERT_EQ(WriteTo(out, *r.image), 0);
    Read back = ReadAll(*DocFor(copy));
    ASSERT_EQ(back.result, 0);
    EXPECT_EQ(back.image->Mode(), ModeIndexed);
    EXPECT_EQ(Pixels(*back.image), Pixels(*r.image));

    // Writes bare 8-bit RGB triples to standard output, top row first, so two pictures compare
    // byte for byte whatever their files look like. Needs convert at this path.
    auto peer = [](const std::string& path) { return zvtest::RunProgram("/usr/bin/convert", {path, "-depth", "8", "rgb:-"}); };
    zvtest::ProgramResult before = peer(original), after = peer(copy);
    ASSERT_EQ(before.exitCode, 0);
    ASSERT_EQ(before.output.size(), 10u * 3 * 3);
    EXPECT_EQ(after.output, before.output);
    EXPECT_EQ(before.output.substr(0, 3), std::string("\0\xA0\0", 3)) << "the top left pixel is green";
    // Pixel 9 of the top row starts at byte 9 * 3 = 27.
    EXPECT_EQ(before.output.substr(27, 3), std::string("\0\0\xFF", 3)) << "the top right pixel is blue";
}
