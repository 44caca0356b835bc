/*
 * Exercises CNvqFormat end to end on files in the test home: pictures are saved, reopened and
 * compared, then containers are damaged on purpose to pin down how reading fails. MakeDib supplies
 * the pixels, a CNvqFormat object writes them, and the result is judged through a second object
 * or, one level lower, by StoredRecord through CNvqChunkFile. Writers often sit in an inner block
 * because leaving it closes the container before the next reader opens it. Failures come in three
 * kinds that the tests keep apart: a CNvqException with a code, a platform::FileException, and a
 * plain false or a handle of -1.
 */
#include "nvqformat.h"

#include "byteorder.h"
#include "codectesting.h"
#include "dibblock.h"
#include "nvqchunkfile.h"
#include "nvqrecords.h"

#include "platform/files/fileexception.h"
#include "platform/system/memoryexception.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using platform::File;

namespace {

std::string PathOf(const std::string& name) { return zvtest::TestHome() + name; }

// A 24-bit packed bitmap with photograph-like rows.
BitmapInfo* MakeDib(int width, int height, unsigned seed = 1)
{
    // The caller owns this block and releases it with CNvqFormat::Free. 2835 pixels per metre is
    // about 72 per inch; the first test checks that the value survives a save.
    BitmapInfo* dib = nvq::AllocateDib(width, height, 24, 2835, 2835);
    codectest::Picture p = codectest::PhotoLike(width, height, seed);
    // One copy for all rows works only while PhotoLike lays out its rows with the same padding as
    // the DIB.
    std::memcpy(nvq::DibBits(dib), p.bytes.data(), p.bytes.size());
    return dib;
}

std::size_t BitsSize(const BitmapInfo* dib)
{
    // DIB rows are padded to 4 bytes, so 70 pixels take 212 bytes rather than 210, and 70 x 50
    // gives 10600. The height must be positive, since it is multiplied as an unsigned size.
    return std::size_t(DibStride(24, dib->bmiHeader.biWidth)) * dib->bmiHeader.biHeight;
}

// Runs fn and turns the CNvqException it throws into its code, so that a test can compare codes in
// one line. Exceptions of other types pass through and fail the test that called it.
template <typename Fn>
int NvqCode(Fn fn)
{
    try {
        fn();
    } catch (const CNvqException& e) {
        return e.m_nError;
    }
    // Reached when nothing was thrown; the callers expect a named error code, so a call that
    // wrongly succeeds shows up as -1.
    return -1;
}

// Reads a picture or thumbnail record straight from its chunk, bypassing CNvqFormat, so a test
// sees what was really stored. The writer must have closed the container first. The result is
// empty when the chunk is missing or cannot be read as a record.
std::optional<nvq::PictureRecord> StoredRecord(const std::string& path, std::uint32_t id = nvq::kChunkPictureHeader)
{
    CNvqChunkFile file;
    file.OpenChunkFile(path, File::modeRead | File::shareDenyNone);
    platform::BlockHandle block = nullptr;
    void* data = nullptr;
    std::uint32_t size = 0;
    std::optional<nvq::PictureRecord> record;
    if (file.GetChunk(id, block, data, &size))
        record = nvq::ReadPictureRecord(data, size);
    // Runs whether or not the chunk was found; the record has already been parsed out of the block
    // by then.
    platform::BlockFree(block);
    return record;
}

// Peak signal-to-noise ratio in decibels over the pixel bytes, row padding included. Both bitmaps
// must have the same size, because only the size of a is consulted. The tests ask for more than
// 30, which corresponds to a mean square error below about 65, or some 8 levels per byte.
double PsnrOf(const BitmapInfo* a, const BitmapInfo* b)
{
    double sum = 0;
    std::size_t n = BitsSize(a);
    // The pixels follow the 40-byte header directly, as there is no palette at 24 bits.
    const std::uint8_t* pa = reinterpret_cast<const std::uint8_t*>(a) + 40;
    const std::uint8_t* pb = reinterpret_cast<const std::uint8_t*>(b) + 40;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(pa[i] - pb[i]) * double(pa[i] - pb[i]);
    // 65025 is 255 squared. Identical pictures would divide by zero, so they score a fixed 99; a
    // difference of 1 in every byte gives about 48.
    return sum == 0 ? 99 : 10 * std::log10(65025 / (sum / double(n)));
}

// Handed to SetDateSource so that the roll info carries a fixed date instead of the day the test
// runs.
CNvqFormat::Date FifthOfMarch1999() { return {1999, 3, 5}; }

// Stores a picture record and picture data in an open container, and closes it.
void StorePicture(CNvqChunkFile& file, const nvq::PictureRecord& record, const std::string& data)
{
    std::uint8_t raw[nvq::kPictureRecordSize];
    nvq::WritePictureRecord(record, raw);
    // Saving under an id the container already holds takes the place of the earlier chunk for
    // later readers; the test with altered frame sizes depends on this.
    file.SaveChunk(nvq::kChunkPictureHeader, raw, sizeof raw, 0, 0, 0);
    file.SaveChunk(nvq::kChunkPictureData, data.data(), std::uint32_t(data.size()), 0, 0, 0);
    file.CloseChunkFile();
}

// Whether the picture at path reads; what was read is freed.
bool ReadsAPicture(const std::string& path)
{
    CNvqFormat picture(path.c_str(), 0);
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    // Tells a false result from success only; an exception passes through to the test. The bits
    // lie in the same block as the header, so a single Free covers both.
    const bool read = picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0);
    if (read)
        CNvqFormat::Free(header);
    return read;
}

} // namespace

