/*
 * Tests the TIFF structure layer on files held in memory, from reading headers, IFDs and tags to
 * writing tags. Byte vectors built by hand, or a new empty file, are wrapped in a GQXMemoryFile
 * and then in a TiffFile, which carries the byte order and the end of data between calls. Reading
 * tests compare results with values placed at known offsets; tests that write a tag check the raw
 * bytes or read it back through the same calls. TiffGetTag, TiffSetTag and TiffSeekIfd are called
 * on a fresh TiffFile, whereas TiffReadIfd is called here only after TiffReadHeader has set the
 * order.
 */
#include "tiff/tifffilestructure.h"

#include "framework/files/gqxmemoryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds TIFF bytes in either byte order.
struct TiffBytes {
    explicit TiffBytes(TiffByteOrder o) : order(o) {}
    // Consulted by each multi-byte write, so changing it halfway would mix two byte orders in one
    // file.
    TiffByteOrder order;
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    // The comma operator runs left to right, which fixes the byte order: 42 becomes 2A 00 for
    // Intel and 00 2A for Motorola.
    void U16(uint16_t v)
    {
        if (order == TiffIntel) {
            U8(v & 0xFF), U8(v >> 8);
        } else {
            U8(v >> 8), U8(v & 0xFF);
        }
    }
    // Both the halves and the bytes within them must swap, so this goes through U16: 0x00010002
    // becomes 02 00 01 00 for Intel and 00 01 00 02 for Motorola.
    void U32(uint32_t v)
    {
        if (order == TiffIntel) {
            U16(v & 0xFFFF), U16(v >> 16);
        } else {
            U16(v >> 16), U16(v & 0xFFFF);
        }
    }
    // The header takes 8 bytes, so an IFD that follows at once has offset 8. A firstIfd of 0 means
    // that there is no IFD yet.
    void Header(uint32_t firstIfd, uint16_t version = 42)
    {
        U8(order == TiffIntel ? 'I' : 'M'), U8(order == TiffIntel ? 'I' : 'M');
        U16(version);
        U32(firstIfd);
    }
    // An entry whose value field is given as raw bytes in file order.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& field)
    {
        U16(tag), U16(type), U32(count);
        // The value field is 4 bytes wide whatever it holds: a shorter field is padded with zeros,
        // and bytes after the fourth are dropped.
        for (size_t i = 0; i < 4; ++i)
            U8(i < field.size() ? field[i] : 0);
    }
    void Entry32(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        U16(tag), U16(type), U32(count), U32(value);
    }
    // A SHORT in the value field, left-justified.
    void EntryShort(uint16_t tag, uint16_t value)
    {
        // In Motorola order 640 must be stored as 02 80 00 00. Entry32 would give 00 00 02 80,
        // from which a reader of the first two bytes gets 0. In Intel order both ways give the
        // same bytes.
        U16(tag), U16(TiffShort), U32(1), U16(value), U16(0);
    }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
};

// A small picture IFD: width 640 (SHORT), 2 inline SHORTs, an inline
// UNDEFINED "0210" and an out-of-line RATIONAL 300/1.
std::vector<uint8_t> SampleTiff(TiffByteOrder order)
{
    TiffBytes t(order);
    t.Header(8);
    t.U16(5);
    t.Entry32(254, TiffLong, 1, 0);
    t.EntryShort(256, 640);
    // Three RATIONAL longs cannot be inline, so the field holds an offset: header 8, count 2, five
    // entries of 12 and the link of 4 put the value at 74. Adding an entry means changing the 5
    // here and the count above.
    t.U16(282), t.U16(TiffRational), t.U32(1), t.U32(8 + 2 + 5 * 12 + 4);
    t.U16(530), t.U16(TiffShort), t.U32(2), t.U16(2), t.U16(1);
    t.Entry(36864, TiffUndefined, 4, {'0', '2', '1', '0'});
    t.U32(0);
    // Has to follow the link directly, since the entry for tag 282 points to this spot.
    t.U32(300), t.U32(1);
    return t.bytes;
}

