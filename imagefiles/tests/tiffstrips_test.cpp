// Reading rows strip by strip from files that tiffcp made from one picture,
// and writing strips that tiffdump and our reader read back.
#include "tifffixtures.h"
#include "tiffstripreader.h"
#include "tiffstripwriter.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tifftest;

namespace {

// A row is 97 x 3 = 291 bytes. The tests below lean on the height of 100: "-r 100" gives a single
// strip, and strips of 16 rows leave 4 rows for the last one.
const int kWidth = 97, kHeight = 100, kSamples = 3;

// The picture is built and written on the first call; later calls return the remembered path, so
// the tests share one source file and must not change it.
std::string Original()
{
    static std::string path;
    if (path.empty()) {
        path = zvtest::TestHome() + "original.tif";
        WriteBytes(path, BuildTiff(ImageTags(kWidth, kHeight, kSamples, 8, 2), Pattern(kWidth, kHeight, kSamples)));
    }
    return path;
}

// Every row of the full image of a file read one call at a time from top to bottom.
std::optional<Bytes> ReadAll(const std::string& path, uint32_t rowsPerCall = 1, TiffStripReader* use = nullptr)
{
    GQXDiskFile file(GQPathString(path.c_str()));
    if (!file.Open(0))
        return std::nullopt;
    TiffStripReader own;
    TiffStripReader& reader = use ? *use : own;
    Bytes out;
    Bytes rows;
    // The height is not asked for: the loop runs until ReadRows returns 0. With 16 rows a call on
    // 100 rows, the call at row 96 yields 4 and the one at row 112 yields 0.
    for (uint32_t row = 0;; row += rowsPerCall) {
        // Room for 4096 bytes a row. ReadRows also returns 0 when the destination is too small,
        // which this loop cannot tell from the end of the image.
        rows.assign(std::size_t(rowsPerCall) * 4096, 0);
        uint32_t n = reader.ReadRows(file, 0, 0, row, rowsPerCall, rows.data(), uint32_t(rows.size()), 0);
        if (n == 0)
            break;
        // Only the n rows delivered are kept, packed at the reader's own bytesPerRow; the rest of
        // the buffer is still zero filler.
        out.insert(out.end(), rows.begin(), rows.begin() + std::size_t(n) * reader.Fields().bytesPerRow);
    }
    if (!use)
        reader.Close(file);
    // A file refused at the first call ends up here as nullopt. A failure further down gives a
    // shorter result instead, which a comparison with the expected pixels still catches.
    if (out.empty())
        return std::nullopt;
    return out;
}

} // namespace

TEST(TiffStripReader, ReadsWhatTiffcpStoredAsTheOriginal)
{
    // Rows per call are set against rows per strip so that calls cross strip borders: with strips
    // of 7 and calls of 5, the second call wants rows 5..9 from strips 0 and 1. With strips of 3,
    // a call for 16 rows touches six strips.
    struct Case {
        std::vector<std::string> options;
        uint32_t rowsPerCall;
    } cases[] = {
        {{"-c", "none"}, 1},
        {{"-c", "none", "-r", "7"}, 5},
        {{"-c", "none", "-r", "3"}, 16}, // strips that follow one another: one read
        {{"-c", "packbits", "-r", "3"}, 16},
        {{"-c", "packbits"}, 1},
        {{"-c", "packbits", "-r", "7"}, 3},
        {{"-c", "packbits", "-r", "100"}, 1}, // one strip, streamed
        {{"-c", "lzw"}, 1},
        {{"-c", "lzw:2"}, 1},
        {{"-c", "lzw:2", "-r", "100"}, 7}, // one strip, decoded whole
        {{"-c", "lzw:2", "-r", "13"}, 10},
        {{"-c", "packbits", "-f", "lsb2msb"}, 1},
        {{"-c", "packbits", "-f", "lsb2msb", "-r", "100"}, 1},
    };
    // These conversions are all lossless, so whatever the compression, predictor or bit order, the
    // pixels must equal the generated pattern byte for byte.
    Bytes expected = Pattern(kWidth, kHeight, kSamples);
    int n = 0;
    for (const Case& c : cases) {
        std::string label;
        for (auto& o : c.options)
            label += o + " ";
        SCOPED_TRACE(label);
        // The counter gives each copy its own name; the label could not serve, as it leaves out
        // rowsPerCall and holds spaces and colons.
        std::string path = Tiffcp(Original(), c.options, "copy" + std::to_string(n++) + ".tif");
        ASSERT_FALSE(path.empty());
        auto pixels = ReadAll(path, c.rowsPerCall);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(*pixels, expected);
    }
}

