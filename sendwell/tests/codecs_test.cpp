/*
 * Checks the Base64 and CRC-32 code, the RC5 key table and the chunked file reader against
 * published vectors and against each other. The helpers turn codec buffers into strings and build
 * key records: RecordFromKey expands a key, lays the table out with PutWord and seals it with the
 * CRC, so that Import accepts it. The RC5 tests go from known single blocks to many blocks at once
 * and then to refused records. The chunk test measures the reader by the cipher's own result for
 * the whole file, so it relies on the RC5 tests.
 */
#include "base64codec.h"
#include "crc32.h"
#include "encipheredchunks.h"
#include "rc5keytable.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Encode(const std::string& bytes)
{
    std::vector<char> text(Base64Codec::EncodedSize(bytes.size()));
    Base64Codec::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data());
    return text.data();
}

// capacity is both the buffer's size and the most bytes Decode may write; only the n bytes it
// reports are returned.
std::string Decode(const std::string& text, std::size_t capacity = 64)
{
    std::vector<uint8_t> out(capacity);
    std::size_t n = Base64Codec::Decode(text, out.data(), capacity);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<uint8_t> Hex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes the low byte first on any machine: 148 is stored as 94 00 00 00. The record must already
// reach offset + 3.
void PutWord(std::vector<uint8_t>& record, std::size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A key record made from a key by the cipher's own key expansion, which the
// control never does itself: its tables always come ready-made.
std::vector<uint8_t> RecordFromKey(const std::vector<uint8_t>& key, uint32_t rounds)
{
    uint32_t t = 2 * rounds + 2;
    // Key bytes rounded up to whole words, and at least one, so that the step of j below never
    // divides by zero: 5 bytes take 2 words.
    std::size_t c = std::max<std::size_t>(1, (key.size() + 3) / 4);
    std::vector<uint32_t> l(c, 0);
    // Runs from the last byte down, so that each word ends with its first byte lowest: 01 02 03 04
    // becomes 0x04030201.
    for (std::size_t i = key.size(); i-- > 0;)
        l[i / 4] = (l[i / 4] << 8) + key[i];
    std::vector<uint32_t> s(t);
    // The table starts as a fixed arithmetic series modulo 2^32, the same for every key; the key
    // enters only in the mixing loop.
    s[0] = 0xB7E15163u;
    for (uint32_t i = 1; i < t; ++i)
        s[i] = s[i - 1] + 0x9E3779B9u;
    // The masks keep both shifts within 0 to 31: for n = 0 the right shift would otherwise be by
    // 32, which C++ leaves undefined.
    auto rotl = [](uint32_t x, uint32_t n) { return (x << (n & 31)) | (x >> ((32 - n) & 31)); };
    uint32_t a = 0, b = 0;
    std::size_t i = 0, j = 0;
    // Three passes over the longer of the two arrays, the shorter one coming round more often:
    // with 16 rounds and a 16-byte key, t = 34 and c = 4 make 102 steps.
    for (std::size_t k = 0; k < 3 * std::max<std::size_t>(t, c); ++k) {
        a = s[i] = rotl(s[i] + a + b, 3);
        // Uses the a just computed, both in the sum and in the rotation, so the two lines cannot
        // be swapped.
        b = l[j] = rotl(l[j] + a + b, a + b);
        i = (i + 1) % t;
        j = (j + 1) % c;
    }
    std::vector<uint8_t> record(CRC5KeyTable::RecordSize(rounds));
    PutWord(record, 4, rounds);
    PutWord(record, 8, t);
    for (uint32_t w = 0; w < t; ++w)
        PutWord(record, 12 + 4 * w, s[w]);
    // Must come last: the CRC covers the whole record while its own field is still 0 from the
    // vector's start value.
    PutWord(record, 0, Crc32().Compute(record.data(), record.size()));
    return record;
}

std::string ToHex(const uint8_t* bytes, std::size_t n)
{
    std::string out;
    char two[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

} // namespace

TEST(Base64, RfcVectorsBothWays)
{
    const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto& v : vectors) {
        EXPECT_EQ(Encode(v[0]), v[1]);
        EXPECT_EQ(Decode(v[1]), v[0]);
    }
    // Every byte value once, NUL included; decoding needs room for 256 bytes, more than Decode's
    // usual 64.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(Decode(Encode(all), 300), all);
}

TEST(Base64, DecodingSkipsStrangersTakesBlanksAsPlusAndStops)
{
    struct {
        const char* text;
        std::size_t capacity;
        std::string expected;
    } cases[] = {
        {"+/+/", 64, "\xfb\xff\xbf"},
        {" / /", 64, "\xfb\xff\xbf"},           // a blank is '+'
        {"Zm9v\r\nYmFy", 64, "foobar"},         // line breaks are skipped
        {"Z*m-9.v", 64, "foo"},                 // so is anything outside the alphabet
        {"Zg==Zm9v", 64, "f"},                  // padding ends the text
        {"Zm8=Zm9v", 64, "fo"},
        {"Zm9vYmFy", 4, "foob"},                // the capacity stops it
        {"Zm9vYmFy", 0, ""},
        {"Zm9vYmF", 64, "foo"},                 // a short last group is ignored
        {"=m9v", 64, ""},                       // padding where no byte can stand
    };
    for (auto& c : cases)
        EXPECT_EQ(Decode(c.text, c.capacity), c.expected) << c.text;
}

TEST(Base64, EncodedSizeHoldsEveryLengthAndDecodedSizeEveryText)
{
    for (std::size_t n = 0; n <= 300; ++n) {
        std::string bytes(n, '\x5a');
        std::vector<char> text(Base64Codec::EncodedSize(n) + 8, '#');
        Base64Codec::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), n, text.data());
        // strlen leaves out the NUL, which EncodedSize counts: 4 bytes give 8 characters, so
        // written is 9.
        std::size_t written = std::strlen(text.data()) + 1;
        EXPECT_LE(written, Base64Codec::EncodedSize(n)) << n;
        EXPECT_EQ(written, 4 * ((n + 2) / 3) + 1) << n;
        EXPECT_GE(Base64Codec::DecodedSize(written - 1), n) << n;
    }
}