// Moves the file position to the start and then to the end. The tests go on to call TiffSetTag and
// TiffGetTag on the same file, so those must seek for themselves.
std::vector<uint8_t> Contents(GQXMemoryFile& file)
{
    std::vector<uint8_t> out(file.GetSize());
    file.Rewind();
    file.Read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is cast first because a byte of 0x80 or more shifted by 24 would not fit in a
    // signed int. The caller must make sure that four bytes exist at this index.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// An empty memory file ready for writing.
GQXMemoryFile NewFile()
{
    GQXMemoryFile file;
    file.Open(GQXFile::kCreate | GQXFile::kReadWrite);
    return file;
}

} // namespace

TEST(TiffFileStructure, IntelAndMotorolaFilesReadTheSameValues)
{
    // The same values are laid down in both orders, so each expectation below holds for II and MM
    // alike, and a missed byte swap shows up in one of the two passes.
    for (TiffByteOrder order : {TiffIntel, TiffMotorola}) {
        SCOPED_TRACE(order == TiffIntel ? "II" : "MM");
        std::vector<uint8_t> bytes = SampleTiff(order);
        GQXMemoryFile file(bytes.data(), static_cast<uint32_t>(bytes.size()));
        TiffFile tiff(file);

        TiffHeader header;
        ASSERT_TRUE(TiffReadHeader(tiff, header));
        EXPECT_EQ(tiff.order, order);
        EXPECT_EQ(header.firstIfd, 8u);

        // A SHORT asked into 4 bytes comes back zero-extended.
        uint32_t width = 0xFFFFFFFF;
        // The result is the number of bytes stored in the destination, 4, not the 2 bytes that the
        // SHORT takes in the file. The value of all ones set beforehand would reveal upper bytes
        // left unwritten.
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 256, &width, 4, 0), 4u);
        EXPECT_EQ(width, 640u);
        uint16_t pair[2] = {};
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 530, pair, 4, 0), 4u);
        EXPECT_EQ(pair[0], 2);
        EXPECT_EQ(pair[1], 1);
        // The fifth byte stays zero and ends the string, as the tag's own 4 bytes have no
        // terminator.
        char version[5] = {};
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 36864, version, 4, 0), 4u);
        EXPECT_STREQ(version, "0210");
        uint32_t resolution[2] = {};
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 282, resolution, 8, 0), 8u);
        EXPECT_EQ(resolution[0], 300u);
        EXPECT_EQ(resolution[1], 1u);
        EXPECT_EQ(TiffGetTagSize(tiff, TiffFullImage, 282, 0), 8u);
        // Tag 257 is not in the sample, and an absent tag is reported as 0 bytes.
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 257, &width, 4, 0), 0u);

        // The whole-IFD readers agree with the tag readers.
        TiffIfdImage ifd;
        // The size covers the entries and the link but not the 2-byte count: 5 * 12 + 4 = 64.
        ASSERT_EQ(TiffReadIfd(tiff, 8, ifd), 5u * 12 + 4);
        int at = TiffFindTagIndex(ifd, 282);
        ASSERT_EQ(at, 2);
        uint32_t again[2] = {};
        EXPECT_EQ(TiffReadValueArray(tiff, ifd.entries[at], again, sizeof again), 8u);
        EXPECT_EQ(again[0], 300u);
        // The value needs 8 bytes. With room for 4 the reader reports 0 instead of a partial
        // length.
        EXPECT_EQ(TiffReadValueArray(tiff, ifd.entries[at], again, 4), 0u) << "destination too small";
        EXPECT_EQ(TiffFindTagIndex(ifd, 999), -1);
        // Offset 0 asks for the link in the header, so a walk can start from 0 and go on until 0
        // comes back.
        EXPECT_EQ(TiffNextIfdOffset(tiff, 0), 8);
        EXPECT_EQ(TiffNextIfdOffset(tiff, 8), 0);

        // TiffFindEntry leaves the file just after the entry.
        TiffEntry entry;
        ASSERT_TRUE(TiffFindEntry(tiff, TiffFullImage, 530, entry, 0));
        // Tag 530 is the fourth entry, so the position is 8 + 2 + 48 = 58, where the fifth entry
        // starts.
        EXPECT_EQ(file.GetPosition(), 8u + 2 + 4 * 12);
    }
}

