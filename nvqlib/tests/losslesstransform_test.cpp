/*
 * Turns, mirrors and crops compressed streams without re-encoding their pixels, and converts
 * streams to and from standard JPEG. Most tests encode a synthetic picture, pass the stream
 * through the operation and decode the result; jpegtran and djpeg supply independent references by
 * way of files in the test home. Expected and actual pictures from a transform go through the same
 * decoder, so equal coefficients must give equal bytes and no tolerance is needed. Other tests
 * check that damaged input, oversized pictures and failed allocations are answered with 0.
 */
#include "jpcodec.h"

#include "codectesting.h"

#include "platform/system/memory.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace codectest;

namespace {

// Gives an empty string when the transform fails, whatever was written by then, so a caller that
// expects failure should look at the result instead. The crop rectangle is optional and passed on
// as it is.
std::string Transform(const std::string& stream, int type, bool header, int scheme, JpCropRect* crop = nullptr,
                      int* result = nullptr)
{
    StringIo in(stream), out;
    JpDecodeParams params{nullptr, 0, header, scheme};
    int r = JP_TransformImageExt(&in.io, &out.io, &params, type, crop, 0, 0);
    if (result)
        *result = r;
    return r ? out.data : std::string();
}

// The pixels jpegtran gives for a standard stream.
Picture Jpegtran(const std::string& stream, const std::string& arguments)
{
    // The file names are fixed, so each call overwrites the files of the one before.
    std::string in = zvtest::TestHome() + "in.jpg", out = zvtest::TestHome() + "out.jpg";
    zvtest::WriteFile(in, stream);
    std::string command = "jpegtran " + arguments + " -outfile '" + out + "' '" + in + "'";
    // A failed run gives an empty picture of width 0, which the caller can tell from a real one.
    if (std::system(command.c_str()) != 0)
        return {};
    return Decode(zvtest::ReadFile(out), false, 0);
}

// Indexed by transform type, so the order matters: 1 and 2 are the flips, 3 to 5 the rotations.
// Entry 0 keeps the indices in step.
const char* kJpegtranArgs[] = {"", "-flip horizontal", "-flip vertical", "-rotate 90", "-rotate 180", "-rotate 270"};

} // namespace

TEST(LosslessTransform, SameCoefficientsAsJpegtran)
{
    int q[3] = {85, 85, 85};
    // With units of 16 x 16 pixels, 64 x 48 divides evenly, 100 x 80 leaves a partial column of 4
    // pixels, and 37 x 29 is partial in both directions.
    for (auto [w, h] : {std::pair{64, 48}, std::pair{100, 80}, std::pair{37, 29}}) {
        std::string standard = Encode(PhotoLike(w, h), EncodeParams(q, 0));
        std::string two = Encode(PhotoLike(w, h), EncodeParams(q, 2));
        for (int type = 1; type <= 5; ++type) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " type " << type);
            // Partial units at an edge cannot be moved to the opposite side without loss, so
            // jpegtran is told to drop them, as the codec does.
            Picture expected = Jpegtran(standard, std::string("-trim ") + kJpegtranArgs[type]);
            ASSERT_GT(expected.width, 0);
            Picture ours = Decode(Transform(standard, type, false, 0), false, 0);
            EXPECT_EQ(ours.width, expected.width);
            EXPECT_EQ(ours.height, expected.height);
            EXPECT_EQ(ours.bytes, expected.bytes);
            // The same through scheme 2: the markers are translated on both sides.
            Picture schemeTwo = Decode(Transform(two, type, false, 2), false, 2);
            EXPECT_EQ(schemeTwo.bytes, expected.bytes);
        }
    }
}