// Round trip through each of the methods 0, 3 and 4, one file per method so that no run sees
// another's chunks.
TEST(NvqFormat, SavesAndReadsEveryStorageMethod)
{
    BitmapInfo* dib = MakeDib(70, 50);
    for (int method : {0, 3, 4}) {
        SCOPED_TRACE(method);
        std::string path = PathOf("m" + std::to_string(method) + ".nvq");
        {
            CNvqFormat picture(path.c_str(), File::modeCreate | File::modeWrite);
            ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, method, 90, 0, 0));
        }
        CNvqFormat picture(path.c_str(), File::modeRead);
        BitmapInfo* header = nullptr;
        std::uint8_t* bits = nullptr;
        ASSERT_TRUE(picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0));
        EXPECT_EQ(header->bmiHeader.biWidth, 70);
        EXPECT_EQ(header->bmiHeader.biHeight, 50);
        EXPECT_EQ(header->bmiHeader.biXPelsPerMeter, 2835);
        // The two results are one allocation, with bits pointing just behind the header; this is
        // why freeing the header is enough.
        EXPECT_EQ(bits, nvq::DibBits(header));
        // Method 0 must return the pixels byte for byte, while 3 and 4 lose some detail and are
        // held to a quality floor.
        if (method == 0)
            EXPECT_EQ(std::memcmp(bits, nvq::DibBits(dib), BitsSize(dib)), 0);
        else
            EXPECT_GT(PsnrOf(header, dib), 30.0);
        CNvqFormat::Free(header);
        EXPECT_EQ(picture.WhichThumbnailsStored(), 0u);
        std::string bytes = zvtest::ReadFile(path);
        // The signature depends on the method: method 4 marks the file as NVQ98A, the other two as
        // NVQ94A.
        EXPECT_EQ(bytes.substr(0, 6), method == 4 ? "NVQ98A" : "NVQ94A");
        // Bytes 10 and 11 hold the container's state, which must read as committed once the writer
        // is closed and the reader has only looked.
        EXPECT_EQ(nvq::GetU16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 10), CNvqChunkFile::kCommitted);
    }
    CNvqFormat::Free(dib);
}

// The meaning of -1 for method and quality depends on the file. With no picture stored yet it
// gives method 4 at quality 75; with one present it keeps that picture's own settings.
TEST(NvqFormat, DefaultMethodAndQuality)
{
    BitmapInfo* dib = MakeDib(32, 32);
    std::string path = PathOf("defaults.nvq");
    {
        CNvqFormat picture(path.c_str(), File::modeCreate | File::modeWrite);
        ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, -1, -1, 0, 0));
    }
    auto record = StoredRecord(path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->method, 4);
    EXPECT_EQ(record->quality, 75);
    {
        CNvqFormat picture(path.c_str(), File::modeWrite);
        ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 50, 0, 0));
        // The save just before stored method 3 at quality 50, so this one has to pick up 3 and 50
        // rather than fall back to 4 and 75.
        ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, -1, -1, 0, 0));
    }
    record = StoredRecord(path);
    EXPECT_EQ(record->method, 3);
    EXPECT_EQ(record->quality, 50);
    CNvqFormat::Free(dib);
}