TEST(TiffFileStructure, AnyPairButIntelIsMotorolaAndVersionMustBe42)
{
    std::vector<uint8_t> bytes = SampleTiff(TiffMotorola);
    bytes[0] = 'X', bytes[1] = 'Y';
    GQXMemoryFile file(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TiffFile tiff(file);
    uint32_t width = 0;
    EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 256, &width, 4, 0), 4u);
    EXPECT_EQ(width, 640u);

    bytes = SampleTiff(TiffIntel);
    // Byte 2 is the low byte of the version in Intel order, so this turns 42 into 43.
    bytes[2] = 43;
    GQXMemoryFile wrongVersion(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TiffFile other(wrongVersion);
    TiffHeader header;
    EXPECT_FALSE(TiffReadHeader(other, header));
    EXPECT_EQ(TiffGetTag(other, TiffFullImage, 256, &width, 4, 0), 0u);
    // A bad header gives -1, which keeps it apart from the 0 that marks the end of a chain.
    EXPECT_EQ(TiffNextIfdOffset(other, 0), -1);

    // A header that cannot be read leaves the byte order alone.
    GQXMemoryFile tooShort(bytes.data(), 5);
    TiffFile shortFile(tooShort);
    shortFile.order = TiffMotorola;
    EXPECT_FALSE(TiffReadHeader(shortFile, header));
    EXPECT_EQ(shortFile.order, TiffMotorola);
}

TEST(TiffFileStructure, WalkerFindsKindsPagesAndStopsAtABadFirstEntry)
{
    // IFD0 full image, IFD1 reduced (SubfileType 2), IFD2 and IFD3 pages.
    TiffBytes t(TiffIntel);
    t.Header(8);
    // Each IFD made here takes 2 + 2 * 12 + 4 = 30 bytes, from which the offsets in the calls
    // below follow. The kind entry comes first because the walker judges an IFD by its first
    // entry.
    auto ifd = [&](uint16_t tag, uint16_t type, uint32_t value, uint32_t next, uint16_t width) {
        t.U16(2);
        if (type == TiffShort)
            t.EntryShort(tag, static_cast<uint16_t>(value));
        else
            t.Entry32(tag, type, 1, value);
        t.EntryShort(256, width);
        t.U32(next);
    };
    ifd(254, TiffLong, 0, 38, 100);  // 8..38
    ifd(255, TiffShort, 2, 68, 50);  // 38..68
    ifd(254, TiffLong, 2, 98, 201);  // 68..98: page 2 (the full image was page 1)
    ifd(255, TiffShort, 3, 0, 202);  // 98..128: page 3
    GQXMemoryFile file(t.bytes.data(), t.Size());
    TiffFile tiff(file);

    // A width of 0 means that no IFD matched, as the variable is cleared before each call. Index 7
    // still finds the full image, so the index does not matter for that kind.
    struct Case {
        uint32_t kind;
        uint16_t index;
        uint32_t width;
    } cases[] = {
        {TiffFullImage, 0, 100}, {TiffFullImage, 7, 100}, {TiffReducedImage, 1, 50},
        {TiffPage, 2, 201},      {TiffPage, 3, 202},      {TiffPage, 1, 0},
        {TiffBand, 1, 0},
    };
    for (const Case& c : cases) {
        uint32_t width = 0;
        TiffGetTag(tiff, c.kind, 256, &width, 4, c.index);
        EXPECT_EQ(width, c.width) << "kind " << c.kind << " index " << c.index;
    }
    uint16_t count;
    uint32_t link;
    ASSERT_TRUE(TiffSeekIfd(tiff, TiffPage, count, link, 3));
    // The link is the position of the field that points to the IFD found, here the last 4 bytes of
    // the IFD at 68, not the offset stored in it.
    EXPECT_EQ(link, 98u - 4);
    // This is where the found IFD starts, although the file runs on to 128. The position checked
    // next is just after that IFD's 2-byte count.
    EXPECT_EQ(tiff.endOfData, 98u);
    EXPECT_EQ(file.GetPosition(), 100u);

    // A first entry of count 2 stops the walk: that IFD and all after it are lost.
    std::vector<uint8_t> bad = t.bytes;
    // Skips the IFD's 2-byte count, the tag and the type to reach the low byte of the first
    // entry's count.
    bad[38 + 2 + 4] = 2;
    GQXMemoryFile badFile(bad.data(), static_cast<uint32_t>(bad.size()));
    TiffFile badTiff(badFile);
    uint32_t width = 0;
    EXPECT_EQ(TiffGetTag(badTiff, TiffFullImage, 256, &width, 4, 0), 4u);
    EXPECT_EQ(TiffGetTag(badTiff, TiffReducedImage, 256, &width, 4, 0), 0u);
    EXPECT_EQ(TiffGetTag(badTiff, TiffPage, 256, &width, 4, 2), 0u);
    // So does a NewSubfileType that is not 4 bytes wide.
    bad = t.bytes;
    // Skips the count and the tag to reach the type's low byte, turning LONG into SHORT while the
    // tag stays 254.
    bad[68 + 2 + 2] = TiffShort;
    GQXMemoryFile badType(bad.data(), static_cast<uint32_t>(bad.size()));
    TiffFile badTypeTiff(badType);
    EXPECT_EQ(TiffGetTag(badTypeTiff, TiffPage, 256, &width, 4, 2), 0u);
}