// Strips stored in another order than the rows: rows read many at a time
// still come from their own strips.
TEST(TiffStripReader, StripsOutOfOrderInTheFile)
{
    // Five strips of 2 rows, 10 bytes each.
    const uint32_t width = 5, height = 10, rps = 2, strips = height / rps, bytes = width * rps;
    Bytes pixels = Pattern(width, height, 1), stored;
    auto tags = ImageTags(width, height, 1, 8, 1);
    tags[278] = Tag {4, {rps}, {}};
    // Offsets and byte counts are both given, which makes BuildTiff keep them and add the strip's
    // position of 8 to the offsets, rather than describe the data as one strip.
    tags[273] = Tag {4, {}, {}};
    tags[279] = Tag {4, std::vector<uint32_t>(strips, bytes), {}};
    for (uint32_t k = 0; k < strips; ++k) {
        // 3 and 5 share no factor, so stepping by 3 visits each strip exactly once.
        uint32_t strip = (k * 3) % strips; // 0, 3, 1, 4, 2
        stored.insert(stored.end(), pixels.begin() + strip * bytes, pixels.begin() + (strip + 1) * bytes);
    }
    // The inverse of the order above: for each strip, find the slot k that holds it. The offsets
    // become 0, 20, 40, 10, 30, so no strip is directly followed in the file by the next one in
    // row order.
    for (uint32_t strip = 0; strip < strips; ++strip)
        for (uint32_t k = 0; k < strips; ++k)
            if ((k * 3) % strips == strip)
                tags[273].values.push_back(k * bytes);
    std::string path = zvtest::TestHome() + "shuffled.tif";
    ASSERT_TRUE(WriteBytes(path, BuildTiff(tags, stored)));
    for (uint32_t rowsPerCall : {1u, 3u, 10u}) {
        SCOPED_TRACE(rowsPerCall);
        // An optional without a value never equals pixels, so a refused read fails here too.
        EXPECT_EQ(ReadAll(path, rowsPerCall), pixels);
    }
}

TEST(TiffStripReader, StreamingIndexRestartsAtTheLastIndexedRow)
{
    // All 100 rows lie in one PackBits strip, where rows have no fixed stored length, so a row's
    // position is only known by decoding up to it.
    std::string path = Tiffcp(Original(), {"-c", "packbits", "-r", "100"}, "streamed.tif");
    GQXDiskFile file(GQPathString(path.c_str()));
    ASSERT_TRUE(file.Open(0));
    TiffStripReader reader;
    Bytes rows(10 * kWidth * kSamples);
    Bytes expected = Pattern(kWidth, kHeight, kSamples);
    const std::size_t bpr = kWidth * kSamples;

    // A fresh reader has no index yet: to deliver rows 70..79 it must first decode 0..69, hence
    // the count of 80.
    ASSERT_EQ(reader.ReadRows(file, 0, 0, 70, 10, rows.data(), uint32_t(rows.size()), 0), 10u);
    EXPECT_TRUE(reader.Streaming());
    EXPECT_EQ(reader.RowsDecoded(), 80u); // rows 0..79
    EXPECT_EQ(Bytes(rows.begin(), rows.end()), Bytes(expected.begin() + 70 * bpr, expected.begin() + 80 * bpr));

    // Going back from row 80. RowsDecoded adds up over calls, so restarting at row 32 costs 9
    // rows, while starting again at row 0 would cost 41 and give 121.
    ASSERT_EQ(reader.ReadRows(file, 0, 0, 40, 1, rows.data(), uint32_t(rows.size()), 0), 1u);
    EXPECT_EQ(reader.RowsDecoded(), 80u + 9); // rows 32..40, from the index
    EXPECT_EQ(Bytes(rows.begin(), rows.begin() + bpr), Bytes(expected.begin() + 40 * bpr, expected.begin() + 41 * bpr));

    // The next row follows on without going back.
    ASSERT_EQ(reader.ReadRows(file, 0, 0, 41, 1, rows.data(), uint32_t(rows.size()), 0), 1u);
    EXPECT_EQ(reader.RowsDecoded(), 90u);
    EXPECT_TRUE(reader.Close(file));
    EXPECT_FALSE(reader.Close(file));
}