// Arguments are checked before the container is touched: each bad save throws its own code, and
// the file ends up no longer than an empty container.
TEST(NvqFormat, RefusesBadSavesBeforeWriting)
{
    BitmapInfo* dib = MakeDib(16, 16);
    BitmapInfo* gray = nvq::AllocateDib(16, 16, 8, 0, 0);
    BitmapInfo* wide = nvq::AllocateDib(16, 16, 32, 0, 0);
    std::string path = PathOf("refuse.nvq");
    CNvqFormat unopened;
    EXPECT_EQ(NvqCode([&] { unopened.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 75, 0, 0); }), kNvqNotOpened);
    CNvqFormat picture(path.c_str(), File::modeCreate | File::modeWrite);
    struct Case {
        const char* name;
        BitmapInfo* header;
        bool bits;
        // The expected code belongs to the one argument that is wrong in the row. Quality is tried
        // just outside its range: 101 above it, and -2 below it because -1 asks for the default.
        // Quality 0 is refused with method 4.
        int method, quality, code;
    } cases[] = {
        {"no header", nullptr, true, 3, 75, kNvqNoHeader},
        {"8 bits", gray, true, 3, 75, kNvqNot24Bit},
        {"32 bits", wide, true, 3, 75, kNvqNot24Bit},
        {"no bits", dib, false, 3, 75, kNvqNoBits},
        {"method 1", dib, true, 1, 75, kNvqBadStorageMethod},
        {"quality 101", dib, true, 3, 101, kNvqQualityOutOfRange},
        {"quality -2", dib, true, 3, -2, kNvqQualityOutOfRange},
        {"quality 0 for a stream", dib, true, 4, 0, kNvqQualityOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DibBits needs a real header, so the first row passes null bits as well. It still expects
        // kNvqNoHeader, which fixes the order of the checks: header before bits.
        std::uint8_t* bits = c.bits && c.header ? nvq::DibBits(c.header) : nullptr;
        EXPECT_EQ(NvqCode([&] { picture.SaveBitsAndHeader(c.header, bits, nullptr, nullptr, c.method, c.quality, 0, 0); }),
                  c.code);
    }
    picture.Close();
    // 204 bytes is the length of a container that was created and closed without a chunk; a
    // refused save that wrote something would make it longer.
    EXPECT_EQ(zvtest::ReadFile(path).size(), 204u);
    for (BitmapInfo* b : {dib, gray, wide})
        CNvqFormat::Free(b);
}

// Covers the thumbnail mask, in which bit n stands for size n: saving with a mask, making a
// missing size on request, regenerating stored sizes when the picture changes, and pictures too
// small to shrink.
TEST(NvqFormat, ThumbnailsAreMadeStoredAndRegenerated)
{
    BitmapInfo* dib = MakeDib(640, 480);
    std::string path = PathOf("thumbs.nvq");
    {
        CNvqFormat picture(path.c_str(), File::modeCreate | File::modeWrite);
        ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 75, 1, 0));
        EXPECT_EQ(picture.WhichThumbnailsStored(), 1u);
    }
    auto record = StoredRecord(path, nvq::ThumbnailHeaderChunk(0));
    ASSERT_TRUE(record);
    // The 640 x 480 picture keeps its 4:3 shape: at width 64 the height is 64 * 480 / 640 = 48.
    EXPECT_EQ(record->width, 64);
    EXPECT_EQ(record->height, 48);
    EXPECT_EQ(record->quality, 75);
    {
        // A read-only object makes a missing size every time and stores nothing.
        CNvqFormat picture(path.c_str(), File::modeRead);
        // Mask 0 falls back to size 0, the stored 64 x 48. Mask 12 names sizes 2 and 3 and yields
        // the smaller, size 2: 102 * 480 / 640 = 76.5, cut to 76.
        for (unsigned mask : {0u, 12u}) {
            BitmapInfo* header = nullptr;
            std::uint8_t* bits = nullptr;
            ASSERT_TRUE(picture.GetThumbnail(header, bits, mask));
            EXPECT_EQ(header->bmiHeader.biWidth, mask == 0 ? 64 : 102);
            EXPECT_EQ(header->bmiHeader.biHeight, mask == 0 ? 48 : 76);
            CNvqFormat::Free(header);
        }
        EXPECT_EQ(picture.WhichThumbnailsStored(), 1u);
    }
    {
        // A writable one stores what it made; re-saving regenerates the stored sizes only.
        CNvqFormat picture(path.c_str(), File::modeWrite);
        platform::BlockHandle thumb = picture.GetThumbnail(8u);
        // This form returns a block handle, and -1 rather than null is its failure value.
        ASSERT_NE(thumb, reinterpret_cast<platform::BlockHandle>(-1));
        CNvqFormat::Free(platform::BlockLock(thumb));
        // 9 is bit 0 from the first save plus bit 3 just made.
        EXPECT_EQ(picture.WhichThumbnailsStored(), 9u);
        BitmapInfo* other = MakeDib(300, 200, 7);
        // The mask is 0 here, so no new size is requested; sizes 0 and 3 are still remade from the
        // new picture instead of being dropped or left showing the old one.
        ASSERT_TRUE(picture.SaveBitsAndHeader(other, nvq::DibBits(other), nullptr, nullptr, 3, 75, 0, 0));
        EXPECT_EQ(picture.WhichThumbnailsStored(), 9u);
        CNvqFormat::Free(other);
    }
    // Proof that size 3 was remade: 300 x 200 has a 3:2 shape, and 136 * 200 / 300 = 90.67 is cut
    // to 90. The old 4:3 picture could not give these sides.
    EXPECT_EQ(StoredRecord(path, nvq::ThumbnailHeaderChunk(3))->width, 136);
    EXPECT_EQ(StoredRecord(path, nvq::ThumbnailHeaderChunk(3))->height, 90);

    // A picture smaller than every size is stored unchanged as each.
    BitmapInfo* small = MakeDib(50, 40);
    std::string smallPath = PathOf("small.nvq");
    CNvqFormat picture(smallPath.c_str(), File::modeCreate | File::modeWrite);
    // The mask asks for sixteen sizes, but only four exist, so the stored mask comes out as 15.
    ASSERT_TRUE(picture.SaveBitsAndHeader(small, nvq::DibBits(small), nullptr, nullptr, 3, 75, 0xFFFF, 0));
    EXPECT_EQ(picture.WhichThumbnailsStored(), 15u);
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    ASSERT_TRUE(picture.GetThumbnail(header, bits, 4));
    EXPECT_EQ(header->bmiHeader.biWidth, 50);
    EXPECT_GT(PsnrOf(header, small), 30.0);
    CNvqFormat::Free(header);
    CNvqFormat::Free(small);
    CNvqFormat::Free(dib);
}

