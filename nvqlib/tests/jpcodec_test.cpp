#include "jpcodec.h"

#include "codeclock.h"
#include "codectesting.h"
#include "libjpeg.h"
#include "markerscheme.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace codectest;

namespace {

// Compares against the code byte as it stands in the stream, so the answer has its usual JPEG
// meaning for scheme 0 streams; the scheme 2 check further down searches the raw bytes instead.
bool HasMarker(const std::string& stream, std::uint8_t code)
{
    for (const Segment& s : SegmentsOf(stream))
        if (s.code == code)
            return true;
    return false;
}

} // namespace

TEST(Codec, RoundTripsEverySchemeAndCoding)
{
    const Picture picture = PhotoLike(67, 45);
    // Nine combinations in all. Only scheme 4 is written and read with the stream header, because
    // its marker codes depend on a key that the header carries.
    for (int scheme : {0, 2, 4}) {
        for (int entropy : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << "scheme " << scheme << " entropy " << entropy);
            int q[3] = {90, 90, 90};
            bool header = scheme == 4;
            std::string stream = Encode(picture, EncodeParams(q, scheme, 0, entropy, header));
            ASSERT_FALSE(stream.empty());
            int result = 0;
            Picture decoded = Decode(stream, header, scheme, 0, &result);
            EXPECT_EQ(result, 1);
            ASSERT_EQ(decoded.width, 67);
            ASSERT_EQ(decoded.height, 45);
            EXPECT_GT(Psnr(picture, decoded), 30.0);
        }
    }
}

// The codec buffers many KB of a stream, but a caller's channel is still
// asked for and handed whole pieces of 4096 bytes (the last write of a stream
// may be shorter), and a channel that gives less than it was asked for
// (all it has for now) is read on as before.
TEST(Codec, ChannelsMoveTheStreamInPiecesOfFourKilobytes)
{
    Picture picture = PhotoLike(1000, 800);
    int q[3] = {95, 95, 95};
    for (int scheme : {0, 2}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        PictureSource source(picture);
        JpEncodeParams params = EncodeParams(q, scheme);
        StringIo out;
        ASSERT_EQ(EncodeWith(source, params, out, false), 1);
        // More than 196608 bytes, so at least 48 full pieces have to pass through the channel
        // before the last one.
        ASSERT_GT(out.data.size(), 3 * 64 * 1024u); // several of the codec's buffers
        ASSERT_FALSE(out.writes.empty());
        // Every write but the last must be exactly 4096 bytes. The range stops one short of the
        // end, which needs at least one write, hence the assertion before it.
        EXPECT_EQ(std::count(out.writes.begin(), out.writes.end() - 1, 4096u), long(out.writes.size() - 1));
        EXPECT_TRUE(out.writes.back() > 0 && out.writes.back() <= 4096);

        Picture whole;
        // The unlimited channel comes first because its picture becomes the reference for the two
        // that give short reads, down to a single byte at a time.
        for (std::size_t piece : {std::size_t(SIZE_MAX), std::size_t(1000), std::size_t(1)}) {
            SCOPED_TRACE("reads give at most " + std::to_string(piece));
            StringIo in(out.data);
            in.readPiece = piece;
            PictureSink sink;
            JpDecodeParams dp{nullptr, 0, 0, scheme};
            ASSERT_EQ(JP_DeCompressExt(&sink.sink, &in.io, &dp, nullptr, nullptr), 1);
            // (The check that a stream holds enough bytes for its picture may ask for fewer.)
            EXPECT_EQ(*std::max_element(in.readsAsked.begin(), in.readsAsked.end()), 4096u);
            // Exact requests are demanded only when each read is answered in full; for the short
            // reads just the largest request is checked.
            if (piece == SIZE_MAX) {
                EXPECT_EQ(std::count(in.readsAsked.begin(), in.readsAsked.end(), 4096u), long(in.readsAsked.size()));
            }
            // Filled on the first pass only. Later passes compare with it, so a byte lost or
            // repeated at a short read would show up as a different picture.
            if (whole.bytes.empty())
                whole = sink.picture;
            EXPECT_EQ(sink.picture.bytes, whole.bytes);
        }
        EXPECT_GT(Psnr(picture, whole), 30.0);
    }
}

