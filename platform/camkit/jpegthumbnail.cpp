/*
 * Shrinks a JPEG in three steps: libjpeg decodes it at a coarse scale, averaging brings it down to
 * the thumbnail box, and the result is encoded again. Both public functions send libjpeg's fatal
 * errors back to their own jump point, where they release the codec and report failure by false or
 * an empty vector. The caller's thumbnail is assigned only after decoding and scaling have
 * succeeded.
 */
#include "jpegthumbnail.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform::camkit {

namespace {

// libjpeg reports errors by calling error_exit, which must not return.
struct ErrorManager {
    // This must stay the first member: libjpeg hands ErrorExit a pointer to it, which is cast back
    // to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void Silent(j_common_ptr, int) {}

// The largest reduction libjpeg offers (1/8, 1/4, 1/2) that keeps the picture
// at least as big as the thumbnail box.
unsigned Reduction(unsigned width, unsigned height)
{
    // The strongest reduction is tried first and both sides must pass. If the box were 80 by 60, a
    // 640 by 400 picture would get 1/4, because 400 / 8 = 50 is too low.
    for (unsigned d : {8u, 4u, 2u})
        if (width / d >= unsigned(kThumbnailWidth) && height / d >= unsigned(kThumbnailHeight))
            return d;
    return 1;
}

// Even reduced, a picture this big is no camera's: refused rather than decoded.
constexpr uint64_t kMostDecodedPixels = uint64_t(1) << 26;

} // namespace

bool MakeJpegThumbnail(const uint8_t* jpeg, std::size_t size, std::vector<uint8_t>& thumbnail)
{
    // Zeroed so that destroying it after an early error finds null pointers and not stray ones.
    jpeg_decompress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = Silent;
    // Set before the jump point, so they are sound after a jump.
    std::vector<uint8_t> pixels;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // libjpeg has no conversion from these two colour spaces to RGB, so such pictures are turned
    // down before decoding starts.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = Reduction(info.image_width, info.image_height);
    jpeg_start_decompress(&info);
    const unsigned w = info.output_width, h = info.output_height;
    // Tested before the pixel buffer is sized, and in 64 bits so that the product cannot wrap. At
    // 3 bytes a pixel the limit allows 192 MiB.
    if (uint64_t(w) * h > kMostDecodedPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    pixels.resize(std::size_t(w) * h * 3);
    while (info.output_scanline < h) {
        JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    // Fit the box, keeping the shape and never enlarging; each pixel is the
    // average of the source pixels it covers.
    unsigned tw = w, th = h;
    if (w > unsigned(kThumbnailWidth) || h > unsigned(kThumbnailHeight)) {
        // Compares the two shapes by cross-multiplying, which avoids fractions. The side that is
        // relatively longer fills the box and the other follows in proportion, held at 1 or more
        // so that a thin strip does not vanish.
        bool wide = uint64_t(w) * kThumbnailHeight >= uint64_t(h) * kThumbnailWidth;
        tw = wide ? kThumbnailWidth : std::max(1u, unsigned(uint64_t(w) * kThumbnailHeight / h));
        th = wide ? std::max(1u, unsigned(uint64_t(h) * kThumbnailWidth / w)) : kThumbnailHeight;
    }
    std::vector<uint8_t> small(std::size_t(tw) * th * 3);
    for (unsigned y = 0; y < th; ++y) {
        // Each row covers the source rows up to where the next one begins: 5 rows into 2 gives
        // rows 0 to 1 and 2 to 4. The lower bound of one row keeps count from being 0.
        unsigned y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
        for (unsigned x = 0; x < tw; ++x) {
            unsigned x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
            unsigned count = (y1 - y0) * (x1 - x0);
            for (unsigned c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (unsigned sy = y0; sy < y1; ++sy)
                    for (unsigned sx = x0; sx < x1; ++sx)
                        sum += pixels[(std::size_t(sy) * w + sx) * 3 + c];
                // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels
                // gives 9 / 4 = 2, not 1.
                small[(std::size_t(y) * tw + x) * 3 + c] = uint8_t((sum + count / 2) / count);
            }
        }
    }
    thumbnail = EncodeJpeg(small.data(), int(tw), int(th), 75);
    return !thumbnail.empty();
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* rgb, int width, int height, int quality)
{
    jpeg_compress_struct info{};
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first; the quality call
    // then replaces the default tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The row type is not const, but the compressor only reads from it.
        JSAMPROW row = const_cast<uint8_t*>(rgb) + std::size_t(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg allocated the output and leaves it to the caller, so it is copied before being
    // freed.
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

} // namespace platform::camkit
