#include "tmmpixelcopy.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TMM_HAVE_AVX2_PATH 1
#endif

namespace {

template <int Bytes>
void SplitPlain(uint8_t* __restrict colour, uint8_t* __restrict mask, const uint8_t* __restrict pixels, int count)
{
    for (int i = 0; i < count; ++i, pixels += Bytes + 1) {
        mask[i] = pixels[0];
        for (int b = 0; b < Bytes; ++b)
            colour[i * Bytes + b] = pixels[1 + b];
    }
}

template <int Bytes>
void JoinPlain(uint8_t* __restrict pixels, const uint8_t* __restrict colour, const uint8_t* __restrict mask, int count)
{
    for (int i = 0; i < count; ++i, pixels += Bytes + 1) {
        pixels[0] = mask[i];
        for (int b = 0; b < Bytes; ++b)
            pixels[1 + b] = colour[i * Bytes + b];
    }
}

// Calls move(std::integral_constant<int, colourBytes>) for colour widths of 1 to 4
// bytes, so that the plain loops have fixed widths.
template <typename Move>
void ForColourBytes(int colourBytes, Move move)
{
    switch (colourBytes) {
    case 1: return move(std::integral_constant<int, 1>());
    case 2: return move(std::integral_constant<int, 2>());
    case 3: return move(std::integral_constant<int, 3>());
    default: return move(std::integral_constant<int, 4>());
    }
}

#ifdef TMM_HAVE_AVX2_PATH
// RGB pixels with their mask, 32 at a time: the moves of a picture being edited
// are almost all of these, and the byte shuffles of AVX2 take half the time of
// the plain loops. Each returns the pixels it moved; the caller moves the rest.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) int SplitRgbAvx2(uint8_t* colour, uint8_t* mask, const uint8_t* pixels, int count)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    // Within each 128-bit lane, the colour bytes of four M R G B pixels, packed low.
    const __m256i order = _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1,  //
                                           1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
    // packs work per lane: put the four-byte groups of mask bytes back in pixel order.
    const __m256i maskOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // After the shuffle each register holds eight pixels' 24 colour bytes as
    // 32-bit words 0-2 and 4-6; three stores take them from pairs of registers.
    const __m256i take0 = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 1);
    const __m256i take1 = _mm256_setr_epi32(2, 4, 5, 6, 0, 1, 2, 4);
    const __m256i take2 = _mm256_setr_epi32(5, 6, 0, 1, 2, 4, 5, 6);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const auto* in = reinterpret_cast<const __m256i*>(pixels + 4 * i);
        __m256i a = _mm256_loadu_si256(in), b = _mm256_loadu_si256(in + 1);
        __m256i c = _mm256_loadu_si256(in + 2), d = _mm256_loadu_si256(in + 3);
        __m256i ab = _mm256_packs_epi32(_mm256_and_si256(a, low), _mm256_and_si256(b, low));
        __m256i cd = _mm256_packs_epi32(_mm256_and_si256(c, low), _mm256_and_si256(d, low));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask + i),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), maskOrder));
        a = _mm256_shuffle_epi8(a, order);
        b = _mm256_shuffle_epi8(b, order);
        c = _mm256_shuffle_epi8(c, order);
        d = _mm256_shuffle_epi8(d, order);
        auto* out = reinterpret_cast<__m256i*>(colour + 3 * i);
        _mm256_storeu_si256(out, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, take0),
                                                     _mm256_permutevar8x32_epi32(b, take0), 0xC0));
        _mm256_storeu_si256(out + 1, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(b, take1),
                                                         _mm256_permutevar8x32_epi32(c, take1), 0xF0));
        _mm256_storeu_si256(out + 2, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(c, take2),
                                                         _mm256_permutevar8x32_epi32(d, take2), 0xFC));
    }
    return i;
}

__attribute__((target("avx2"))) int JoinRgbAvx2(uint8_t* pixels, const uint8_t* colour, const uint8_t* mask, int count)
{
    // Eight pixels' 24 colour bytes per register, as 32-bit words 0-2 and 4-6
    // (words 3 and 7 unused), gathered from the three loaded registers.
    const __m256i take0 = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i take1 = _mm256_setr_epi32(6, 7, 0, 0, 1, 2, 3, 0);
    const __m256i take2 = _mm256_setr_epi32(4, 5, 6, 0, 7, 0, 1, 0);
    const __m256i take3 = _mm256_setr_epi32(2, 3, 4, 0, 5, 6, 7, 0);
    // Within each lane, four pixels of colour bytes spread to M R G B with M = 0.
    const __m256i spread = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11,  //
                                            -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const auto* in = reinterpret_cast<const __m256i*>(colour + 3 * i);
        __m256i x = _mm256_loadu_si256(in), y = _mm256_loadu_si256(in + 1), z = _mm256_loadu_si256(in + 2);
        __m256i groups[4] = {
            _mm256_permutevar8x32_epi32(x, take0),
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, take1), _mm256_permutevar8x32_epi32(y, take1), 0x7C),
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(y, take2), _mm256_permutevar8x32_epi32(z, take2), 0x60),
            _mm256_permutevar8x32_epi32(z, take3),
        };
        auto* out = reinterpret_cast<__m256i*>(pixels + 4 * i);
        for (int k = 0; k < 4; ++k) {
            __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i + 8 * k)));
            _mm256_storeu_si256(out + k, _mm256_or_si256(_mm256_shuffle_epi8(groups[k], spread), m));
        }
    }
    return i;
}
#endif

} // namespace

void TmmMovePixels(uint8_t* dst, int dstStep, const uint8_t* src, int srcStep, int bytes, int count)
{
    if (dstStep == bytes && srcStep == bytes) {
        std::memcpy(dst, src, std::size_t(bytes) * count);
        return;
    }
    // A fill of one byte value (white, a clear mask) is one memset.
    if (dstStep == bytes && srcStep == 0 && std::all_of(src, src + bytes, [&](uint8_t b) { return b == src[0]; })) {
        std::memset(dst, src[0], std::size_t(bytes) * count);
        return;
    }
    for (int i = 0; i < count; ++i, dst += dstStep, src += srcStep)
        std::memcpy(dst, src, bytes);
}

void TmmSplitMaskedPixels(uint8_t* colour, uint8_t* mask, const uint8_t* pixels, int colourBytes, int count)
{
    int done = 0;
#ifdef TMM_HAVE_AVX2_PATH
    if (colourBytes == 3 && HasAvx2())
        done = SplitRgbAvx2(colour, mask, pixels, count);
#endif
    ForColourBytes(colourBytes, [&](auto bytes) {
        SplitPlain<bytes()>(colour + done * bytes, mask + done, pixels + done * (bytes + 1), count - done);
    });
}

void TmmJoinMaskedPixels(uint8_t* pixels, const uint8_t* colour, const uint8_t* mask, int colourBytes, int count)
{
    int done = 0;
#ifdef TMM_HAVE_AVX2_PATH
    if (colourBytes == 3 && HasAvx2())
        done = JoinRgbAvx2(pixels, colour, mask, count);
#endif
    ForColourBytes(colourBytes, [&](auto bytes) {
        JoinPlain<bytes()>(pixels + done * (bytes + 1), colour + done * bytes, mask + done, count - done);
    });
}