TEST(TiffFileStructure, ALoopingChainEndsWithFailure)
{
    // IFD0 -> IFD1 -> IFD0 ...; neither is a page 5.
    TiffBytes t(TiffMotorola);
    t.Header(8);
    // One entry makes an IFD of 2 + 12 + 4 = 18 bytes, so the second starts at 26 and links back
    // to 8.
    t.U16(1), t.Entry32(254, TiffLong, 1, 0), t.U32(26);
    t.U16(1), t.Entry32(254, TiffLong, 1, 1), t.U32(8);
    GQXMemoryFile file(t.bytes.data(), t.Size());
    TiffFile tiff(file);
    uint16_t count;
    uint32_t link;
    EXPECT_FALSE(TiffSeekIfd(tiff, TiffPage, count, link, 5));
    EXPECT_FALSE(TiffSeekIfd(tiff, TiffBand, count, link, 1));
    // The loop must not spoil a search that can succeed: the second IFD is a reduced image and is
    // met before the chain repeats.
    EXPECT_TRUE(TiffSeekIfd(tiff, TiffReducedImage, count, link, 0));
}

TEST(TiffFileStructure, SetTagOnANewFileWritesHeaderAndFourEntries)
{
    GQXMemoryFile file = NewFile();
    TiffFile tiff(file);
    uint32_t width = 640;
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 256, &width, 4, 0));
    std::vector<uint8_t> b = Contents(file);
    // A new file becomes Intel with its IFD at 8. Besides the width, stored as a LONG (640 is
    // 0x0280), it gets tag 254 and the strip tags 273 and 279 with a count of 0, making 8 + 2 + 48
    // + 4 = 62 bytes.
    std::vector<uint8_t> expected = {'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0,
                                     0xFE, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                     0x00, 1, 4, 0, 1, 0, 0, 0, 0x80, 2, 0, 0,
                                     0x11, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0x17, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0};
    EXPECT_EQ(b, expected);

    // XResolution (8 bytes) goes where the IFD began and moves the IFD by 8.
    uint32_t length = 480;
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 257, &length, 4, 0));
    uint32_t resolution[2] = {72, 1};
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 282, resolution, 8, 0));
    b = Contents(file);
    EXPECT_EQ(Le32(b, 4), 16u);
    EXPECT_EQ(Le32(b, 8), 72u);
    EXPECT_EQ(Le32(b, 12), 1u);
    ASSERT_EQ(Le16(b, 16), 6);
    std::vector<uint16_t> tags;
    for (int i = 0; i < 6; ++i)
        tags.push_back(Le16(b, 18 + 12 * i));
    // The entries stay in ascending tag order: 257 was set after 273 and 279 existed, yet it lands
    // before them.
    EXPECT_EQ(tags, (std::vector<uint16_t>{254, 256, 257, 273, 279, 282}));
    EXPECT_EQ(Le16(b, 18 + 12 * 5 + 2), TiffRational);
    // The entry now holds the offset of the value, 8, where the IFD used to begin.
    EXPECT_EQ(Le32(b, 18 + 12 * 5 + 8), 8u);
    EXPECT_EQ(b.size(), 16u + 2 + 6 * 12 + 4);

    // Everything reads back through the same calls.
    uint32_t readBack[2] = {};
    EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 282, readBack, 8, 0), 8u);
    EXPECT_EQ(readBack[1], 1u);
    EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 257, readBack, 4, 0), 4u);
    EXPECT_EQ(readBack[0], 480u);
}