TEST(Codec, SchemeStreamsDifferOnlyInMarkerCodes)
{
    const Picture picture = PhotoLike(40, 24);
    int q[3] = {80, 80, 80};
    std::string standard = Encode(picture, EncodeParams(q, 0));
    std::string two = Encode(picture, EncodeParams(q, 2));
    ASSERT_EQ(standard.size(), two.size());
    // The length is given explicitly because the text holds zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(standard.substr(0, 11), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11));
    // Segment offsets of the standard stream are valid in the other one because the sizes are
    // equal and only codes differ. An offset points at the 0xFF, so the code is one byte further
    // on.
    for (const Segment& s : SegmentsOf(standard))
        two[s.offset + 1] = char(s.code); // put the standard codes back
    // The identifier starts at byte 6, after two bytes each for SOI, the APP0 marker and the
    // segment length.
    std::memcpy(two.data() + 6, "JFIF", 4);
    EXPECT_EQ(two, standard);
    // A scheme-2 stream is not a JPEG file to a standard reader, and the other way round.
    int result = 1;
    // By now this string equals the standard stream, so giving it back scheme 2's SOI alone is
    // enough to make the scheme 0 decoder refuse it.
    Decode(two.replace(0, 2, "\xFF\x49"), false, 0, 0, &result);
    EXPECT_EQ(result, 0);
    Decode(standard, false, 2, 0, &result);
    EXPECT_EQ(result, 0);
}

TEST(Codec, SchemeZeroStreamDecodesInDjpeg)
{
    // Neither 33 nor 21 is a multiple of 8, so the comparison also covers the padded blocks at the
    // right and bottom edges.
    const Picture picture = PhotoLike(33, 21);
    int q[3] = {85, 85, 85};
    std::string stream = Encode(picture, EncodeParams(q, 0));
    std::string path = zvtest::TestHome() + "plain.jpg";
    ASSERT_TRUE(zvtest::WriteFile(path, stream));
    std::string ppm = zvtest::TestHome() + "plain.ppm";
    ASSERT_EQ(std::system(("djpeg -pnm -outfile '" + ppm + "' '" + path + "'").c_str()), 0);
    std::string pnm = zvtest::ReadFile(ppm);
    // The binary PPM header that djpeg writes; pixels follow it directly, so row y begins 99 * y
    // bytes after it.
    const std::string head = "P6\n33 21\n255\n";
    ASSERT_EQ(pnm.substr(0, head.size()), head);
    // Equality is exact, not approximate: the codec's decoder must give the very bytes djpeg gives
    // from the same stream.
    Picture ours = Decode(stream, false, 0);
    for (int y = 0; y < 21; ++y)
        ASSERT_EQ(std::memcmp(ours.Row(y), pnm.data() + head.size() + y * 33 * 3, 33 * 3), 0) << "row " << y;
}

