#include "rc5keytable.h"

#include "crc32.h"

#include <cstring>
#include <immintrin.h>

namespace {

uint32_t Word(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

void PutWord(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Rotl(uint32_t x, uint32_t s) { return (x << (s & 31)) | (x >> ((32 - s) & 31)); }
uint32_t Rotr(uint32_t x, uint32_t s) { return (x >> (s & 31)) | (x << ((32 - s) & 31)); }

void EncryptBlock(uint8_t* block, const uint32_t* s, uint32_t rounds)
{
    uint32_t a = Word(block) + s[0];
    uint32_t b = Word(block + 4) + s[1];
    for (uint32_t i = 1; i <= rounds; ++i) {
        a = Rotl(a ^ b, b) + s[2 * i];
        b = Rotl(b ^ a, a) + s[2 * i + 1];
    }
    PutWord(block, a);
    PutWord(block + 4, b);
}

void DecryptBlock(uint8_t* block, const uint32_t* s, uint32_t rounds)
{
    uint32_t a = Word(block);
    uint32_t b = Word(block + 4);
    for (uint32_t i = rounds; i >= 1; --i) {
        b = Rotr(b - s[2 * i + 1], a) ^ a;
        a = Rotr(a - s[2 * i], b) ^ b;
    }
    PutWord(block + 4, b - s[1]);
    PutWord(block, a - s[0]);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

// Eight blocks at a time: the A words and the B words of the blocks gathered
// into two registers, rotated by per-lane counts.
__attribute__((target("avx2"))) __m256i RotlAvx2(__m256i x, __m256i s)
{
    __m256i n = _mm256_and_si256(s, _mm256_set1_epi32(31));
    return _mm256_or_si256(_mm256_sllv_epi32(x, n), _mm256_srlv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), n)));
}

__attribute__((target("avx2"))) __m256i RotrAvx2(__m256i x, __m256i s)
{
    __m256i n = _mm256_and_si256(s, _mm256_set1_epi32(31));
    return _mm256_or_si256(_mm256_srlv_epi32(x, n), _mm256_sllv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), n)));
}

// Splits 8 interleaved blocks (A0 B0 A1 B1 ...) into A and B lanes, and back.
// Lane order within the registers does not matter as long as it is undone alike.
__attribute__((target("avx2"))) void Split(const uint8_t* p, __m256i& a, __m256i& b)
{
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));      // A0 B0 A1 B1 | A2 B2 A3 B3
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)); // A4 B4 A5 B5 | A6 B6 A7 B7
    __m256 l = _mm256_castsi256_ps(lo), h = _mm256_castsi256_ps(hi);
    a = _mm256_castps_si256(_mm256_shuffle_ps(l, h, _MM_SHUFFLE(2, 0, 2, 0))); // A0 A1 A4 A5 | A2 A3 A6 A7
    b = _mm256_castps_si256(_mm256_shuffle_ps(l, h, _MM_SHUFFLE(3, 1, 3, 1)));
}

__attribute__((target("avx2"))) void Join(uint8_t* p, __m256i a, __m256i b)
{
    __m256i lo = _mm256_unpacklo_epi32(a, b); // A0 B0 A1 B1 | A2 B2 A3 B3
    __m256i hi = _mm256_unpackhi_epi32(a, b); // A4 B4 A5 B5 | A6 B6 A7 B7
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), hi);
}