TEST(TiffStripReader, DecodesAStripOnceAndCutsRowsPastTheEnd)
{
    std::string path = Tiffcp(Original(), {"-c", "lzw", "-r", "16"}, "strips.tif");
    GQXDiskFile file(GQPathString(path.c_str()));
    ASSERT_TRUE(file.Open(0));
    TiffStripReader reader;
    Bytes rows(8 * kWidth * kSamples);
    // Rows 17, 18 and 19 all lie in strip 1, which holds rows 16..31. The count of 1 after two
    // calls shows that the decoded strip is kept and that strip 0 is not decoded on the way.
    ASSERT_EQ(reader.ReadRows(file, 0, 0, 17, 1, rows.data(), uint32_t(rows.size()), 0), 1u);
    ASSERT_EQ(reader.ReadRows(file, 0, 0, 18, 2, rows.data(), uint32_t(rows.size()), 0), 2u);
    EXPECT_EQ(reader.StripsDecoded(), 1u);
    // 96..99 are all there is; the last strip holds 4 rows.
    EXPECT_EQ(reader.ReadRows(file, 0, 0, 96, 8, rows.data(), uint32_t(rows.size()), 0), 4u);
    EXPECT_EQ(reader.ReadRows(file, 0, 0, 101, 1, rows.data(), uint32_t(rows.size()), 0), 0u);
    // A destination too small for the rows.
    EXPECT_EQ(reader.ReadRows(file, 0, 0, 0, 8, rows.data(), 100, 0), 0u);
    reader.Close(file);
}

TEST(TiffStripReader, SingleLzwStripIsLimitedTo262144Bytes)
{
    // 512 x 512 gray is exactly the limit; 52429 x 5 is one byte more.
    for (uint32_t width : {512u, 52429u}) {
        uint32_t height = width == 512 ? 512 : 5;
        std::string source = zvtest::TestHome() + "gray" + std::to_string(width) + ".tif";
        ASSERT_TRUE(WriteBytes(source, BuildTiff(ImageTags(width, height, 1, 8, 1), Pattern(width, height, 1))));
        // With -r equal to the height the whole picture becomes one strip, so its decoded size is
        // width x height.
        std::string path = Tiffcp(source, {"-c", "lzw", "-r", std::to_string(height)}, "one" + std::to_string(width) + ".tif");
        uint64_t size = uint64_t(width) * height;
        SCOPED_TRACE(size);
        auto pixels = ReadAll(path);
        EXPECT_EQ(pixels.has_value(), size <= 262144);
    }
    ASSERT_EQ(52429u * 5u, 262145u);
}