TEST(TiffFileStructure, SetTagReplacesValuesInPlaceOrAtTheEnd)
{
    GQXMemoryFile file = NewFile();
    TiffFile tiff(file);
    const char first[] = "Scanner A"; // 10 bytes with the zero
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 271, first, sizeof first, 0));
    std::vector<uint8_t> b = Contents(file);
    uint32_t ifd = Le32(b, 4);
    // The 10 bytes of text follow the 8-byte header, which pushes the IFD to 18.
    EXPECT_EQ(ifd, 18u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "Scanner A");

    // Same count: written over the old value; the IFD is rewritten where it was.
    const char same[] = "Scanner B";
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 271, same, sizeof same, 0));
    b = Contents(file);
    EXPECT_EQ(Le32(b, 4), ifd);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "Scanner B");

    // Another count: the value goes to the end of data (the IFD's start) and the IFD moves after it.
    const char longer[] = "Scanner Model C";
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 271, longer, sizeof longer, 0));
    b = Contents(file);
    // The new text takes 16 bytes from 18 on, so the IFD moves to 34.
    EXPECT_EQ(Le32(b, 4), ifd + sizeof longer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[ifd])), "Scanner Model C");
    char readBack[32] = {};
    EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 271, readBack, sizeof readBack, 0), sizeof longer);
    EXPECT_STREQ(readBack, "Scanner Model C");

    // A short value goes inline; strip tags leave the IFD as it was.
    uint16_t orientation = 6;
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 274, &orientation, 2, 0));
    uint32_t strips = 1234;
    // The call reports success although nothing is stored, so a true result for a strip tag does
    // not mean that the value was taken.
    ASSERT_TRUE(TiffSetTag(tiff, TiffFullImage, 273, &strips, 4, 0));
    TiffEntry entry;
    ASSERT_TRUE(TiffFindEntry(tiff, TiffFullImage, 273, entry, 0));
    EXPECT_EQ(entry.count, 0u);
    uint32_t o = 0;
    EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 274, &o, 4, 0), 4u);
    EXPECT_EQ(o, 6u);
}

TEST(TiffFileStructure, SetTagRefusesATagWithoutDefaultType)
{
    GQXMemoryFile file = NewFile();
    TiffFile tiff(file);
    uint16_t value = 1;
    EXPECT_FALSE(TiffSetTag(tiff, TiffFullImage, 700, &value, 2, 0));
    EXPECT_EQ(TiffDefaultType(700), 0);
    EXPECT_EQ(TiffDefaultType(34665), TiffLong);
    EXPECT_EQ(TiffDefaultType(34675), TiffUndefined);
    // Tag 273 has no default type either, yet setting it succeeds in the test above, so a type of
    // 0 is not by itself what decides a refusal.
    EXPECT_EQ(TiffDefaultType(273), 0);
}