__attribute__((target("avx2"))) std::size_t EncryptAvx2(uint8_t* blocks, std::size_t count, const uint32_t* s,
                                                       uint32_t rounds)
{
    std::size_t done = 0;
    // Sixteen blocks in two independent groups: each round waits on the one
    // before it, so a second group keeps the processor busy meanwhile.
    for (; done + 16 <= count; done += 16) {
        uint8_t* p = blocks + 8 * done;
        __m256i a0, b0, a1, b1;
        Split(p, a0, b0);
        Split(p + 64, a1, b1);
        __m256i k = _mm256_set1_epi32(static_cast<int>(s[0]));
        a0 = _mm256_add_epi32(a0, k);
        a1 = _mm256_add_epi32(a1, k);
        k = _mm256_set1_epi32(static_cast<int>(s[1]));
        b0 = _mm256_add_epi32(b0, k);
        b1 = _mm256_add_epi32(b1, k);
        for (uint32_t i = 1; i <= rounds; ++i) {
            k = _mm256_set1_epi32(static_cast<int>(s[2 * i]));
            a0 = _mm256_add_epi32(RotlAvx2(_mm256_xor_si256(a0, b0), b0), k);
            a1 = _mm256_add_epi32(RotlAvx2(_mm256_xor_si256(a1, b1), b1), k);
            k = _mm256_set1_epi32(static_cast<int>(s[2 * i + 1]));
            b0 = _mm256_add_epi32(RotlAvx2(_mm256_xor_si256(b0, a0), a0), k);
            b1 = _mm256_add_epi32(RotlAvx2(_mm256_xor_si256(b1, a1), a1), k);
        }
        Join(p, a0, b0);
        Join(p + 64, a1, b1);
    }
    for (; done + 8 <= count; done += 8) {
        uint8_t* p = blocks + 8 * done;
        __m256i a, b;
        Split(p, a, b);
        a = _mm256_add_epi32(a, _mm256_set1_epi32(static_cast<int>(s[0])));
        b = _mm256_add_epi32(b, _mm256_set1_epi32(static_cast<int>(s[1])));
        for (uint32_t i = 1; i <= rounds; ++i) {
            a = _mm256_add_epi32(RotlAvx2(_mm256_xor_si256(a, b), b), _mm256_set1_epi32(static_cast<int>(s[2 * i])));
            b = _mm256_add_epi32(RotlAvx2(_mm256_xor_si256(b, a), a),
                                 _mm256_set1_epi32(static_cast<int>(s[2 * i + 1])));
        }
        Join(p, a, b);
    }
    return done;
}

// The rotate with every lane kept: the plain intrinsic's undefined pass-through
// value trips this compiler's uninitialised-use warning; the code is the same.
__attribute__((target("avx512f"))) __m512i RotlAvx512(__m512i x, __m512i s)
{
    return _mm512_mask_rolv_epi32(x, static_cast<__mmask16>(0xFFFF), x, s);
}

// Thirty-two blocks at a time in two independent groups of sixteen, with the
// processor's own per-lane rotate: about four times the AVX2 code's speed.
// What is left over (fewer than 32 blocks) goes to the AVX2 code.
__attribute__((target("avx512f"))) std::size_t EncryptAvx512(uint8_t* blocks, std::size_t count, const uint32_t* s,
                                                           uint32_t rounds)
{
    // 16 blocks are 32 words A0 B0 A1 B1 ... in two registers: the even words are the A lanes, the odd the B lanes.
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    const __m512i low = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i high = _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    constexpr int kGroups = 2;
    std::size_t done = 0;
    for (; done + 16 * kGroups <= count; done += 16 * kGroups) {
        uint8_t* p = blocks + 8 * done;
        __m512i a[kGroups], b[kGroups];
        for (int g = 0; g < kGroups; ++g) {
            __m512i x = _mm512_loadu_si512(p + 128 * g), y = _mm512_loadu_si512(p + 128 * g + 64);
            a[g] = _mm512_add_epi32(_mm512_permutex2var_epi32(x, evens, y), _mm512_set1_epi32(static_cast<int>(s[0])));
            b[g] = _mm512_add_epi32(_mm512_permutex2var_epi32(x, odds, y), _mm512_set1_epi32(static_cast<int>(s[1])));
        }
        for (uint32_t i = 1; i <= rounds; ++i) {
            __m512i k = _mm512_set1_epi32(static_cast<int>(s[2 * i]));
            for (int g = 0; g < kGroups; ++g)
                a[g] = _mm512_add_epi32(RotlAvx512(_mm512_xor_si512(a[g], b[g]), b[g]), k);
            k = _mm512_set1_epi32(static_cast<int>(s[2 * i + 1]));
            for (int g = 0; g < kGroups; ++g)
                b[g] = _mm512_add_epi32(RotlAvx512(_mm512_xor_si512(b[g], a[g]), a[g]), k);
        }
        for (int g = 0; g < kGroups; ++g) {
            _mm512_storeu_si512(p + 128 * g, _mm512_permutex2var_epi32(a[g], low, b[g]));
            _mm512_storeu_si512(p + 128 * g + 64, _mm512_permutex2var_epi32(a[g], high, b[g]));
        }
    }
    return done;
}

