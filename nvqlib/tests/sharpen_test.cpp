/*
 * Checks the codec's sharpening filter against a slow, direct version of the same arithmetic. The
 * decoder tests decode one stream with and without sharpening, run Reference over the plain result
 * and expect identical rows. The encoder test instead expects the caller's own picture to be
 * changed in place. Amount 20 and one-component streams are the cases where the filter has to do
 * nothing.
 */
#include "sharpen.h"

#include "codectesting.h"
#include "libjpeg.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace codectest;

namespace {

// The filter written out plainly, with replicated edges.
Picture Reference(const Picture& in, int amount)
{
    Picture out = in;
    const std::int64_t weight = amount - 28, divisor = amount - 20;
    // Reads from in, never from out, so samples already filtered don't feed into their neighbours.
    auto at = [&](int y, int x, int c) {
        y = std::clamp(y, 0, in.height - 1);
        x = std::clamp(x, 0, in.width - 1);
        return std::int64_t(in.Row(y)[3 * x + c]);
    };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Half the divisor has the divisor's own sign, so it rounds correctly for negative
                // divisors too.
                std::int64_t s = weight * at(y, x, c) + (divisor >> 1);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dy || dx)
                            s += at(y + dy, x + dx, c);
                std::int64_t v = s / divisor;
                out.Row(y)[3 * x + c] = std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
            }
    return out;
}

// A one-component (gray) standard stream, written by the JPEG library directly.
std::string GrayStream(int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so this must follow the lines that describe the
    // input.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Only after this call do buffer and size describe the complete stream; the library may have
    // moved the buffer while it grew.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string stream(reinterpret_cast<char*>(buffer), size);
    // The library allocated the buffer with malloc and leaves it to the caller, even after the
    // compressor is destroyed.
    free(buffer);
    return stream;
}

} // namespace

TEST(Sharpen, DecoderPostPassFiltersEveryRowAroundItself)
{
    struct Case {
        // The sizes include a single pixel, where all neighbours are the pixel itself, and a
        // single row. Amount 28 has a centre weight of zero, and -1000000 nearly leaves the
        // picture alone.
        int width, height, amount;
    } cases[] = {{1, 1, 10}, {5, 1, 10}, {7, 9, 10}, {19, 13, 40}, {33, 8, 28}, {16, 16, -1000000}};
    int q[3] = {90, 90, 90};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " amount " << c.amount);
        std::string stream = Encode(PhotoLike(c.width, c.height), EncodeParams(q, 2));
        Picture plain = Decode(stream, false, 2);
        int result = 0;
        Picture sharpened = Decode(stream, false, 2, c.amount, &result);
        EXPECT_EQ(result, 1);
        Picture expected = Reference(plain, c.amount);
        // Compared row by row over 3 * width bytes, so any padding at the row ends is ignored.
        for (int y = 0; y < c.height; ++y)
            ASSERT_TRUE(std::equal(expected.Row(y), expected.Row(y) + 3 * c.width, sharpened.Row(y))) << "row " << y;
    }
}

TEST(Sharpen, AmountTwentyAndOneComponentStreamsAreLeftAlone)
{
    int q[3] = {90, 90, 90};
    std::string stream = Encode(PhotoLike(20, 10), EncodeParams(q, 2));
    EXPECT_EQ(Decode(stream, false, 2, 20).bytes, Decode(stream, false, 2).bytes);
    std::string gray = GrayStream(23, 9);
    int result = 0;
    Picture sharpened = Decode(gray, false, 0, 10, &result);
    // Skipping the filter is not an error: the decode still reports 1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sharpened.components, 1);
    EXPECT_EQ(sharpened.bytes, Decode(gray, false, 0).bytes);
}

TEST(Sharpen, EncoderPrePassChangesTheCallersPicture)
{
    Picture picture = PhotoLike(21, 11);
    // A copy is needed because the encoder overwrites picture, and Reference has to start from the
    // unfiltered samples.
    const Picture original = picture;
    int q[3] = {90, 90, 90};
    JpEncodeParams params = EncodeParams(q, 2);
    params.sharpen = 10;
    PictureSource source(picture);
    StringIo out;
    ASSERT_EQ(EncodeWith(source, params, out), 1);
    Picture expected = Reference(original, 10);
    EXPECT_EQ(picture.bytes, expected.bytes);
    ASSERT_EQ(source.shown.size(), 1u); // operation 7 with the whole picture
    EXPECT_EQ(source.shown[0].bytes, expected.bytes);
    EXPECT_EQ(std::count(source.ops.begin(), source.ops.end(), int(kJpRowEnd)), 2);

    // Amount 20 has no divisor: nothing changes.
    picture = original;
    params.sharpen = 20;
    // A new source, so that the operations and pictures recorded by the first encode don't mix
    // with this one.
    PictureSource again(picture);
    StringIo out2;
    ASSERT_EQ(EncodeWith(again, params, out2), 1);
    EXPECT_EQ(picture.bytes, original.bytes);
}