TEST(TiffStripReader, RefusesBadStructures)
{
    Bytes strip(16, 0x55);
    // The change is applied before BuildTiff fills in the strip tags, so it also shapes those:
    // erasing tag 257 leaves RowsPerStrip out as well, and a length of 0 makes it 0 unless tag 278
    // is given.
    auto withTags = [&](std::function<void(std::map<uint16_t, Tag>&)> change) {
        auto tags = ImageTags(4, 4, 1, 8, 1);
        change(tags);
        return BuildTiff(tags, strip);
    };
    // Tag 254 with value 1 marks the only IFD as a reduced-size image, so a search for the full
    // image has to follow the link to the next IFD.
    Bytes loop = withTags([](auto& tags) { tags[254] = Tag {4, {1}, {}}; });
    // Point the IFD's next offset back at itself: the walk for kind 0 ends.
    uint32_t ifd = loop[4] | loop[5] << 8;
    uint32_t count = loop[ifd] | loop[ifd + 1] << 8;
    // An IFD is a 2-byte count, 12 bytes an entry, then the 4-byte link. Here the IFD starts at 24
    // with 10 entries, so the link is at 24 + 2 + 120 = 146.
    uint32_t link = ifd + 2 + 12 * count;
    for (int i = 0; i < 4; ++i)
        loop[link + i] = uint8_t(ifd >> (8 * i));
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"IFD chain that loops", loop},
        {"no ImageLength", withTags([](auto& tags) { tags.erase(257); })},
        {"ImageLength 0", withTags([](auto& tags) { tags[257] = Tag {4, {0}, {}}; })},
        {"RowsPerStrip 0", withTags([](auto& tags) { tags[278] = Tag {4, {0}, {}}; })},
        {"predictor 3", withTags([](auto& tags) { tags[259] = Tag {3, {5}, {}}, tags[317] = Tag {3, {3}, {}}; })},
        {"planar 2", withTags([](auto& tags) { tags[277] = Tag {3, {3}, {}}, tags[284] = Tag {3, {2}, {}}; })},
        {"several strips without byte counts",
         withTags([](auto& tags) { tags[259] = Tag {3, {32773}, {}}, tags[278] = Tag {4, {1}, {}}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = zvtest::TestHome() + "bad.tif";
        ASSERT_TRUE(WriteBytes(path, c.file));
        if (std::string(c.name) == "several strips without byte counts") {
            // BuildTiff always adds StripByteCounts: remove it by retagging it.
            Bytes f = c.file;
            uint32_t at = f[4] | f[5] << 8;
            uint32_t n = f[at] | f[at + 1] << 8;
            // Tag 279 is the last entry of this file, so renaming it to 303 keeps the entries in
            // ascending order and leaves the missing byte counts as the only difference.
            for (uint32_t i = 0; i < n; ++i)
                if ((f[at + 2 + 12 * i] | f[at + 3 + 12 * i] << 8) == 279)
                    f[at + 2 + 12 * i] = 0x2F, f[at + 3 + 12 * i] = 0x01; // 303, an unknown tag after 279
            ASSERT_TRUE(WriteBytes(path, f));
        }
        EXPECT_FALSE(ReadAll(path));
    }
    // The same file without the loop reads.
    std::string good = zvtest::TestHome() + "good.tif";
    // The unchanged fixture must read; otherwise a reader that refused everything would pass all
    // the cases above.
    ASSERT_TRUE(WriteBytes(good, withTags([](auto&) {})));
    EXPECT_EQ(ReadAll(good), strip);
}

TEST(TiffStripWriter, WritesStripsAndCompletesTheStripTags)
{
    // The strip count is 10 rows divided by rowsPerStrip, rounded up: 4 rows a strip gives 3
    // strips, the last with 2 rows.
    struct Case {
        uint32_t rowsPerStrip;
        uint32_t rowsPerCall; // whole strips in one call, a short one only at the end
        uint32_t expectedStrips;
    } cases[] = {{4, 4, 3}, {4, 8, 3}, {2, 10, 5}, {10, 10, 1}};
    const uint32_t width = 5, height = 10;
    Bytes pixels = Pattern(width, height, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rowsPerStrip) + " rows a strip, " + std::to_string(c.rowsPerCall) + " a call");
        std::string path = zvtest::TestHome() + "written" + std::to_string(c.rowsPerStrip) + "-" +
                           std::to_string(c.rowsPerCall) + ".tif";
        GQXDiskFile file(GQPathString(path.c_str()));
        ASSERT_TRUE(file.Open(GQXFile::kCreate | GQXFile::kReadWrite));
        TiffFile tiff(file);
        uint32_t w = width, h = height, rps = c.rowsPerStrip;
        uint16_t bits = 8, photometric = 1;
        // Size and RowsPerStrip are set before the first WriteRows, since they decide where strips
        // begin and end. Compression and samples per pixel are left out; TIFF's default for both
        // is 1.
        ASSERT_TRUE(TiffSetTag(tiff, 0, 256, &w, 4, 0));
        ASSERT_TRUE(TiffSetTag(tiff, 0, 257, &h, 4, 0));
        ASSERT_TRUE(TiffSetTag(tiff, 0, 258, &bits, 2, 0));
        ASSERT_TRUE(TiffSetTag(tiff, 0, 262, &photometric, 2, 0));
        ASSERT_TRUE(TiffSetTag(tiff, 0, 278, &rps, 4, 0));
        TiffStripWriter writer;
        for (uint32_t row = 0; row < height; row += c.rowsPerCall) {
            // With 8 rows a call, the calls cover rows 0..7 and 8..9; the last is cut to what
            // remains, as rows past the end are refused.
            uint32_t n = std::min(c.rowsPerCall, height - row);
            ASSERT_EQ(writer.WriteRows(file, 0, 0, row, n, &pixels[row * width], 0), n);
        }
        // The same path but another file object, which is enough for Close to refuse it; the
        // writer stays bound to the first and can still be closed with it.
        GQXDiskFile other(GQPathString(path.c_str()));
        EXPECT_FALSE(writer.Close(other)); // not the bound file: nothing written
        // The writer is closed before the file because it completes the strip tags through it, and
        // the file before the tools below open it by path.
        ASSERT_TRUE(writer.Close(file));
        ASSERT_TRUE(file.Close());

        auto dump = zvtest::RunProgram("/usr/bin/tiffdump", {path});
        ASSERT_EQ(dump.exitCode, 0);
        // Checks the type and number of the offsets, not their values; those are proved by
        // tiffinfo -D, which reads the image data, and by reading the pixels back.
        std::string offsets = "StripOffsets (273) LONG (4) " + std::to_string(c.expectedStrips) + "<";
        EXPECT_NE(dump.output.find(offsets), std::string::npos) << dump.output;
        auto info = zvtest::RunProgram("/usr/bin/tiffinfo", {"-D", path});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_EQ(ReadAll(path), pixels);
    }
}