// Rotation is kept as an angle beside the stored pixels. AddRotation changes the angle, and the
// reading calls apply it, so headers, pixels and thumbnails come back turned.
TEST(NvqFormat, RotationTurnsPictureAndThumbnails)
{
    BitmapInfo* dib = MakeDib(40, 30);
    std::string path = PathOf("turn.nvq");
    CNvqFormat picture(path.c_str(), File::modeCreate | File::modeWrite);
    // Method 0 keeps the pixels exact, which lets the turned picture be compared byte for byte.
    ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 0, 75, 0, 0));
    EXPECT_EQ(picture.AddRotation(90), 90);
    BitmapInfo* header = nullptr;
    ASSERT_TRUE(picture.GetHeader(header));
    EXPECT_EQ(header->bmiHeader.biWidth, 30);
    EXPECT_EQ(header->bmiHeader.biHeight, 40);
    CNvqFormat::Free(header);
    std::uint8_t* bits = nullptr;
    ASSERT_TRUE(picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0));
    // Turned clockwise: the displayed top row is the source's left column read bottom to top.
    const std::size_t from = DibStride(24, 40), to = DibStride(24, 30);
    // DIB rows run bottom to top, so row 39 is the top one of the turned picture. Its pixel sy
    // must equal the first pixel of source row sy, and sy 0 is the source's bottom row.
    for (int sy = 0; sy < 30; ++sy)
        ASSERT_EQ(std::memcmp(bits + 39 * to + 3 * sy, nvq::DibBits(dib) + sy * from, 3), 0);
    // A thumbnail given as displayed is stored in the stored orientation and comes back upright.
    ASSERT_TRUE(picture.SetThumbnail(header, bits, 1));
    CNvqFormat::Free(header);
    BitmapInfo* thumb = nullptr;
    ASSERT_TRUE(picture.GetThumbnail(thumb, bits, 1));
    EXPECT_EQ(thumb->bmiHeader.biWidth, 30);
    EXPECT_EQ(thumb->bmiHeader.biHeight, 40);
    CNvqFormat::Free(thumb);

    struct Step {
        // The angle starts at 90 from the call above and carries over from row to row. The return
        // value is the part of the request that was applied: 360 and 450 lose their full turns and
        // give 0 and 90, while 45 is no quarter turn and gives 0. In the last row 180 - 270 leaves
        // -90, so a stored angle may be negative.
        int add, returned, stored;
    } steps[] = {{90, 90, 180}, {-90, -90, 90}, {360, 0, 90}, {45, 0, 90}, {450, 90, 180}, {-270, -270, -90}};
    for (const Step& s : steps) {
        EXPECT_EQ(picture.AddRotation(s.add), s.returned);
        ASSERT_TRUE(picture.GetHeader(header));
        // Comparing with 0 rather than 90 also catches -90, because the remainder keeps the sign
        // in C++.
        bool quarter = s.stored % 180 != 0;
        EXPECT_EQ(header->bmiHeader.biWidth, quarter ? 30 : 40);
        CNvqFormat::Free(header);
    }
    CNvqFormat::Free(dib);
}