__attribute__((target("avx2"))) std::size_t DecryptAvx2(uint8_t* blocks, std::size_t count, const uint32_t* s,
                                                       uint32_t rounds)
{
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        uint8_t* p = blocks + 8 * done;
        __m256i a, b;
        Split(p, a, b);
        for (uint32_t i = rounds; i >= 1; --i) {
            b = _mm256_xor_si256(
                RotrAvx2(_mm256_sub_epi32(b, _mm256_set1_epi32(static_cast<int>(s[2 * i + 1]))), a), a);
            a = _mm256_xor_si256(RotrAvx2(_mm256_sub_epi32(a, _mm256_set1_epi32(static_cast<int>(s[2 * i]))), b), b);
        }
        b = _mm256_sub_epi32(b, _mm256_set1_epi32(static_cast<int>(s[1])));
        a = _mm256_sub_epi32(a, _mm256_set1_epi32(static_cast<int>(s[0])));
        Join(p, a, b);
    }
    return done;
}

} // namespace

CRC5KeyTable::CRC5KeyTable(uint32_t rounds)
    : rounds_(rounds), words_(2 * rounds + 2), table_(std::make_unique<uint32_t[]>(2 * std::size_t{rounds} + 2))
{
}

CRC5KeyTable::~CRC5KeyTable() { Wipe(); }

void CRC5KeyTable::Wipe()
{
    if (table_) {
        // volatile: a wipe just before the memory is freed must not be optimised away.
        volatile uint32_t* p = table_.get();
        for (uint32_t i = 0; i < words_; ++i)
            p[i] = 0;
    }
}

bool CRC5KeyTable::CheckRecord(const uint8_t* record, std::size_t size)
{
    if (!record || size < kHeaderBytes)
        return false;
    uint32_t rounds = Word(record + 4);
    uint32_t words = Word(record + 8);
    if (rounds > kMaxRounds || words != 2 * rounds + 2 || size < RecordSize(rounds))
        return false;
    // The CRC field counts as zero; a fresh table, as the record check always built its own.
    const Crc32 crc;
    const uint8_t zero[4] = {};
    uint32_t state = crc.Continue(0xFFFFFFFFu, zero, 4);
    state = crc.Continue(state, record + 4, RecordSize(rounds) - 4);
    return ~state == Word(record);
}

bool CRC5KeyTable::Import(const uint8_t* record, std::size_t size)
{
    if (!CheckRecord(record, size))
        return false;
    uint32_t rounds = Word(record + 4);
    auto table = std::make_unique<uint32_t[]>(2 * std::size_t{rounds} + 2);
    Wipe();
    crc_ = Word(record);
    rounds_ = rounds;
    words_ = 2 * rounds + 2;
    table_ = std::move(table);
    for (uint32_t i = 0; i < words_; ++i)
        table_[i] = Word(record + kHeaderBytes + 4 * i);
    return true;
}

void CRC5KeyTable::Encrypt(uint8_t* blocks, std::size_t count) const
{
    std::size_t done = HasAvx512() ? EncryptAvx512(blocks, count, table_.get(), rounds_) : 0;
    if (HasAvx2())
        done += EncryptAvx2(blocks + 8 * done, count - done, table_.get(), rounds_);
    for (; done < count; ++done)
        EncryptBlock(blocks + 8 * done, table_.get(), rounds_);
}

void CRC5KeyTable::Decrypt(uint8_t* blocks, std::size_t count) const
{
    std::size_t done = HasAvx2() ? DecryptAvx2(blocks, count, table_.get(), rounds_) : 0;
    for (; done < count; ++done)
        DecryptBlock(blocks + 8 * done, table_.get(), rounds_);
}