TEST(Crc32, StandardCheckValue)
{
    EXPECT_EQ(Crc32::Shared().Compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::Shared().Compute("", 0), 0u);
    EXPECT_EQ(Crc32::Shared().Compute("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// The cipher's paper: RC5-32/12/16, each key's cipher text the next plain text.
TEST(RC5, PaperVectorsThroughATwentySixWordRecord)
{
    struct {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"00000000000000000000000000000000", "0000000000000000", "21a5dbee154b8f6d"},
        {"915f4619be41b2516355a50110a9ce91", "21a5dbee154b8f6d", "f7c013ac5b2b8952"},
        {"783348e75aeb0f2fd7b169bb8dc16787", "f7c013ac5b2b8952", "2f42b3b70369fc92"},
        {"dc49db1375a5584f6485b413b5f12baf", "2f42b3b70369fc92", "65c178b284d197cc"},
        {"5269f149d41ba0152497574d7f153125", "65c178b284d197cc", "eb44e415da319824"},
    };
    for (auto& v : vectors) {
        std::vector<uint8_t> record = RecordFromKey(Hex(v.key), 12);
        ASSERT_EQ(record.size(), 12u + 4 * 26);
        CRC5KeyTable table(12);
        ASSERT_TRUE(table.Import(record.data(), record.size()));
        EXPECT_EQ(table.Words(), 26u);
        std::vector<uint8_t> block = Hex(v.plain);
        table.Encrypt(block.data(), 1);
        EXPECT_EQ(ToHex(block.data(), 8), v.cipher) << v.key;
        table.Decrypt(block.data(), 1);
        EXPECT_EQ(ToHex(block.data(), 8), v.plain) << v.key;
    }
}

// RFC 2040's sixteen-round RC5-CBC vectors: one CBC block is the code book
// cipher of IV xor plain text.
TEST(RC5, RfcSixteenRoundVectors)
{
    struct {
        const char *key, *iv, *plain, *cipher;
    } vectors[] = {
        {"00", "0102030405060708", "1020304050607080", "545f7f32a5fc3836"},
        {"01020304", "0000000000000000", "ffffffffffffffff", "cf270ef9717ff7c4"},
        {"0102030405060708", "0102030405060708", "1020304050607080", "5ba0ca6bbe7f5fad"},
        {"01020304050607081020304050607080", "0102030405060708", "1020304050607080", "dad6bda9dfe8f7e8"},
    };
    for (auto& v : vectors) {
        std::vector<uint8_t> record = RecordFromKey(Hex(v.key), 16);
        // 12 header bytes and 34 words of 4 bytes.
        ASSERT_EQ(record.size(), 148u);
        CRC5KeyTable table;
        ASSERT_TRUE(table.Import(record.data(), record.size()));
        std::vector<uint8_t> block = Hex(v.plain), iv = Hex(v.iv);
        // The xor with the IV is the chaining step of CBC, done here because Encrypt does none.
        for (int i = 0; i < 8; ++i)
            block[i] ^= iv[i];
        table.Encrypt(block.data(), 1);
        EXPECT_EQ(ToHex(block.data(), 8), v.cipher) << v.key;
    }
}

TEST(RC5, ManyBlocksAtOnceMatchOneAtATimeAndComeBack)
{
    std::vector<uint8_t> record = RecordFromKey(Hex("0123456789abcdef0123456789abcdef"), 16);
    CRC5KeyTable table;
    ASSERT_TRUE(table.Import(record.data(), record.size()));
    // Groups of thirty-two (one and three of them), sixteen and eight, and a
    // remainder, so that every path the processor has runs.
    for (std::size_t blocks : {std::size_t(61), std::size_t(125)}) {
        // 61 is 32 + 16 + 8 + 5 and 125 is 3 × 32 + 16 + 8 + 5, so both leave five blocks over.
        SCOPED_TRACE(blocks);
        std::vector<uint8_t> data(blocks * 8);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        std::vector<uint8_t> together = data, single = data;
        table.Encrypt(together.data(), blocks);
        for (std::size_t b = 0; b < blocks; ++b)
            table.Encrypt(single.data() + 8 * b, 1);
        EXPECT_EQ(together, single);
        // A cipher that did nothing would pass the other comparisons, so a change is asked for as
        // well.
        EXPECT_NE(together, data);
        table.Decrypt(together.data(), blocks);
        EXPECT_EQ(together, data);
    }
}

TEST(RC5, RecordsThatAreUnsoundOrChangedAreRefusedAndTheOldTableStays)
{
    std::vector<uint8_t> good = RecordFromKey(Hex("00"), 16);
    CRC5KeyTable table;
    ASSERT_TRUE(table.Import(good.data(), good.size()));
    // A copy, since Table() points into the very table that must be shown not to change.
    std::vector<uint32_t> before(table.Table(), table.Table() + table.Words());

    std::vector<uint8_t> changed = good;
    // The low byte of S[20], at offset 92; the header stays sound, so it is the CRC that must
    // refuse it.
    changed[12 + 4 * 20] ^= 0x01; // one word changed
    std::vector<uint8_t> wrongCount = good;
    PutWord(wrongCount, 8, 33);
    // Its word count of 514 fits 256 rounds and its CRC is right, so only the limit of 255 rounds
    // can refuse it.
    std::vector<uint8_t> tooManyRounds = RecordFromKey(Hex("00"), 256);
    struct {
        const char* what;
        const std::vector<uint8_t>& record;
        std::size_t size;
    } cases[] = {
        {"changed word", changed, changed.size()},
        {"word count not 2r + 2", wrongCount, wrongCount.size()},
        {"fewer bytes than the words need", good, good.size() - 1},
        {"shorter than a header", good, 11},
        {"more than 255 rounds", tooManyRounds, tooManyRounds.size()},
    };
    for (auto& c : cases) {
        EXPECT_FALSE(CRC5KeyTable::CheckRecord(c.record.data(), c.size)) << c.what;
        EXPECT_FALSE(table.Import(c.record.data(), c.size)) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(table.Table(), table.Table() + table.Words()), before) << c.what;
        EXPECT_EQ(table.Rounds(), 16u);
    }
    EXPECT_TRUE(CRC5KeyTable::CheckRecord(good.data(), good.size()));
    // The check leaves the record as it was.
    EXPECT_EQ(good, RecordFromKey(Hex("00"), 16));
}

// A file read ahead in chunks on another thread comes out as the whole file
// enciphered at once, chunks whole but the last, whatever the depth; a sender
// that stops early, and a file that cannot be read, end cleanly.
TEST(EncipheredChunks, ComeOutAsTheWholeFileEncipheredInOrder)
{
    std::vector<uint8_t> record = RecordFromKey(Hex("00112233445566778899aabbccddeeff"), 16);
    CRC5KeyTable table;
    ASSERT_TRUE(table.Import(record.data(), record.size()));
    // 645 bytes: ten whole chunks of 64 and a last one of 5, too short for a cipher block.
    std::string plain(10 * 64 + 5, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 13 + 1);
    std::string path = zvtest::TestHome() + "upload.bin";
    ASSERT_TRUE(zvtest::WriteFile(path, plain));
    std::string whole = plain;
    // 645 / 8 gives 80 blocks, so 640 bytes are enciphered and the last 5 stay plain, as the
    // chunks must leave them too.
    table.Encrypt(reinterpret_cast<uint8_t*>(whole.data()), whole.size() / 8);
    for (std::size_t depth : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(8)}) {
        SCOPED_TRACE(depth);
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        {
            // Lives in a block of its own: its thread reads this descriptor, so it must be gone
            // before the file is rewound for the next reader.
            EncipheredChunks chunks(fd, table, 64, depth);
            std::string out;
            const uint8_t* data = nullptr;
            std::size_t size = 0;
            while (chunks.Next(data, size) && size > 0) {
                EXPECT_TRUE(size == 64 || out.size() + size == plain.size());
                out.append(reinterpret_cast<const char*>(data), size);
            }
            EXPECT_EQ(out, whole);
            EXPECT_TRUE(chunks.Next(data, size));
            EXPECT_EQ(size, 0u);
        }
        ::lseek(fd, 0, SEEK_SET);
        {
            EncipheredChunks early(fd, table, 64, depth);
            const uint8_t* data = nullptr;
            std::size_t size = 0;
            // One chunk is taken and the rest left, so the destructor has to end a reader that has
            // not reached the end of the file.
            ASSERT_TRUE(early.Next(data, size));
        } // stopped with chunks still to read
        ::close(fd);
    }
    // A folder can be opened for reading but read() on it fails, which gives a read error without
    // a broken disk.
    int folder = ::open(zvtest::TestHome().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    EncipheredChunks unreadable(folder, table, 64, 4);
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(unreadable.Next(data, size));
    ::close(folder);
}