// The text chunks, the sound and the sharpening value go in through one object and must come back
// through another. They are written before any picture exists, so the later save must leave them
// in place.
TEST(NvqFormat, TextsRollInfoSoundAndSharpening)
{
    // The date source is static and outlives the objects here, so the test resets it to null at
    // the end for the tests that follow.
    CNvqFormat::SetDateSource(FifthOfMarch1999);
    std::string path = PathOf("texts.nvq");
    {
        CNvqFormat picture(path.c_str(), File::modeCreate | File::modeWrite);
        // A text that was never stored reads as an empty string and does not throw.
        EXPECT_EQ(picture.GetRollInfo(), "");
        EXPECT_EQ(picture.GetCaption(), "");
        picture.SetCaption("A caption");
        picture.SetDescription("Described");
        picture.SetSound("/sounds/a.wav");
        picture.SetImageFileName("PIC01.NVQ");
        picture.SetRollInfo("12345678", "01");
        picture.SetSoundData("RIFF", 4);
        EXPECT_EQ(picture.GetSharpening(), 0);
        BitmapInfo* dib = MakeDib(20, 20);
        // The last argument is the sharpening amount. It is stored with the picture, which is why
        // GetSharpening returned 0 before this save and 12 after reopening.
        ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 75, 0, 12));
        CNvqFormat::Free(dib);
    }
    CNvqFormat picture(path.c_str(), File::modeRead);
    EXPECT_EQ(picture.GetCaption(), "A caption");
    EXPECT_EQ(picture.GetDescription(), "Described");
    EXPECT_EQ(picture.GetSound(), "/sounds/a.wav");
    EXPECT_EQ(picture.GetImageFileName(), "PIC01.NVQ");
    // Only the roll and frame texts were passed in; the date is added from the date source, month
    // before day.
    EXPECT_EQ(picture.GetRollInfo(), "12345678 01 03/05/1999");
    EXPECT_EQ(picture.GetSharpening(), 12);
    void* sound = nullptr;
    EXPECT_EQ(picture.GetSoundData(sound), 4u);
    EXPECT_EQ(std::memcmp(sound, "RIFF", 4), 0);
    // GetSoundData hands out a block that the caller must free, as with bitmaps.
    CNvqFormat::Free(sound);
    CNvqFormat::SetDateSource(nullptr);
}

// Sharpening 10 alters what is encoded, so the library must work on a copy; the caller's buffer is
// compared with a snapshot taken before the save.
TEST(NvqFormat, SharpeningSavesLeaveTheCallersPixelsAlone)
{
    BitmapInfo* dib = MakeDib(30, 20);
    std::vector<std::uint8_t> before(nvq::DibBits(dib), nvq::DibBits(dib) + BitsSize(dib));
    CNvqFormat picture(PathOf("sharp.nvq").c_str(), File::modeCreate | File::modeWrite);
    ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 90, 0, 10));
    EXPECT_EQ(std::memcmp(before.data(), nvq::DibBits(dib), before.size()), 0);
    CNvqFormat::Free(dib);
}

// Follows one path through its states: missing, empty, container without a picture, and container
// with one. IsNvqFile answers differently in each, and the open flags decide whether old contents
// survive.
TEST(NvqFormat, OpenFlagsAndIsNvqFile)
{
    std::string path = PathOf("open.nvq");
    EXPECT_EQ(CNvqFormat::IsNvqFile(path.c_str()), 0xFFFFFFFFu);
    ASSERT_TRUE(zvtest::WriteFile(path, ""));
    EXPECT_EQ(CNvqFormat::IsNvqFile(path.c_str()), 0u);
    // Creating needs the write bit, value 1; 0x1002 lacks it and is refused with a code.
    EXPECT_EQ(NvqCode([&] { CNvqFormat p(path.c_str(), 0x1002); }), kNvqCreateWithoutWrite);
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SetCaption("kept");
    }
    EXPECT_EQ(CNvqFormat::IsNvqFile(path.c_str()), 3u); // a container without picture data
    {
        // The added bit 0x2000 keeps the contents of an existing file. The next open uses 0x1001
        // without it and finds the caption gone.
        CNvqFormat picture(path.c_str(), 0x3001);
        EXPECT_EQ(picture.GetCaption(), "kept");
    }
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        EXPECT_EQ(picture.GetCaption(), "");
        BitmapInfo* dib = MakeDib(8, 8);
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 4, 75, 0, 0);
        CNvqFormat::Free(dib);
    }
    // The 5 goes with the picture saved by method 4. The memory form gives the same answer from
    // the first six bytes alone, so the signature is enough.
    EXPECT_EQ(CNvqFormat::IsNvqFile(path.c_str()), 5u);
    std::string bytes = zvtest::ReadFile(path);
    EXPECT_EQ(CNvqFormat::IsNvqFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), 6), 5u);

    CNvqFormat unopened;
    EXPECT_EQ(NvqCode([&] { unopened.GetCaption(); }), kNvqNotOpened);
    EXPECT_EQ(NvqCode([&] { unopened.WhichThumbnailsStored(); }), kNvqNotOpened);
    BitmapInfo* header = nullptr;
    CNvqFormat empty(PathOf("empty.nvq").c_str(), 0x1001);
    // The container is open but empty, so the error concerns the missing record and not the
    // opening.
    EXPECT_EQ(NvqCode([&] { empty.GetHeader(header); }), kNvqNoPictureHeader);
}