TEST(TiffStripWriter, RefusesRowsOffTheStripsAndOtherPlanes)
{
    std::string path = zvtest::TestHome() + "refuse.tif";
    GQXDiskFile file(GQPathString(path.c_str()));
    ASSERT_TRUE(file.Open(GQXFile::kCreate | GQXFile::kReadWrite));
    TiffFile tiff(file);
    uint32_t w = 4, h = 8, rps = 4;
    ASSERT_TRUE(TiffSetTag(tiff, 0, 256, &w, 4, 0));
    ASSERT_TRUE(TiffSetTag(tiff, 0, 257, &h, 4, 0));
    ASSERT_TRUE(TiffSetTag(tiff, 0, 278, &rps, 4, 0));
    Bytes rows(64, 1);
    TiffStripWriter writer;
    // Differs from the accepted call further down only in the third argument, so that alone causes
    // the refusal.
    EXPECT_EQ(writer.WriteRows(file, 0, 1, 0, 4, rows.data(), 0), 0u);
    EXPECT_EQ(writer.WriteRows(file, 0, 0, 2, 2, rows.data(), 0), 0u); // not on a strip boundary
    EXPECT_EQ(writer.WriteRows(file, 0, 0, 0, 5, rows.data(), 0), 0u); // a short strip before the end
    EXPECT_EQ(writer.WriteRows(file, 0, 0, 4, 5, rows.data(), 0), 0u); // past the end
    // The refusals before this leave the writer usable. Close then succeeds although only the
    // first of the two strips was written.
    EXPECT_EQ(writer.WriteRows(file, 0, 0, 0, 4, rows.data(), 0), 4u);
    EXPECT_TRUE(writer.Close(file));
}