TEST(Codec, ProgressReportsEveryRowAndEndsAtOneHundred)
{
    Picture picture = PhotoLike(8, 4);
    int q[3] = {75, 75, 75};
    JpEncodeParams params = EncodeParams(q, 2);
    Progress progress;
    // The user pointer in the parameters is what the progress callback gets back, which is how the
    // reports reach this object.
    params.user = &progress;
    PictureSource source(picture);
    JpImageDesc desc = DescOf(picture);
    StringIo out;
    ASSERT_EQ(JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, Progress::Proc), 1);
    EXPECT_EQ(progress.reports, (std::vector<std::uint32_t>{25, 50, 75, 100}));

    // Three rows do not divide 100 evenly: 100 / 3, 200 / 3 and 300 / 3 give 33, 66 and 100, so
    // fractions are cut off and the last report is still 100.
    Picture three = PhotoLike(8, 3);
    std::string stream = Encode(three, EncodeParams(q, 2));
    StringIo in(stream);
    PictureSink sink;
    Progress decoding;
    JpDecodeParams dp{&decoding, 0, 0, 2};
    ASSERT_EQ(JP_DeCompressExt(&sink.sink, &in.io, &dp, nullptr, Progress::Proc), 1);
    EXPECT_EQ(decoding.reports, (std::vector<std::uint32_t>{33, 66, 100}));
    // The sink's contract as seen from outside: a start call before anything else, each row asked
    // for once in ascending order, and an end call last.
    EXPECT_EQ(sink.ops.front(), kJpRowStart);
    EXPECT_EQ(sink.ops.back(), kJpRowEnd);
    EXPECT_EQ(sink.rowsAsked, (std::vector<int>{0, 1, 2}));
}

TEST(Codec, TruncatedAndDamagedInput)
{
    const Picture picture = PhotoLike(64, 64);
    int q[3] = {90, 90, 90};
    std::string stream = Encode(picture, EncodeParams(q, 2));
    int result = 0;
    // Cut inside the entropy-coded data: a full-size picture and success.
    Picture part = Decode(stream.substr(0, stream.size() * 2 / 3), false, 2, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(part.width, 64);
    EXPECT_EQ(part.height, 64);
    // Unlike the cut above, these inputs never get as far as usable picture data, or cannot be
    // read under the scheme given, and must fail.
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"headers only", stream.substr(0, 200)},
        {"not a stream", std::string(500, 'x')},
        {"scheme 4 without its header read", Encode(picture, EncodeParams(q, 4, 2, 2, true))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the name picks the scheme: only the last case begins with 's' and is
        // decoded as scheme 4. A new case whose name begins with that letter would be too.
        Decode(c.input, false, c.name[0] == 's' ? 4 : 2, 0, &result);
        EXPECT_EQ(result, 0);
    }
}

// A few kilobytes whose frame announces a giant picture: the decoder refuses
// it before its sink is asked to hold the picture, and the lossless transform
// before it makes a coefficient block or writes a byte.
TEST(Codec, AStreamFarTooShortForThePictureItAnnouncesIsRefused)
{
    int q[3] = {75, 75, 75};
    const std::string stream = Encode(PhotoLike(256, 256), EncodeParams(q, 0));
    const std::size_t frame = stream.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    struct Case {
        int width, height;
        bool refused;
    } cases[] = {{30000, 30000, true}, {65500, 20000, true}, {256, 256, false}, {1024, 768, false}};
    // The data really belongs to a 256 x 256 picture. 1024 x 768 announces 12 times as many pixels
    // and is still accepted, while 30000 x 30000 announces more than 13000 times as many and is
    // refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string announcing = stream;
        // In a frame segment the 0xFF, the code, two length bytes and one precision byte come
        // first, so height is at offset 5 and width at 7, high byte first. 768 is written as 03
        // 00.
        announcing[frame + 5] = char(c.height >> 8), announcing[frame + 6] = char(c.height);
        announcing[frame + 7] = char(c.width >> 8), announcing[frame + 8] = char(c.width);

        StringIo in(announcing);
        PictureSink sink;
        JpDecodeParams params {nullptr, 0, 0, 0};
        EXPECT_EQ(JP_DeCompressExt(&sink.sink, &in.io, &params, nullptr, nullptr), c.refused ? 0 : 1);
        // No start call at all on refusal, which shows that the size was judged before the sink
        // heard of the picture.
        EXPECT_EQ(std::count(sink.ops.begin(), sink.ops.end(), int(kJpRowStart)), c.refused ? 0 : 1);

        StringIo source(announcing), out;
        EXPECT_EQ(JP_TransformImageExt(&source.io, &out.io, &params, 3, nullptr, 0, 0), c.refused ? 0 : 1);
        EXPECT_EQ(out.data.empty(), c.refused);
    }
}

