#include "tmmpixelcopy.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#define TMM_HAVE_SSSE3_PATH 1
#endif

namespace {

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Fixed steps let the compiler unroll the loop.
template <int Bytes, int DstStep, int SrcStep>
void MoveFixed(uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < Bytes; ++b)
            dst[i * DstStep + b] = src[i * SrcStep + b];
}

// The byte order of the 64-bit moves below is that of a little-endian machine.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

#ifdef TMM_HAVE_SSSE3_PATH
bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Four pixels per shuffle. Returns the pixels it moved.
__attribute__((target("ssse3"))) int PackColourSsse3(uint8_t* dst, const uint8_t* src, int count)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int i = 0;
    for (; i + 6 <= count; i += 4) {  // the 16-byte store reaches into the next pixels
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, order));
    }
    return i;
}

__attribute__((target("ssse3"))) int SpreadColourSsse3(uint8_t* dst, const uint8_t* src, int count)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 6 <= count; i += 4) {  // the 16-byte load reaches into the next pixels
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_shuffle_epi8(v, order));
    }
    return i;
}
#endif

// Three colour bytes out of four-byte pixels (R G B and the next pixel's mask
// byte), four pixels per shuffle or two per 64-bit move.
void PackColour(uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    int i = 0;
#ifdef TMM_HAVE_SSSE3_PATH
    if (HasSsse3())
        i = PackColourSsse3(dst, src, count);
#endif
    for (; kLittleEndian && i + 3 <= count; i += 2) {
        uint64_t v = Load64(src + 4 * i);
        Store64(dst + 3 * i, (v & 0xFFFFFF) | ((v >> 8) & 0xFFFFFF000000));
    }
    MoveFixed<3, 3, 4>(dst + 3 * i, src + 4 * i, count - i);
}

// Three colour bytes into four-byte pixels; the byte after each (a mask byte)
// is overwritten with 0.
void SpreadColour(uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    int i = 0;
#ifdef TMM_HAVE_SSSE3_PATH
    if (HasSsse3())
        i = SpreadColourSsse3(dst, src, count);
#endif
    for (; kLittleEndian && i + 3 <= count; i += 2) {
        uint64_t v = Load64(src + 3 * i);
        Store64(dst + 4 * i, (v & 0xFFFFFF) | ((v & 0xFFFFFF000000) << 8));
    }
    MoveFixed<3, 4, 3>(dst + 4 * i, src + 3 * i, count - i);
}

// The first byte of each four-byte pixel, packed.
void GatherMask(uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; i + 16 <= count; i += 16) {
        const __m128i* p = reinterpret_cast<const __m128i*>(src + 4 * i);
        __m128i a = _mm_and_si128(_mm_loadu_si128(p), low);
        __m128i b = _mm_and_si128(_mm_loadu_si128(p + 1), low);
        __m128i c = _mm_and_si128(_mm_loadu_si128(p + 2), low);
        __m128i d = _mm_and_si128(_mm_loadu_si128(p + 3), low);
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), bytes);
    }
#endif
    MoveFixed<1, 1, 4>(dst + i, src + 4 * i, count - i);
}

// Packed bytes into the first byte of each four-byte pixel; the others stay.
void ScatterMask(uint8_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i keep = _mm_set1_epi32(int(0xFFFFFF00));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i lo = _mm_unpacklo_epi8(m, zero);
        __m128i hi = _mm_unpackhi_epi8(m, zero);
        __m128i parts[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                            _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        auto* p = reinterpret_cast<__m128i*>(dst + 4 * i);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(p + k, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p + k), keep), parts[k]));
    }
#endif
    MoveFixed<1, 4, 1>(dst + 4 * i, src + i, count - i);
}

void MoveAny(uint8_t* dst, int dstStep, const uint8_t* src, int srcStep, int bytes, int count)
{
    for (int i = 0; i < count; ++i, dst += dstStep, src += srcStep)
        std::memcpy(dst, src, bytes);
}

} // namespace

void TmmMovePixels(uint8_t* dst, int dstStep, const uint8_t* src, int srcStep, int bytes, int count)
{
    if (dstStep == bytes && srcStep == bytes) {
        std::memcpy(dst, src, std::size_t(bytes) * count);
        return;
    }
    switch (bytes * 100 + dstStep * 10 + srcStep) {
    case 114: return GatherMask(dst, src, count);
    case 141: return ScatterMask(dst, src, count);
    case 334: return PackColour(dst, src, count);
    case 343: return SpreadColour(dst, src, count);
    case 112: return MoveFixed<1, 1, 2>(dst, src, count);
    case 121: return MoveFixed<1, 2, 1>(dst, src, count);
    case 115: return MoveFixed<1, 1, 5>(dst, src, count);
    case 151: return MoveFixed<1, 5, 1>(dst, src, count);
    case 445: return MoveFixed<4, 4, 5>(dst, src, count);
    case 454: return MoveFixed<4, 5, 4>(dst, src, count);
    default: return MoveAny(dst, dstStep, src, srcStep, bytes, count);
    }
}