// A file that is no container can still be opened if a companion with the same base name and the
// extension ZTM describes it. The first attempt throws because the companion does not exist yet.
TEST(NvqFormat, CompanionFiles)
{
    std::string picturePath = PathOf("shot.jpg");
    ASSERT_TRUE(zvtest::WriteFile(picturePath, "not a container"));
    EXPECT_EQ(NvqCode([&] { CNvqFormat p(picturePath.c_str(), 0); }), kNvqNotAContainer);
    {
        CNvqFormat companion(PathOf("shot.ZTM").c_str(), 0x1001);
        // The companion must name the picture it belongs to; the name is matched without regard to
        // case, since SHOT.jpg here stands for shot.jpg.
        companion.SetImageFileName(PathOf("SHOT.jpg").c_str());
        companion.SetCaption("from the companion");
    }
    CNvqFormat picture(picturePath.c_str(), 0);
    EXPECT_EQ(picture.GetCaption(), "from the companion");
}

// The same container is read from a byte buffer and from a File the caller opened, and both must
// give the caption stored through the path form.
TEST(NvqFormat, ReadsFromMemoryAndCallersFiles)
{
    std::string path = PathOf("mem.nvq");
    BitmapInfo* dib = MakeDib(24, 16);
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 80, 0, 0);
        picture.SetCaption("memory");
    }
    std::string bytes = zvtest::ReadFile(path);
    CNvqFormat picture(reinterpret_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()));
    EXPECT_EQ(picture.GetCaption(), "memory");
    platform::BlockHandle handle = picture.GetDibHandle(nullptr, nullptr, 0);
    ASSERT_NE(handle, reinterpret_cast<platform::BlockHandle>(-1));
    EXPECT_GT(PsnrOf(static_cast<BitmapInfo*>(platform::BlockLock(handle)), dib), 30.0);
    // Balances the lock taken for the comparison; the block is then locked once more, because Free
    // takes the pointer and not the handle.
    platform::BlockUnlock(handle);
    CNvqFormat::Free(platform::BlockLock(handle));
    picture.Close();

    File file;
    ASSERT_TRUE(file.Open(path, File::modeRead));
    CNvqFormat fromFile(file, 0);
    EXPECT_EQ(fromFile.GetCaption(), "memory");
    fromFile.Close();
    // A File passed in by the caller remains the caller's: Close detaches from it without closing
    // it.
    EXPECT_TRUE(file.IsOpen());
    File closed;
    EXPECT_EQ(NvqCode([&] { CNvqFormat p(closed, 0); }), kNvqNotOpened);
    CNvqFormat::Free(dib);
}

// Two damages to the same file with two different outcomes: a record that contradicts its stream
// makes reading return false, while an unusable record throws kNvqNoPictureHeader.
TEST(NvqFormat, DamagedRecordsAndStreamsFailCleanly)
{
    BitmapInfo* dib = MakeDib(40, 40);
    std::string path = PathOf("damaged.nvq");
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 80, 0, 0);
    }
    // A record that announces a bigger picture than the stream holds: refused, nothing written past the block.
    {
        CNvqChunkFile file;
        file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
        // Only the record is replaced. The stream still holds 40 x 40 pixels, a hundredth of the
        // 400 x 400 now announced.
        nvq::PictureRecord record{400, 400, 24, 0, 0, 3, 80};
        std::uint8_t raw[nvq::kPictureRecordSize];
        nvq::WritePictureRecord(record, raw);
        file.SaveChunk(nvq::kChunkPictureHeader, raw, sizeof raw, 0, 0, 0);
        file.CloseChunkFile();
    }
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    {
        CNvqFormat picture(path.c_str(), 0);
        EXPECT_FALSE(picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0));
    }
    // A record shorter than 36 bytes counts as absent.
    {
        CNvqChunkFile file;
        file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
        file.SaveChunk(nvq::kChunkPictureHeader, "short", 5, 0, 0, 0);
        file.CloseChunkFile();
    }
    CNvqFormat picture(path.c_str(), 0);
    EXPECT_EQ(NvqCode([&] { picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0); }), kNvqNoPictureHeader);
    CNvqFormat::Free(dib);
}