TEST(LosslessTransform, TrimmingSizes)
{
    int q[3] = {85, 85, 85};
    std::string stream = Encode(PhotoLike(100, 80), EncodeParams(q, 2));
    struct Case {
        int type, width, height;
    } cases[] = {{1, 96, 80}, {2, 100, 80}, {3, 80, 100}, {4, 96, 80}, {5, 80, 96}, {0, 100, 80}, {9, 100, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Picture turned = Decode(Transform(stream, c.type, false, 2), false, 2);
        EXPECT_EQ(turned.width, c.width);
        EXPECT_EQ(turned.height, c.height);
    }
    // Narrower than one iMCU: nothing to move, the picture stays as it was.
    std::string narrow = Encode(PhotoLike(12, 40), EncodeParams(q, 2));
    Picture flipped = Decode(Transform(narrow, 1, false, 2), false, 2);
    EXPECT_EQ(flipped.width, 12);
    EXPECT_EQ(flipped.bytes, Decode(narrow, false, 2).bytes);
}

TEST(LosslessTransform, Crop)
{
    int q[3] = {85, 85, 85};
    std::string standard = Encode(PhotoLike(64, 64), EncodeParams(q, 0));
    // The rectangle grows outwards to whole units of 16: it starts at 10, which goes down to 0,
    // and ends at 30, which goes up to 32, so 20 x 20 becomes 32 x 32.
    JpCropRect crop{10, 10, 20, 20, 0};
    int result = 0;
    Picture cropped = Decode(Transform(standard, 6, false, 0, &crop, &result), false, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cropped.width, 32);
    EXPECT_EQ(cropped.height, 32);
    EXPECT_EQ(cropped.bytes, Jpegtran(standard, "-crop 32x32+0+0").bytes);
    // One rectangle starts at 64, the first position beyond the picture, and the other has a side
    // of 0. Neither holds a pixel, and both are refused.
    JpCropRect outside{64, 0, 8, 8, 0}, flat{0, 0, 16, 0, 0};
    Transform(standard, 6, false, 0, &outside, &result);
    EXPECT_EQ(result, 0);
    Transform(standard, 6, false, 0, &flat, &result);
    EXPECT_EQ(result, 0);
    // Type 6 needs a rectangle; without one it fails instead of copying the picture.
    Transform(standard, 6, false, 0, nullptr, &result);
    EXPECT_EQ(result, 0);
    // Only luminance.
    JpCropRect gray{0, 0, 64, 64, 1};
    // The last field of the rectangle takes effect with type 0 too, so colour can be dropped
    // without cropping.
    Picture luminance = Decode(Transform(standard, 0, false, 0, &gray, &result), false, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(luminance.components, 1);
}

TEST(LosslessTransform, ArithmeticInputComesOutHuffmanSequential)
{
    int q[3] = {95, 95, 95};
    std::string four = Encode(PhotoLike(48, 48), EncodeParams(q, 4, 2, 2, true));
    int result = 0;
    // Scheme 0 is passed, but the header is read, and it says which scheme and key apply.
    std::string turned = Transform(four, 4, true, 0, nullptr, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(turned.substr(0, 16), four.substr(0, 16)); // the stream header is copied, key and all
    // Back to standard codes to read its facts.
    Picture decoded = Decode(turned, true, 0, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(decoded.width, 48);
    // The same picture and settings under scheme 0, whose standard marker codes let the facts be
    // read directly.
    std::string standard = Encode(PhotoLike(48, 48), EncodeParams(q, 0, 2, 2));
    StreamFacts before = ReadFacts(standard);
    StreamFacts after = ReadFacts(Transform(standard, 4, false, 0));
    EXPECT_TRUE(before.arithmetic);
    EXPECT_FALSE(after.arithmetic);
    EXPECT_FALSE(after.progressive);
    // The quantisation table comes through unchanged: only the entropy coding is redone, so no
    // further loss is added.
    EXPECT_EQ(after.luminance, before.luminance);
}

TEST(LosslessTransform, DamagedInputFails)
{
    int result = 1;
    Transform(std::string(300, 'z'), 3, false, 2, nullptr, &result);
    EXPECT_EQ(result, 0);
    int q[3] = {85, 85, 85};
    std::string stream = Encode(PhotoLike(32, 32), EncodeParams(q, 2));
    // Read as scheme 0, the start code of a scheme 2 stream is not SOI, so the input is refused at
    // its first marker.
    Transform(stream, 3, false, 0, nullptr, &result); // the wrong scheme
    EXPECT_EQ(result, 0);
}

TEST(JpegConversion, NvqStreamBecomesAStandardJpegWithRightColours)
{
    // Stream rows are a bitmap's rows (bottom row first), bytes blue, green, red.
    Picture dib = MakePicture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* px = dib.Row(y) + 3 * x;
            // Rows are stored bottom first, so the low row numbers are the lower half of the
            // displayed picture.
            bool bottom = y < 16; // the bottom half as displayed is blue, the top half red
            px[0] = bottom ? 230 : 10;
            px[1] = 10;
            px[2] = bottom ? 10 : 230;
        }
    int q[3] = {90, 90, 90};
    // The leading text makes the converter look for the start of the stream instead of expecting
    // it at byte 0.
    std::string stream = "foreign bytes" + Encode(dib, EncodeParams(q, 2));
    StringIo in(stream), out;
    ASSERT_EQ(JP_ConvertNVQFormatToJPG(&out.io, &in.io, 2, 0, 0), 1);
    std::string path = zvtest::TestHome() + "converted.jpg", ppm = zvtest::TestHome() + "converted.ppm";
    zvtest::WriteFile(path, out.data);
    ASSERT_EQ(std::system(("djpeg -pnm -outfile '" + ppm + "' '" + path + "'").c_str()), 0);
    std::string pnm = zvtest::ReadFile(ppm);
    const std::string head = "P6\n32 32\n255\n";
    ASSERT_EQ(pnm.substr(0, head.size()), head);
    // Three bytes per pixel in red, green, blue order. The cast matters where char is signed: a
    // value such as 230 would otherwise compare as negative.
    auto pixel = [&](int row, int col, int c) { return std::uint8_t(pnm[head.size() + (row * 32 + col) * 3 + c]); };
    // Rows 2 and 29 lie well away from the colour change at row 16, and the limits leave room for
    // coding loss.
    EXPECT_GT(pixel(2, 5, 0), 200); // top: red
    EXPECT_LT(pixel(2, 5, 2), 50);
    EXPECT_GT(pixel(29, 5, 2), 200); // bottom: blue
    EXPECT_LT(pixel(29, 5, 0), 50);

    // With no stream start anywhere in the input, the conversion fails.
    StringIo empty(std::string(100, 'x')), nowhere;
    EXPECT_EQ(JP_ConvertNVQFormatToJPG(&nowhere.io, &empty.io, 2, 0, 0), 0);
}

TEST(JpegConversion, StandardJpegBecomesASchemeTwoStream)
{
    int q[3] = {85, 85, 85};
    Picture picture = PhotoLike(40, 24);
    std::string standard = Encode(picture, EncodeParams(q, 0));
    std::string path = zvtest::TestHome() + "in.jpg";
    zvtest::WriteFile(path, standard);
    int width = 0, height = 0;
    std::FILE* stream = nullptr;
    ASSERT_EQ(JP_ConvertJPGFormatToNVQ(path.c_str(), &width, &height, &stream), 1);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 24);
    std::string two;
    char buffer[4096];
    // The stream is handed over ready to be read from its beginning. The loop ends when a read
    // gives nothing, and closing the stream is the caller's job.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        two.append(buffer, n);
    std::fclose(stream);
    // Equal to a direct scheme 2 encode byte for byte, so the conversion neither requantises nor
    // recodes the picture in a different way.
    EXPECT_EQ(two, Encode(picture, EncodeParams(q, 2)));
    zvtest::WriteFile(path, "not a jpeg");
    // A file that is not a JPEG gives 0, and the caller still closes the stream afterwards.
    EXPECT_EQ(JP_ConvertJPGFormatToNVQ(path.c_str(), &width, &height, &stream), 0);
    std::fclose(stream);
}

TEST(JpegConversion, AllocationFailureAnswersZeroWithNoFileLeftOpen)
{
    // Counts the links in the process's descriptor directory, which is specific to Linux. The
    // descriptor used for the listing itself may be counted too, but equally in both calls, so the
    // comparison holds.
    auto openFiles = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            count += entry.is_symlink() ? 1 : 0;
        return count;
    };
    int q[3] = {85, 85, 85};
    std::string path = zvtest::TestHome() + "big.jpg";
    zvtest::WriteFile(path, Encode(PhotoLike(40, 24), EncodeParams(q, 0)));
    const int before = openFiles();
    int width = 0, height = 0;
    std::FILE* stream = nullptr;
    platform::FailAllocationsAfter(0);
    int result = JP_ConvertJPGFormatToNVQ(path.c_str(), &width, &height, &stream);
    // Switched back before the checks, which may allocate memory themselves, as later tests do.
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(openFiles(), before);
}

TEST(JpegConversion, ZeroQuantisationStepsDoNotStopTheConversion)
{
    // Found by fuzzing: a damaged stream whose table holds zero steps.
    int q[3] = {85, 85, 85};
    std::string standard = Encode(PhotoLike(24, 16), EncodeParams(q, 0));
    // The steps of a table begin 5 bytes after the 0xFF: code, two length bytes, then one byte of
    // precision and table number. Adding 10 reaches the eleventh step.
    for (const Segment& s : SegmentsOf(standard))
        if (s.code == 0xDB)
            standard[s.offset + 5 + 10] = 0; // one step of the first table
    StringIo in(standard), out;
    // A zero step spoils picture quality at most; the conversion must still finish and keep the
    // width of 24.
    EXPECT_EQ(JP_ConvertNVQFormatToJPG(&out.io, &in.io, 0, 0, 0), 1);
    EXPECT_EQ(Decode(out.data, false, 0).width, 24);
}

TEST(JpegConversion, RefusesPicturesBeyondTheWorkMemory)
{
    // Found by fuzzing: a few bytes that announce a picture of gigabytes.
    int q[3] = {85, 85, 85};
    std::string standard = Encode(PhotoLike(16, 16), EncodeParams(q, 0));
    // Offsets 5 and 7 of the frame segment hold the height and the width, two bytes each.
    for (const Segment& s : SegmentsOf(standard))
        if (s.code == 0xC0)
            for (std::size_t at : {s.offset + 5, s.offset + 7}) {
                // 0xFDE8 is 65000, just under libjpeg's own limit of 65500 per side, so that limit
                // is not what refuses the picture. At 3 bytes per pixel, 65000 x 65000 would need
                // over 12 gigabytes.
                standard[at] = char(0xFD);
                standard[at + 1] = char(0xE8);
            }
    StringIo in(standard), out;
    EXPECT_EQ(JP_ConvertNVQFormatToJPG(&out.io, &in.io, 0, 0, 0), 0);
}