// A stream whose data ends before its picture does decodes as the library
// would decode every row of it (what arrived, then mid-grey), but stops
// decoding soon after the end.
TEST(Codec, AStreamThatEndsEarlyStopsDecodingAtItsEnd)
{
    const int width = 64, height = 512;
    int q[3] = {90, 90, 90};
    const std::string whole = Encode(PhotoLike(width, height), EncodeParams(q, 0));
    // A stream of 128 rows whose frame header announces 512.
    std::string announcing = Encode(PhotoLike(width, 128), EncodeParams(q, 0));
    const std::size_t frame = announcing.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // 512 is 0x0200, so the height bytes become 02 00 where 128 had 00 80.
    announcing[frame + 5] = char(height >> 8);
    announcing[frame + 6] = char(height & 0xFF);
    // Two ways to run out of data: the first stream breaks off without an end marker, the second
    // ends properly but after a quarter of the announced rows.
    const struct {
        const char* name;
        std::string stream;
    } cases[] = {{"cut short", whole.substr(0, whole.size() / 4)}, {"announcing more rows than it holds", announcing}};
    for (const auto& c : cases) {
        const std::string path = zvtest::TestHome() + "short.jpg", ppm = zvtest::TestHome() + "short.ppm";
        ASSERT_TRUE(zvtest::WriteFile(path, c.stream));
        // djpeg warns of the missing data (exit code 2) and decodes every row.
        std::system(("djpeg -pnm -outfile '" + ppm + "' '" + path + "' 2>/dev/null").c_str());
        const std::string pnm = zvtest::ReadFile(ppm);
        const std::string head = "P6\n64 512\n255\n";
        ASSERT_EQ(pnm.substr(0, head.size()), head);
        for (int sharpen : {0, 10}) {
            SCOPED_TRACE(std::string(c.name) + ", sharpening " + std::to_string(sharpen));
            StringIo in(c.stream);
            PictureSink sink;
            int decoded = 0; // the abort check runs once per decoded row
            JpDecodeParams dp{&decoded, sharpen, 0, 0};
            // Returning 0 lets the decode go on. The lambda captures nothing, so it converts to
            // the plain function pointer the codec takes, and the counter travels through the user
            // pointer.
            auto count = [](void* user) {
                ++*static_cast<int*>(user);
                return 0;
            };
            ASSERT_EQ(JP_DeCompressExt(&sink.sink, &in.io, &dp, count, nullptr), 1);
            ASSERT_EQ(sink.picture.height, height);
            // Both streams hold data for roughly a quarter of the rows, so decoding must end well
            // before row 256 even though all 512 rows are delivered.
            EXPECT_LT(decoded, height / 2);
            // Rows that were never decoded must be filled with 128 in all 192 bytes.
            for (int y = decoded; y < height; ++y)
                ASSERT_EQ(std::count(sink.picture.Row(y), sink.picture.Row(y) + width * 3, 128), width * 3)
                    << "row " << y;
            // djpeg does not sharpen, so its output is a reference only for the unsharpened pass.
            if (sharpen != 0)
                continue;
            // All 512 rows are compared, the filled ones included, so the shortcut must be
            // invisible in the picture.
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(std::memcmp(sink.picture.Row(y), pnm.data() + head.size() + y * width * 3, width * 3), 0)
                    << "row " << y;
        }
    }
}