// A save that runs out of room must return false and leave the earlier picture readable through
// the same object, which requires the old chunks to stay in force until the new ones are complete.
TEST(NvqFormat, FailedEncodeKeepsTheOldPicture)
{
    BitmapInfo* dib = MakeDib(64, 64);
    std::string path = PathOf("keep.nvq");
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 80, 0, 0);
    }
    // The same container in a buffer that cannot grow: the new stream does not fit.
    std::string bytes = zvtest::ReadFile(path);
    // The 300 spare bytes leave some room to start writing but far too little for a 200 x 200
    // picture at quality 95.
    bytes.resize(bytes.size() + 300);
    platform::MemFile memory(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    memory.SetHandle(0);
    BitmapInfo* other = MakeDib(200, 200, 9);
    {
        CNvqFormat picture(memory, File::modeWrite);
        EXPECT_FALSE(picture.SaveBitsAndHeader(other, nvq::DibBits(other), nullptr, nullptr, 3, 95, 0, 0));
        BitmapInfo* header = nullptr;
        std::uint8_t* bits = nullptr;
        ASSERT_TRUE(picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0));
        EXPECT_EQ(header->bmiHeader.biWidth, 64);
        EXPECT_GT(PsnrOf(header, dib), 30.0);
        CNvqFormat::Free(header);
    }
    CNvqFormat::Free(other);
    CNvqFormat::Free(dib);
}

// SaveDibHandle opens the file itself, saves, and leaves the object open in the mode the flags
// asked for. The handle stays with the caller, who frees the bitmap at the end.
TEST(NvqFormat, SaveDibHandleEndsOpenedAsAsked)
{
    BitmapInfo* dib = MakeDib(16, 16);
    platform::BlockHandle handle = nvq::BlockOf(dib);
    std::string path = PathOf("dibhandle.nvq");
    CNvqFormat picture;
    EXPECT_EQ(NvqCode([&] { picture.SaveDibHandle(nullptr, path.c_str(), 0x1000, nullptr, nullptr, 3, 75, 0, 0); }), kNvqNoBitmapHandle);
    // Without the create flag the file must exist. This call throws because the refused call
    // before it created none.
    EXPECT_THROW(picture.SaveDibHandle(handle, path.c_str(), 0, nullptr, nullptr, 3, 75, 0, 0), platform::FileException);
    ASSERT_TRUE(picture.SaveDibHandle(handle, path.c_str(), 0x1000, nullptr, nullptr, 3, 75, 0, 0));
    try {
        picture.SetCaption("read only now");
        FAIL();
    } catch (const platform::FileException& e) {
        // Flags 0x1000 carry no write access, so the save succeeds but the object is read-only
        // afterwards, and setting a text is denied.
        EXPECT_EQ(e.m_cause, platform::FileException::accessDenied);
    }
    // Flags 0 work now that the file exists. Quality 60 in the stored record shows that this save
    // replaced the one at 75.
    ASSERT_TRUE(picture.SaveDibHandle(handle, path.c_str(), 0, nullptr, nullptr, 3, 60, 0, 0));
    picture.Close();
    EXPECT_EQ(StoredRecord(path)->quality, 60);
    CNvqFormat::Free(dib);
}

// Saves two pictures in turn and then again on two threads, and expects identical files. State
// shared between encoders would show up as a difference. The bitmaps are shared but only read, and
// each call has its own object and file.
TEST(NvqFormat, TwoThreadsSaveAsOneAfterTheOther)
{
    BitmapInfo* a = MakeDib(300, 200, 1);
    BitmapInfo* b = MakeDib(200, 300, 2);
    auto save = [](BitmapInfo* dib, const std::string& name) {
        CNvqFormat picture(PathOf(name).c_str(), 0x1001);
        // Mask 15 makes all four thumbnails too, so more encodes overlap between the threads.
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 75, 15, 0);
    };
    save(a, "a.nvq");
    save(b, "b.nvq");
    std::thread t1([&] { save(a, "a2.nvq"); });
    std::thread t2([&] { save(b, "b2.nvq"); });
    // Both threads must have ended, and so closed their files, before the files are compared.
    t1.join();
    t2.join();
    EXPECT_EQ(zvtest::ReadFile(PathOf("a.nvq")), zvtest::ReadFile(PathOf("a2.nvq")));
    EXPECT_EQ(zvtest::ReadFile(PathOf("b.nvq")), zvtest::ReadFile(PathOf("b2.nvq")));
    CNvqFormat::Free(a);
    CNvqFormat::Free(b);
}

// Method 0 has no stream to check against, so the size computed from the record must be held
// against the length of the data, here 4096 bytes.
TEST(NvqFormat, RawPicturesThatTheirDataCannotHoldAreRefused)
{
    // Found by fuzzing: a bit count whose low 16 bits look sound; and a small
    // file that announces a picture of gigabytes.
    for (nvq::PictureRecord record : {nvq::PictureRecord{17, 11, 0x10018, 0, 0, 0, 75},
                                      nvq::PictureRecord{30000, 30000, 24, 0, 0, 0, 75}}) {
    std::string path = PathOf("depth.nvq");
    {
        CNvqChunkFile file;
        file.CreateOpenChunkFile(path, true, true);
        StorePicture(file, record, std::string(4096, 'd'));
    }
    EXPECT_FALSE(ReadsAPicture(path));
    }
}