TEST(TiffFileStructure, SetTagMakesPagesAndWritesInTheFilesOrder)
{
    // Pages are appended and linked; each carries its PageNumber.
    GQXMemoryFile file = NewFile();
    TiffFile tiff(file);
    for (uint16_t page = 1; page <= 2; ++page) {
        uint32_t width = 100 * page;
        ASSERT_TRUE(TiffSetTag(tiff, TiffPage, 256, &width, 4, page));
    }
    for (uint16_t page = 1; page <= 2; ++page) {
        uint32_t width = 0;
        EXPECT_EQ(TiffGetTag(tiff, TiffPage, 256, &width, 4, page), 4u);
        EXPECT_EQ(width, 100u * page);
        uint16_t number[2] = {};
        EXPECT_EQ(TiffGetTag(tiff, TiffPage, 297, number, 4, page), 4u);
        EXPECT_EQ(number[0], page);
    }

    // A file that starts with a Motorola header gets its IFD and values big-endian.
    TiffBytes header(TiffMotorola);
    // There is a header but no IFD, so the first TiffSetTag has to create one and keep the order
    // found in the header.
    header.Header(0);
    GQXMemoryFile mm(header.bytes.data(), header.Size());
    TiffFile mmTiff(mm);
    uint32_t resolution[2] = {150, 2};
    ASSERT_TRUE(TiffSetTag(mmTiff, TiffFullImage, 283, resolution, 8, 0));
    std::vector<uint8_t> b = Contents(mm);
    // Covers the header's IFD offset 16, the value 150 and 2 at offset 8, and the IFD's count of
    // 4, which is tag 283 plus three others.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 4, b.begin() + 18),
              (std::vector<uint8_t>{0, 0, 0, 16, 0, 0, 0, 150, 0, 0, 0, 2, 0, 4}));
    uint32_t readBack[2] = {};
    EXPECT_EQ(TiffGetTag(mmTiff, TiffFullImage, 283, readBack, 8, 0), 8u);
    EXPECT_EQ(readBack[0], 150u);
    EXPECT_EQ(readBack[1], 2u);
}

// Page 1 is changed while page 2 lies behind it in the file. Growing its IFD on the spot would run
// over page 2's bytes, and moving it without carrying the link along would cut page 2 off.
TEST(TiffFileStructure, SetTagOnAnEarlierIfdKeepsTheChainAndWhatFollows)
{
    GQXMemoryFile file = NewFile();
    TiffFile tiff(file);
    const std::string makes[] = {"First scanner", "Second scanner"};
    for (uint16_t page = 1; page <= 2; ++page) {
        uint32_t width = 100 * page;
        ASSERT_TRUE(TiffSetTag(tiff, TiffPage, 256, &width, 4, page));
        const std::string& make = makes[page - 1];
        ASSERT_TRUE(TiffSetTag(tiff, TiffPage, 271, make.c_str(), uint32_t(make.size() + 1), page));
    }
    // Page 1 gains an entry and an out-of-line value once page 2 follows it.
    uint32_t resolution[2] = {300, 1};
    ASSERT_TRUE(TiffSetTag(tiff, TiffPage, 282, resolution, 8, 1));
    uint16_t orientation = 3;
    ASSERT_TRUE(TiffSetTag(tiff, TiffPage, 274, &orientation, 2, 1));

    for (uint16_t page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        uint32_t width = 0;
        EXPECT_EQ(TiffGetTag(tiff, TiffPage, 256, &width, 4, page), 4u);
        EXPECT_EQ(width, 100u * page);
        char make[32] = {};
        // The length includes the closing zero, so the first text gives 13 + 1 = 14.
        EXPECT_EQ(TiffGetTag(tiff, TiffPage, 271, make, sizeof make, page), makes[page - 1].size() + 1);
        EXPECT_EQ(make, makes[page - 1]);
    }
    uint32_t readBack[2] = {};
    EXPECT_EQ(TiffGetTag(tiff, TiffPage, 282, readBack, 8, 1), 8u);
    EXPECT_EQ(readBack[0], 300u);
    EXPECT_EQ(TiffGetTag(tiff, TiffPage, 274, readBack, 4, 1), 4u);
    EXPECT_EQ(readBack[0], 3u);
    // Changing page 1 must neither add an IFD that counts as a page nor drop one from the chain.
    EXPECT_EQ(TiffCountPages(tiff), 2);
}