// An arithmetic-coded stream leaves out the zero bytes that would end it:
// its last rows are decoded from the zeros the decoder supplies, not filled.
TEST(Codec, AnArithmeticStreamEndingInImpliedZerosDecodesToItsLastRow)
{
    int q[3] = {90, 90, 90};
    // A flat area costs an arithmetic coder almost nothing, so with detail only in the top 64 rows
    // the written data ends long before the last row.
    Picture picture = Flat(64, 512, 10, 200, 30);
    const Picture top = PhotoLike(64, 64);
    for (int y = 0; y < 64; ++y)
        std::memcpy(picture.Row(y), top.Row(y), 64 * 3);
    Picture decoded = Decode(Encode(picture, EncodeParams(q, 0, 0, 2)), false, 0);
    ASSERT_EQ(decoded.height, 512);
    // Byte 1 is green, set to 200 in the flat part. A row filled with mid-grey would read 128, far
    // outside the tolerance of 3.
    for (int y = 96; y < 512; ++y) // clear of the blocks that hold the edge
        ASSERT_NEAR(decoded.Row(y)[1], 200, 3) << "row " << y;
}

TEST(Codec, QualityTablesAndSampling)
{
    const Picture picture = PhotoLike(32, 16);
    int full[3] = {100, 100, 100};
    StreamFacts facts = ReadFacts(Encode(picture, EncodeParams(full, 0)));
    // At quality 100 every quantisation step is 1, the smallest there is.
    EXPECT_EQ(facts.luminance, std::vector<int>(64, 1));
    EXPECT_EQ(facts.h0, 1);
    EXPECT_EQ(facts.v0, 1);

    int mixed[3] = {97, 99, 99};
    facts = ReadFacts(Encode(picture, EncodeParams(mixed, 0)));
    EXPECT_EQ(facts.h0, 2);
    EXPECT_EQ(facts.v0, 2);

    // Table set 1 at quality 75: 16-bit tables, an extended (SOF1) Huffman frame.
    int q75[3] = {75, 75, 75};
    std::string extended = Encode(picture, EncodeParams(q75, 0, 1, 0));
    facts = ReadFacts(extended);
    // Quality 75 scales the base table by 50 percent with rounding: (29 * 50 + 50) / 100 is 15.
    // The last step, (1040 * 50 + 50) / 100, is 520, which does not fit in 8 bits and so cannot
    // stand in a baseline frame.
    EXPECT_EQ(facts.luminance[0], (29 * 50 + 50) / 100);
    EXPECT_EQ(facts.luminance[63], (1040 * 50 + 50) / 100);
    EXPECT_TRUE(HasMarker(extended, 0xC1));
    EXPECT_FALSE(HasMarker(extended, 0xC0));
    std::string schemeTwo = Encode(picture, EncodeParams(q75, 2, 1, 0));
    EXPECT_NE(schemeTwo.find("\xFF\x46"), std::string::npos); // scheme 2's SOF1 code
    int result = 0;
    Decode(schemeTwo, false, 2, 0, &result);
    EXPECT_EQ(result, 1);
}

TEST(Codec, RefusesBadArgumentsBeforeWritingAnything)
{
    Picture picture = PhotoLike(8, 8);
    // Each case departs in a single value from quality 75, table set 0, scheme 2 and 3 bytes per
    // pixel.
    struct Case {
        const char* name;
        int q[3];
        int tableSet, scheme, pixelSize;
    } cases[] = {
        {"quality 0", {0, 75, 75}, 0, 2, 3},   {"quality 101", {75, 75, 101}, 0, 2, 3},
        {"table set 3", {75, 75, 75}, 3, 2, 3}, {"scheme 1", {75, 75, 75}, 0, 1, 3},
        {"32-bit pixels", {75, 75, 75}, 0, 2, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureSource source(picture);
        JpImageDesc desc = DescOf(picture);
        desc.pixelSize = c.pixelSize;
        // The stream header is asked for, so an empty output also shows that the arguments are
        // checked before that header goes out.
        JpEncodeParams params = EncodeParams(c.q, c.scheme, c.tableSet, 0, true);
        StringIo out;
        EXPECT_EQ(JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, nullptr), 0);
        EXPECT_TRUE(out.data.empty());
        // The picture source must not have been called either, not even to start.
        EXPECT_TRUE(source.ops.empty());
    }
}