// Damages only the rotation chunk and expects the three reading calls to throw. A block left
// behind on the way out has no owner here, so only a leak checker would report it.
TEST(NvqFormat, DamagedRotationChunkLeaksNothing)
{
    // Found by fuzzing: the header block was made before the rotation chunk was read.
    BitmapInfo* dib = MakeDib(16, 16);
    std::string path = PathOf("rotation.nvq");
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 0, 75, 0, 0);
        picture.AddRotation(90);
    }
    CNvqFormat::Free(dib);
    std::string bytes = zvtest::ReadFile(path);
    // The id 6000 is 0x1770, stored low byte first as 70 17 00 00. The length 6 is given because
    // the pattern contains zero bytes, and the search runs from the end of the file.
    std::size_t frame = bytes.rfind(std::string("<\x70\x17\0\0:", 6)); // the rotation chunk (id 6000)
    ASSERT_NE(frame, std::string::npos);
    // Overwrites the colon that closes the matched pattern, so the id is intact but the chunk's
    // frame is not.
    bytes[frame + 5] = '!';
    ASSERT_TRUE(zvtest::WriteFile(path, bytes));
    CNvqFormat picture(path.c_str(), 0);
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    EXPECT_THROW(picture.GetHeader(header), platform::FileException);
    EXPECT_THROW(picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0), platform::FileException);
    EXPECT_THROW(picture.GetThumbnail(header, bits, 1), platform::FileException);
}

// A few kilobytes announcing a giant picture (its frame and its record both
// say so): refused before any picture-sized block is made, by every reader.
TEST(NvqFormat, AStreamTooShortForTheSizeItAnnouncesIsRefused)
{
    struct Case {
        const char* name;
        int method;
        int width, height;
    } cases[] = {
        {"30000 x 30000, stream", 3, 30000, 30000},
        {"65500 x 20000, stream", 3, 65500, 20000},
        {"30000 x 30000, arithmetic", 4, 30000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapInfo* dib = MakeDib(256, 256);
        std::string path = PathOf("announcing.nvq");
        ::unlink(path.c_str());
        {
            // Starts from a sound 256 x 256 picture, so the announced size is the only thing wrong
            // with the file later.
            CNvqFormat picture(path.c_str(), 0x1001);
            ASSERT_TRUE(picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, c.method, 75, 0, 0));
        }
        CNvqFormat::Free(dib);
        {
            CNvqChunkFile file;
            file.OpenChunkFile(path, CNvqChunkFile::kDefaultOpenMode);
            std::optional<nvq::PictureRecord> record = nvq::ReadRecordChunk(file, nvq::kChunkPictureHeader);
            ASSERT_TRUE(record);
            platform::BlockHandle block = nullptr;
            void* data = nullptr;
            std::uint32_t size = 0;
            ASSERT_TRUE(file.GetChunk(nvq::kChunkPictureData, block, data, &size));
            // Copies the stream out before its block is freed, since it is edited and stored again
            // below.
            std::string stream(static_cast<const char*>(data), size);
            platform::BlockFree(block);
            // The frame: precision 8, height and width 256 (big-endian), three components.
            const std::size_t frame = stream.find(std::string("\x08\x01\x00\x01\x00\x03", 6));
            ASSERT_NE(frame, std::string::npos);
            // Sizes take two bytes, high byte first: 30000 is 0x7530 and becomes 75 30. Height
            // comes before width in the frame.
            stream[frame + 1] = char(c.height >> 8), stream[frame + 2] = char(c.height);
            stream[frame + 3] = char(c.width >> 8), stream[frame + 4] = char(c.width);
            // The record is changed to match the frame. If the two disagreed, a reader could
            // refuse the file for that reason, and the length of the stream would go untested.
            record->width = c.width;
            record->height = c.height;
            StorePicture(file, *record, stream);
        }
        EXPECT_FALSE(ReadsAPicture(path));
        {
            CNvqFormat picture(path.c_str(), 0);
            EXPECT_EQ(picture.GetDibHandle(nullptr, nullptr, 0), reinterpret_cast<platform::BlockHandle>(-1));
        }
        std::string bytes = zvtest::ReadFile(path);
        std::uint8_t* out = nullptr;
        std::uint32_t length = 0;
        EXPECT_FALSE(CNvqFormat::NvqToJpeg(reinterpret_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()),
                                           &out, &length));
        std::free(out);
        // Cleared so that the second free cannot release the same pointer again if RotateNvq
        // leaves it untouched on failure.
        out = nullptr;
        EXPECT_FALSE(CNvqFormat::RotateNvq(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                           std::uint32_t(bytes.size()), CNvqFormat::kRotate90, &out, &length));
        std::free(out);
    }
}