TEST(TiffFileStructure, IfdReaderRefusesTruncatedAndOversizedIfds)
{
    std::vector<uint8_t> bytes = SampleTiff(TiffIntel);
    // Cuts the file at byte 46, after three of the five entries. The whole-IFD reader needs all of
    // them and the link, while tag 256 is the second entry and is still there.
    GQXMemoryFile truncated(bytes.data(), 8 + 2 + 3 * 12);
    TiffFile tiff(truncated);
    TiffHeader header;
    ASSERT_TRUE(TiffReadHeader(tiff, header));
    TiffIfdImage ifd;
    EXPECT_EQ(TiffReadIfd(tiff, 8, ifd), 0u);
    // The entries that are there still answer the tag readers.
    uint32_t width = 0;
    EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 256, &width, 4, 0), 4u);

    TiffBytes big(TiffIntel);
    big.Header(8);
    // 5461 * 12 + 4 is 65536, one more than 16 bits can hold; 5460 entries would need 65524. The
    // resize below supplies all these bytes, so the refusal comes from the size and not from a
    // short file.
    big.U16(5461);
    big.bytes.resize(big.bytes.size() + 5461 * 12 + 4);
    GQXMemoryFile bigFile(big.bytes.data(), big.Size());
    TiffFile bigTiff(bigFile);
    ASSERT_TRUE(TiffReadHeader(bigTiff, header));
    EXPECT_EQ(TiffReadIfd(bigTiff, 8, ifd), 0u);
}

// Long chains are walked once each, however they end: at the end, or by
// coming back to an IFD already visited (near the start, the middle or itself).
TEST(TiffFileStructure, LongChainsAreWalkedToTheirEndOrTheirLoop)
{
    // Has to match what the loop below writes for each IFD, 2 + 12 + 4 = 18 bytes, because the
    // links are computed from it.
    constexpr uint32_t kIfdBytes = 2 + kTiffEntrySize + 4;
    struct Case {
        const char* name;
        uint32_t ifds;
        uint32_t lastKind; // 4: a band, found at the end
        // Signed and wider than the offsets, so that -1 can stand beside any index.
        int64_t lastLinksTo; // an IFD's index, or -1 for the end of the chain
        bool found;
    } cases[] = {
        {"100,000 reduced images, then a band", 100000, 4, -1, true},
        {"100,000 without a band, the last back to the first", 100000, 1, 0, false},
        {"100,000 without a band, the last back to the middle", 100000, 1, 50000, false},
        {"one IFD leading to itself", 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffBytes t(TiffIntel);
        t.Header(8);
        for (uint32_t i = 0; i < c.ifds; ++i) {
            const bool last = i + 1 == c.ifds;
            t.U16(1);
            t.Entry32(254, TiffLong, 1, last ? c.lastKind : 1);
            // IFD i starts at 8 + 18 * i, so a link to index 50000 is 900008. The last IFD gets 0
            // or the offset to loop back to; the others point to their successor.
            t.U32(!last ? 8 + kIfdBytes * (i + 1) : c.lastLinksTo < 0 ? 0 : 8 + kIfdBytes * uint32_t(c.lastLinksTo));
        }
        GQXMemoryFile file(t.bytes.data(), t.Size());
        TiffFile tiff(file);
        uint16_t count = 0;
        uint32_t link = 0;
        EXPECT_EQ(TiffSeekIfd(tiff, TiffBand, count, link, 1), c.found);
    }
}