TEST(Codec, StreamHeaderOfStorageMethodFour)
{
    const Picture picture = PhotoLike(24, 24);
    int q[3] = {95, 95, 95}; // method 4 at quality 75: 75 / 5 + 80
    std::string stream = Encode(picture, EncodeParams(q, 4, 2, 2, true));
    ASSERT_GT(stream.size(), 16u);
    EXPECT_EQ(stream.substr(0, 4), "JPRS");
    // Only 11 of these 12 bytes are compared, because the last one, byte 15 of the stream, is the
    // key and changes from one encode to the next.
    EXPECT_EQ(stream.substr(4, 12).substr(0, 11), std::string("\x5F\x5F\x5F\x02\0\0\0\0\x04\x02\0", 11));
    int key = std::uint8_t(stream[15]);
    // The JPEG data starts at byte 16 with 0xFF. The code after it is the standard one combined
    // with the key by exclusive or; the 0xFF itself is left alone.
    EXPECT_EQ(std::uint8_t(stream[17]), 0xD8 ^ key); // SOI code
    // The APP0 identifier is at 16 + 6, the stream header's length plus its usual place in the
    // JPEG data.
    EXPECT_EQ(stream.substr(22, 5), std::string("NVQ4\0", 5));
    // The tag is not compared.
    std::string retagged = stream;
    retagged.replace(0, 4, "XXXX");
    int result = 0;
    // Scheme 0 is passed on purpose: with the header read, the scheme and key come from the stream
    // and the argument does not decide.
    Picture decoded = Decode(retagged, true, 0, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_GT(Psnr(picture, decoded), 30.0);
}

TEST(Codec, SuccessiveSchemeFourEncodesUseSuccessiveKeys)
{
    const Picture picture = PhotoLike(16, 16);
    int q[3] = {95, 95, 95};
    std::string first = Encode(picture, EncodeParams(q, 4, 2, 2, true));
    std::string second = Encode(picture, EncodeParams(q, 4, 2, 2, true));
    int k1 = std::uint8_t(first[15]), k2 = std::uint8_t(second[15]);
    bool successive = false;
    // Where the encoder stands in the table depends on earlier encodes, so every position is
    // tried; the index wraps, which makes entry 0 the successor of entry 255.
    for (int i = 0; i < 256; ++i)
        successive |= nvq::kSchemeKeyTable[i] == k1 && nvq::kSchemeKeyTable[(i + 1) % 256] == k2;
    EXPECT_TRUE(successive);
    // Byte 17 is 0xD8 combined with the key, so it differs exactly when the keys do.
    if (k1 != k2) {
        EXPECT_NE(first[17], second[17]);
    }
    for (const std::string& s : {first, second}) {
        int result = 0;
        Decode(s, true, 0, 0, &result);
        EXPECT_EQ(result, 1);
    }
}

TEST(Codec, SchemeTwoDecodesWithoutHuffmanTables)
{
    const Picture picture = PhotoLike(40, 40);
    int q[3] = {80, 80, 80};
    std::string standard = Encode(picture, EncodeParams(q, 0));
    std::string two = Encode(picture, EncodeParams(q, 2));
    Picture expected = Decode(two, false, 2);
    std::vector<Segment> segments = SegmentsOf(standard);
    // Erasing from the back keeps the offsets of the segments still to be visited valid. They come
    // from the standard stream but fit this one, since the two differ only in marker codes.
    std::reverse(segments.begin(), segments.end());
    for (const Segment& s : segments)
        if (s.code == 0xC4)
            two.erase(s.offset, s.size);
    int result = 0;
    Picture decoded = Decode(two, false, 2, 0, &result);
    EXPECT_EQ(result, 1);
    // Identical pixels show that the tables the decoder falls back on are the ones the encoder
    // coded with.
    EXPECT_EQ(decoded.bytes, expected.bytes);
}

TEST(Codec, SinkAndAbortStopTheDecode)
{
    const Picture picture = PhotoLike(16, 16);
    int q[3] = {80, 80, 80};
    std::string stream = Encode(picture, EncodeParams(q, 2));
    {
        StringIo in(stream);
        PictureSink sink;
        sink.refuseStart = true; // a sink that cannot hold the announced picture
        JpDecodeParams dp{nullptr, 0, 0, 2};
        EXPECT_EQ(JP_DeCompressExt2(&sink.sink, &in.io, &dp, nullptr, nullptr), 0);
        EXPECT_TRUE(sink.rowsAsked.empty());
    }
    // A refusal partway must stop the decode with and without sharpening.
    for (int sharpen : {0, 10}) {
        StringIo in(stream);
        PictureSink sink;
        sink.refuseRowsAfter = 5;
        JpDecodeParams dp{nullptr, sharpen, 0, 2};
        EXPECT_EQ(JP_DeCompressExt(&sink.sink, &in.io, &dp, nullptr, nullptr), 0);
        // The sink gets its end call even when the decode fails, so it can rely on it to finish
        // up.
        EXPECT_EQ(sink.ops.back(), kJpRowEnd);
    }
    StringIo in(stream);
    PictureSink sink;
    JpDecodeParams dp{nullptr, 0, 0, 2};
    // A non-zero answer from the abort check ends the decode. One row has already been asked for
    // by then, hence the count of 1.
    EXPECT_EQ(JP_DeCompressExt2(&sink.sink, &in.io, &dp, [](void*) { return 1; }, nullptr), 0);
    EXPECT_EQ(sink.rowsAsked.size(), 1u);
}

TEST(Codec, EncoderFailuresReturnZero)
{
    Picture picture = PhotoLike(64, 64);
    int q[3] = {90, 90, 90};
    JpImageDesc desc = DescOf(picture);
    {
        PictureSource source(picture);
        // When the source refuses to start, nothing may have been written yet; the later failures
        // can leave output behind.
        source.refuseOp = kJpRowStart;
        JpEncodeParams params = EncodeParams(q, 2);
        StringIo out;
        EXPECT_EQ(JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, nullptr), 0);
        EXPECT_TRUE(out.data.empty());
    }
    {
        PictureSource source(picture);
        source.refuseRowsAfter = 10; // missing rows: too little data
        JpEncodeParams params = EncodeParams(q, 2);
        StringIo out;
        EXPECT_EQ(JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, nullptr), 0);
    }
    {
        PictureSource source(picture);
        JpEncodeParams params = EncodeParams(q, 4, 2, 2, true);
        StringIo out;
        out.failWritesAfter = 100; // a short write
        EXPECT_EQ(JP_CompressExt2(&source.src, &desc, &params, &out.io, nullptr, nullptr), 0);
        EXPECT_EQ(out.data.substr(0, 4), "JPRS"); // what was written stays
    }
}

TEST(Codec, TwoThreadsEncodeAsOneAfterTheOther)
{
    const Picture a = PhotoLike(200, 150, 1), b = PhotoLike(150, 200, 2);
    int q[3] = {75, 75, 75};
    // The lock is held for the whole encode and released only after the result has been built.
    // Scheme 2 is used because scheme 4 streams change with their key and could not be compared
    // byte for byte.
    auto encodeLocked = [&](const Picture& p) {
        std::lock_guard<std::mutex> lock(nvq::CodecLock());
        return Encode(p, EncodeParams(q, 2));
    };
    std::string sa = encodeLocked(a), sb = encodeLocked(b);
    // Thread timing varies, so the pair is run three times. Each thread writes its own string,
    // which is read only after both joins.
    for (int round = 0; round < 3; ++round) {
        std::string ta, tb;
        std::thread t1([&] { ta = encodeLocked(a); });
        std::thread t2([&] { tb = encodeLocked(b); });
        t1.join();
        t2.join();
        EXPECT_EQ(ta, sa);
        EXPECT_EQ(tb, sb);
    }
}
