/*
 * Checks the Exif writer in its two forms: a block inside a JPEG segment and the head of a TIFF
 * file whose strips the caller adds. A property set goes to the document, the document writes into
 * a memory file, and a small IFD parser in this file turns the bytes into entries whose tags,
 * counts and offsets are compared with fixed positions. The same bytes also go back through the
 * document's own reader, to exiftool and Exiv2, and against stored reference files. Offsets count
 * from the TIFF header, so in a segment 12 is added to get a file position, and in a TIFF file
 * nothing.
 */
#include "exifblockbuilder.h"
#include "exifpeers.h"
#include "gqxexifimagedocfile.h"
#include "gqxpropertyset.h"
#include "propertyids.h"
#include "tiff/tifffilestructure.h"

#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace exiftest;

namespace {

// Only RGB and gray work here: a mode other than ModeRGB gets a one-component pattern and is
// written as gray. The row distance follows the component count, 192 bytes for 64 RGB pixels and
// 64 for gray.
std::unique_ptr<GQXMemoryImage> Picture(int width, int height, ColourMode mode)
{
    jpegtest::Pixels p = jpegtest::Pattern(width, height, mode == ModeRGB ? 3 : 1);
    auto image = std::make_unique<GQXMemoryImage>();
    image->Create(mode, int16_t(width), int16_t(height), nullptr);
    GQRect all = image->Bounds();
    image->WriteRect(p.bytes.data(), width * p.components, &all, mode == ModeRGB ? ChannelsRGB : ChannelsGray, 1, 0);
    return image;
}

std::vector<uint8_t> Contents(GQXMemoryFile& file)
{
    std::vector<uint8_t> out(file.GetSize());
    // Writing leaves the position at the end, so the file has to be rewound before it is read. The
    // read moves the position again, which is why a test that checks GetPosition does so before
    // calling this.
    file.Rewind();
    file.Read(out.data(), uint32_t(out.size()));
    return out;
}

// Puts the bytes together by hand, so the result does not depend on the byte order of the machine.
// The bytes 2A 00 give 42. Both at and at + 1 must lie inside b.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted
    // by 24 would not fit in a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// One 12-byte IFD entry as stored. The value field holds the data itself when that fits in 4
// bytes, otherwise its offset from the TIFF header. In Intel order a single short such as 1 also
// reads as 1 here, since its low byte comes first and the rest is zero.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

// The entries of the IFD at offset (from base) of Intel-order bytes.
std::vector<Entry> IfdAt(const std::vector<uint8_t>& b, size_t base, uint32_t offset)
{
    std::vector<Entry> entries;
    size_t at = base + offset;
    uint16_t count = Le16(b, at);
    for (uint16_t i = 0; i < count; ++i) {
        // The entries follow the 2-byte count, 12 bytes apart, with tag, type, count and value at
        // 0, 2, 4 and 8. With base 12 and offset 8, entry 1 starts at 12 + 8 + 2 + 12 = 34.
        size_t e = at + 2 + 12 * size_t(i);
        entries.push_back({Le16(b, e), Le16(b, e + 2), Le32(b, e + 4), Le32(b, e + 8)});
    }
    return entries;
}

std::vector<uint16_t> Tags(const std::vector<Entry>& entries)
{
    std::vector<uint16_t> tags;
    for (const Entry& e : entries)
        tags.push_back(e.tag);
    return tags;
}

// The result points into the caller's vector and is valid only as long as that vector lives
// unchanged. A missing tag gives null, so callers that dereference the result at once rely on the
// tag being there.
const Entry* Find(const std::vector<Entry>& entries, uint16_t tag)
{
    for (const Entry& e : entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

// A segment-context block written at file position base into a memory file.
struct SegmentWrite {
    GQXMemoryFile file;
    GQXExifImageDocFile doc;
    // Starts at a value that does not pass for success, and is replaced by what WriteExifBlock
    // returns.
    int result = -1;
    std::vector<uint8_t> bytes;
    // The file position of the TIFF header: SOI 2, APP1 marker 2, length 2 and "Exif" with its two
    // zeros 6.
    static constexpr uint32_t kBase = 12;

    // The whole write happens in the constructor, so a test just looks at result and bytes
    // afterwards. The prefix must be in the file before the block is written, because the writer
    // places the thumbnail by file position and starts from where the file stands.
    SegmentWrite(GQXPropertySet* published, GQXImage* picture, GQXImage* thumbnail)
    {
        file.Open(GQXFile::kCreate | GQXFile::kReadWrite);
        // The two length bytes stay zero until Jpeg() fills them in. The byte count is passed
        // because the text contains zeros.
        file.Write("\xFF\xD8\xFF\xE1\0\0Exif\0\0", kBase);
        doc.AttachFile(&file);
        doc.SetPropertySet(published);
        result = doc.WriteExifBlock(picture, thumbnail);
        // Copied whatever the result, so a test of a refused picture can see that just the 12
        // prefix bytes are there.
        bytes = Contents(file);
        doc.DetachFile();
    }
    // A JPEG file: this block in an APP1 segment, then the rest of picture.
    std::string Jpeg(const std::string& picture) const
    {
        std::string out(bytes.begin(), bytes.end());
        // The segment length counts its own two bytes but not SOI and the marker, hence the 4. For
        // 5004 bytes it is 5000, or 0x1388, stored high byte first as 13 88. The block must be
        // short enough for 16 bits.
        uint32_t length = uint32_t(out.size()) - 4;
        out[4] = char(length >> 8);
        out[5] = char(length & 0xFF);
        // The bytes already begin with an SOI, so the picture's own two-byte SOI is left out.
        return out + picture.substr(2);
    }
};

std::string TestPicture()
{
    return zvtest::ReadFile(jpegtest::Cjpeg("picture.jpg", jpegtest::Pattern(64, 48, 3), {}));
}

GQXPropertySet* CameraValues()
{
    auto* set = new GQXPropertySet();
    set->SetGroup(2);
    // Each pair is numerator and denominator. The resolution is 299.7, not a whole number, and the
    // peers later read it as 300/1, so rounding is covered as well.
    uint32_t exposure[2] = {1, 125}, fnumber[2] = {56, 10}, resolution[2] = {2997, 10}, focal[2] = {63, 10};
    uint16_t iso = 400, flash = 1;
    set->SetValue(PropId::kMake, PropertyAscii, 8, "Kestrin");
    set->SetValue(PropId::kModel, PropertyAscii, 5, "QV-1");
    set->SetValue(PropId::kXResolution, PropertyRational, 1, resolution);
    set->SetValue(PropId::kExposureTime, PropertyRational, 1, exposure);
    set->SetValue(PropId::kFNumber, PropertyRational, 1, fnumber);
    set->SetValue(PropId::kIsoSpeedRatings, PropertyShort, 1, &iso);
    set->SetValue(PropId::kFlash, PropertyShort, 1, &flash);
    set->SetValue(PropId::kFocalLength, PropertyRational, 1, focal);
    set->SetValue(PropId::kDateTimeOriginal, PropertyAscii, 20, "2003:04:05 06:07:08");
    // Here 13 leaves out the terminating zero, while the other text counts include it: 20 for the
    // 19 characters of the date.
    set->SetValue(PropId::kUserComment, PropertyAscii, 13, "Summer picnic");
    return set;
}

} // namespace

TEST(ExifWriting, AnEmptySetGivesTheDefaultBlockWithTheThumbnailAt2024)
{
    // Holds the clock still, because the writer fills in DateTime from the current time when the
    // set has none.
    zvtest::FakeClock clock(1000000000);
    auto picture = Picture(64, 48, ModeRGB);
    auto thumbnail = Picture(32, 24, ModeRGB);
    auto* published = new GQXPropertySet();
    SegmentWrite w(published, picture.get(), thumbnail.get());
    ASSERT_EQ(w.result, 0);
    const std::vector<uint8_t>& b = w.bytes;
    const size_t base = SegmentWrite::kBase;
    // "II" for Intel order, "*" for the number 42, and 8 as the offset of IFD0, directly behind
    // this header.
    EXPECT_EQ(std::string(b.begin() + base, b.begin() + base + 8), std::string("II*\0\x08\0\0\0", 8));

    std::vector<Entry> ifd0 = IfdAt(b, base, 8);
    // TIFF wants the entries of an IFD in rising tag order, so the list checks the order as well
    // as the presence of the ten tags.
    EXPECT_EQ(Tags(ifd0), (std::vector<uint16_t>{0x010E, 0x010F, 0x0110, 0x0112, 0x011A, 0x011B, 0x0128, 0x0132,
                                                 0x0213, 0x8769}));
    // An empty description is still stored, as a text of one zero byte.
    EXPECT_EQ(Find(ifd0, 0x010E)->count, 1u);
    EXPECT_EQ(Find(ifd0, 0x0112)->value, 1u);
    EXPECT_EQ(Find(ifd0, 0x0213)->value, 2u);
    // The expected text is worked out in local time like the written one, so the test holds in
    // whatever time zone it runs.
    std::tm local {};
    std::time_t now = 1000000000;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y:%m:%d %H:%M:%S", &local);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[base + Find(ifd0, 0x0132)->value])), stamp);

    std::vector<Entry> exif = IfdAt(b, base, Find(ifd0, 0x8769)->value);
    // These 19 tags do not include exposure time, F-number or flash (0x829A, 0x829D, 0x9209): no
    // defaults are made up for those when the set lacks them.
    EXPECT_EQ(Tags(exif), (std::vector<uint16_t>{0x8827, 0x9000, 0x9003, 0x9004, 0x9101, 0x9102, 0x9204, 0x9205, 0x9207,
                                                 0x9208, 0x920A, 0x927C, 0x9286, 0xA000, 0xA001, 0xA002, 0xA003, 0xA005,
                                                 0xA300}));
    EXPECT_EQ(Find(exif, 0xA002)->value, 64u);
    const Entry* comment = Find(exif, 0x9286);
    // The comment gets a fixed room of 125 bytes, an 8-byte character code of zeros and 117
    // spaces, so that a comment set later can be written in place.
    EXPECT_EQ(comment->count, 125u);
    EXPECT_EQ(std::string(b.begin() + base + comment->value, b.begin() + base + comment->value + 125),
              std::string(8, '\0') + std::string(117, ' '));
    const Entry* note = Find(exif, 0x927C);
    EXPECT_EQ(std::string(b.begin() + base + note->value, b.begin() + base + note->value + 8),
              std::string("KESTR\0\1\0", 8));
    // The note's IFD starts right after its 8-byte signature. Its offsets count from the TIFF
    // header and not from the note, so the same base is used.
    EXPECT_EQ(IfdAt(b, base, note->value + 8).size(), 10u);
    std::vector<Entry> interop = IfdAt(b, base, Find(exif, 0xA005)->value);
    EXPECT_EQ(Tags(interop), (std::vector<uint16_t>{1, 2}));

    // IFD1 names the thumbnail, which starts at file position 2024.
    uint32_t ifd1Offset = Le32(b, base + 8 + 2 + 10 * 12);
    // The link to IFD1 sits behind the last entry of IFD0, at 130 from the TIFF header: 8 for the
    // header, 2 for the count and 120 for ten entries.
    std::vector<Entry> ifd1 = IfdAt(b, base, ifd1Offset);
    EXPECT_EQ(Tags(ifd1), (std::vector<uint16_t>{0x0103, 0x011A, 0x011B, 0x0128, 0x0201, 0x0202}));
    EXPECT_EQ(base + Find(ifd1, 0x0201)->value, 2024u);
    EXPECT_EQ(b[2024], 0xFF);
    EXPECT_EQ(b[2025], 0xD8);
    // The thumbnail is the last thing in the block: its start plus its length is the end of the
    // file.
    EXPECT_EQ(2024 + Find(ifd1, 0x0202)->value, b.size());

    // Read back: the defaults, the note's picture information and the thumbnail's place.
    GQXExifImageDocFile back;
    // The last argument tells the reader where the block lies in its file. With it the stored 2012
    // is reported as position 2024.
    ASSERT_EQ(back.ReadExifBlock(b.data() + base, uint32_t(b.size() - base), base), 0);
    GQXPropertySet* read = back.GetPropertySet();
    uint16_t quality = 0;
    EXPECT_EQ(read->Find(PropId::kMakerQuality)->GetShort(quality), 0);
    EXPECT_EQ(quality, 0x21);
    const uint8_t* info = nullptr;
    ASSERT_EQ(back.GetMainSet()->Find(PropId::kMakerPictureInfo)->GetBuffer(info), 0);
    // The text shows the quality in hexadecimal, so the default 0x21 appears as 21.
    EXPECT_STREQ(reinterpret_cast<const char*>(info), "[pictureInfo] Resolution=21[Camera Info] Type=Unknown");
    uint32_t position = 0;
    EXPECT_EQ(back.GetThumbnailPosition(position), 1);
    EXPECT_EQ(position, 2024u);
    // The written set now holds the defaults that are stored, and where the comment went.
    GQXPropertySet* written = w.doc.GetPropertySet();
    EXPECT_NE(written->Find(PropId::kDateTime), nullptr);
    EXPECT_NE(written->Find(PropId::kMakerPictureInfo), nullptr);
    uint32_t at = 0, length = 0;
    written->Find(PropId::kUserComment)->GetStoredLocation(at, length);
    // The stored location is a file position and covers the whole field, the character code
    // included.
    EXPECT_EQ(at, base + comment->value);
    EXPECT_EQ(length, 125u);

    // Without a thumbnail there is no IFD1; a mode other than RGB and gray is refused.
    SegmentWrite plain(new GQXPropertySet(), picture.get(), nullptr);
    ASSERT_EQ(plain.result, 0);
    // The link behind IFD0's ten entries is zero, which in TIFF means that no further IFD follows.
    EXPECT_EQ(Le32(plain.bytes, base + 8 + 2 + 10 * 12), 0u);
    GQXMemoryImage cmyk;
    cmyk.Create(ModeCMYK, 4, 4, nullptr);
    SegmentWrite refused(new GQXPropertySet(), &cmyk, nullptr);
    EXPECT_EQ(refused.result, ImageResultFailed);
    EXPECT_EQ(refused.doc.GetStatus(), ImageErrorBadContent);
    EXPECT_EQ(refused.bytes.size(), base) << "nothing is written on failure";
}

TEST(ExifWriting, ALongBlockPutsTheThumbnailAtTheNextEvenPosition)
{
    auto picture = Picture(64, 48, ModeRGB);
    auto thumbnail = Picture(32, 24, ModeRGB);
    // Either description pushes the end of IFD1's values past 2024, so the usual place for the
    // thumbnail is taken. The two lengths differ by one to try both an even and an odd text size.
    for (size_t description : {2500, 2501}) {
        auto* set = new GQXPropertySet();
        // One less than the count, which also covers the terminating zero.
        std::string text(description - 1, 'd');
        set->SetValue(PropId::kImageDescription, PropertyAscii, uint32_t(description), text.c_str());
        SegmentWrite w(set, picture.get(), thumbnail.get());
        ASSERT_EQ(w.result, 0);
        const size_t base = SegmentWrite::kBase;
        uint32_t ifd1Offset = Le32(w.bytes, base + 8 + 2 + 10 * 12);
        std::vector<Entry> ifd1 = IfdAt(w.bytes, base, ifd1Offset);
        // IFD1's values (two rationals) follow its entries; the thumbnail follows them.
        uint32_t end = uint32_t(base) + ifd1Offset + 2 + 6 * 12 + 4 + 16;
        uint32_t start = uint32_t(base) + Find(ifd1, 0x0201)->value;
        EXPECT_GT(end, 2024u);
        // Adds one byte when the end is odd: 5001 becomes 5002, while 5000 stays as it is.
        EXPECT_EQ(start, end + (end & 1));
        EXPECT_EQ(w.bytes[start], 0xFF);
    }
}

TEST(ExifWriting, PeersReadWhatWeWrite)
{
    auto picture = Picture(64, 48, ModeRGB);
    auto thumbnail = Picture(32, 24, ModeRGB);
    SegmentWrite w(CameraValues(), picture.get(), thumbnail.get());
    ASSERT_EQ(w.result, 0);
    std::string path = zvtest::TestHome() + "written.jpg";
    // exiftool and Exiv2 need a complete JPEG, so the block is joined to a real picture and saved
    // to disk.
    ASSERT_TRUE(zvtest::WriteFile(path, w.Jpeg(TestPicture())));

    std::map<std::string, PeerValue> peer = Exiv2Values(path);
    EXPECT_EQ(peer["Image.Make"].value, "Kestrin");
    EXPECT_EQ(peer["Image.Model"].value, "QV-1");
    EXPECT_EQ(peer["Image.XResolution"].value, "300/1");
    EXPECT_EQ(peer["Image.YResolution"].value, "300/1") << "YResolution follows XResolution";
    EXPECT_EQ(peer["Photo.ISOSpeedRatings"].value, "400");
    EXPECT_EQ(peer["Photo.FocalLength"].value, "63/10");
    EXPECT_EQ(peer["Photo.DateTimeOriginal"].value, "2003:04:05 06:07:08");
    // The version is stored as characters, which Exiv2 prints as numbers: 48 50 49 48 is "0210".
    EXPECT_EQ(peer["Photo.ExifVersion"].value, "48 50 49 48");
    EXPECT_EQ(peer["Photo.UserComment"].value.rfind("Summer picnic"), peer["Photo.UserComment"].value.find("Summer"));
    EXPECT_EQ(peer["Iop.InteroperabilityIndex"].value, "R98");
    // Counted from the TIFF header, so file position 2024 less 12.
    EXPECT_EQ(peer["Thumbnail.JPEGInterchangeFormat"].value, "2012");
    EXPECT_EQ(peer["Photo.ExposureTime"].value, "1/125");
    EXPECT_EQ(peer["Photo.FNumber"].value, "56/10");
    EXPECT_EQ(peer["Photo.Flash"].value, "1");
    EXPECT_EQ(peer["Image.Orientation"].value, "1") << "1 when none was read";

    // exiftool finds the block valid and the thumbnail whole.
    zvtest::ProgramResult validate =
        zvtest::RunProgram("/usr/bin/exiftool", {"-validate", "-warning", "-error", "-a", "-s", path});
    EXPECT_EQ(validate.output.find("Error"), std::string::npos) << validate.output;
    zvtest::ProgramResult extracted = zvtest::RunProgram("/usr/bin/exiftool", {"-b", "-ThumbnailImage", path});
    EXPECT_EQ(extracted.output.substr(0, 2), "\xFF\xD8");
    // The thumbnail runs from 2024 to the end of the block, so the extracted size shows that
    // neither its start nor its length is off.
    EXPECT_EQ(extracted.output.size(), w.bytes.size() - 2024);
}

TEST(ExifWriting, TiffHeadLaysStripsOutFrom6072)
{
    // A row of 640 RGB pixels takes 1920 bytes, so 32 rows make a strip of 61440. 480 rows fill 15
    // strips exactly. 500 rows need a sixteenth with the 20 rows left over, 38400 bytes. The two
    // small pictures go into a single strip with all their rows.
    struct Case {
        int width, height;
        ColourMode mode;
        int32_t strips, rowsPerStrip;
        uint32_t lastStripBytes;
    } cases[] = {
        {640, 480, ModeRGB, 15, 32, 61440},
        {640, 500, ModeRGB, 16, 32, 20 * 1920},
        {100, 100, ModeRGB, 1, 100, 30000},
        {100, 50, ModeGray, 1, 50, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto thumbnail = Picture(80, 60, ModeRGB);
        GQXMemoryFile file;
        file.Open(GQXFile::kCreate | GQXFile::kReadWrite);
        GQXExifImageDocFile doc;
        doc.AttachFile(&file);
        doc.SetPropertySet(new GQXPropertySet());
        // WriteExifTiffHead gets no picture, just a thumbnail, so the size and mode that decide
        // the strips have to be set beforehand.
        doc.SetImageInfo(uint16_t(c.width), uint16_t(c.height), c.mode);
        ASSERT_EQ(doc.WriteExifTiffHead(thumbnail.get()), 0);
        EXPECT_EQ(doc.GetStripCount(), c.strips);
        EXPECT_EQ(doc.GetRowsPerStrip(), c.rowsPerStrip);
        // The head ends exactly where the strips begin, so the caller can go on writing without a
        // seek. 6072 is 2024 plus the 4048 bytes kept for the thumbnail.
        EXPECT_EQ(file.GetPosition(), 6072u);
        EXPECT_EQ(doc.GetStripDataStart(), 6072u);
        // The caller writes the strips.
        std::vector<uint8_t> pixels(size_t(c.width * c.height * (c.mode == ModeRGB ? 3 : 1)), 0x80);
        file.Write(pixels.data(), uint32_t(pixels.size()));
        std::vector<uint8_t> b = Contents(file);
        // The bytes have been copied, and from here on the checks work on that copy.
        doc.DetachFile();

        // Our TIFF reader finds the strips where the head says.
        GQXMemoryFile again(b.data(), uint32_t(b.size()));
        TiffFile tiff(again);
        std::vector<uint32_t> offsets(size_t(c.strips)), counts(size_t(c.strips));
        // TiffGetTag takes the buffer size in bytes and returns the bytes it delivered: 60 for 15
        // strips of 4 bytes each.
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 273, offsets.data(), uint16_t(4 * c.strips), 0), 4u * c.strips);
        EXPECT_EQ(TiffGetTag(tiff, TiffFullImage, 279, counts.data(), uint16_t(4 * c.strips), 0), 4u * c.strips);
        for (int32_t i = 0; i < c.strips; ++i)
            EXPECT_EQ(offsets[size_t(i)], 6072u + uint32_t(i) * uint32_t(doc.GetBytesPerStrip()));
        // Only the last strip can be short. With 500 rows its count is 20 * 1920 and not a full
        // strip.
        EXPECT_EQ(counts.back(), c.lastStripBytes);
        uint16_t samples = 0, photometric = 0;
        TiffGetTag(tiff, TiffFullImage, 277, &samples, 2, 0);
        TiffGetTag(tiff, TiffFullImage, 262, &photometric, 2, 0);
        EXPECT_EQ(samples, c.mode == ModeRGB ? 3 : 1);
        // 2 means RGB, and 1 means gray with zero as black.
        EXPECT_EQ(photometric, c.mode == ModeRGB ? 2 : 1);
        // A single offset fits into the entry itself. From two strips on the entry holds the place
        // of a table instead, and that place is fixed at 318.
        if (c.strips > 1) {
            TiffEntry entry;
            ASSERT_TRUE(TiffFindEntry(tiff, TiffFullImage, 273, entry, 0));
            EXPECT_EQ(entry.value, 318u);
        }

        // The fixed places: DateTime at 846, the comment at 1156, the note at
        // 1282 with its thumbnail at 2024, under 4048 bytes.
        std::vector<Entry> ifd0 = IfdAt(b, 0, 8);
        // The TIFF header is at the start of this file, so offsets and file positions are the same
        // and base is 0.
        EXPECT_EQ(Find(ifd0, 0x0132)->value, 846u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[Find(ifd0, 0x0131)->value])), "v85-72");
        std::vector<Entry> exif = IfdAt(b, 0, Find(ifd0, 0x8769)->value);
        EXPECT_EQ(Find(exif, 0x9286)->value, 1156u);
        // Unlike the block in a JPEG segment, the TIFF head has no interoperability IFD.
        EXPECT_EQ(Find(exif, 0xA005), nullptr);
        // The comment's 125 bytes from 1156 end at 1281, and the next even position is 1282.
        EXPECT_EQ(Find(exif, 0x927C)->value, 1282u);
        std::vector<Entry> note = IfdAt(b, 0, 1282 + 8);
        // One entry more than the note in a JPEG segment: 0x0100, which names the thumbnail. There
        // is no IFD1 for it here, so the note's entry gives its position as value and its length
        // as count.
        ASSERT_EQ(note.size(), 11u);
        EXPECT_EQ(note[0].tag, 0x0100);
        EXPECT_EQ(note[0].value, 2024u);
        // A thumbnail of 4048 bytes or more would reach 6072, where the strips start.
        EXPECT_LT(note[0].count, 4048u);
        EXPECT_EQ(Find(note, 0x0207)->value, 1480u);
        EXPECT_EQ(Find(note, 0x0208)->value, 1488u);
        EXPECT_EQ(Find(note, 0x0209)->value, 1548u);
        EXPECT_EQ(b[2024], 0xFF);
        EXPECT_EQ(b[2025], 0xD8);

        // Read back in the TIFF context: the note's thumbnail is found.
        GQXExifImageDocFile back;
        back.AttachFile(&again);
        // In a TIFF file the reader gets the offset of the Exif IFD and fetches the data from the
        // attached file, instead of being handed a block in memory.
        ASSERT_EQ(back.ReadExifIFD(Find(ifd0, 0x8769)->value), 0);
        uint32_t position = 0;
        EXPECT_EQ(back.GetThumbnailPosition(position), 1);
        EXPECT_EQ(position, 2024u);
        back.DetachFile();

        // The outside programs run for one case only. 15 strips make the count of StripOffsets
        // worth checking there.
        if (c.width == 640 && c.height == 480) {
            std::string path = zvtest::TestHome() + "head.tif";
            ASSERT_TRUE(zvtest::WriteFile(path, std::string(b.begin(), b.end())));
            std::map<std::string, PeerValue> peer = Exiv2Values(path);
            EXPECT_EQ(peer["Image.ImageWidth"].value, "640");
            EXPECT_EQ(peer["Image.Software"].value, "v85-72");
            EXPECT_EQ(peer["Photo.FocalLength"].value, "28/10");
            EXPECT_EQ(peer["Image.StripOffsets"].count, "15");
        }
    }
}

TEST(ExifMakerNotes, NotesReadAreWrittenBackAsKestrinOrAgfa)
{
    auto picture = Picture(32, 24, ModeRGB);
    struct Case {
        std::string signature;
        std::string written; // signature of the note written back
        // A note in the Kestrin style comes with the 19 default tags plus the exposure time and
        // flash that the input holds, 21 in all. The Agfa form has a shorter Exif IFD of 10.
        size_t exifEntries;
    } cases[] = {
        {std::string("SANYO\0", 6), std::string("KESTR\0", 6), 21},
        {std::string("KESTR\0", 6), std::string("KESTR\0", 6), 21},
        {std::string("AGFA \0", 6), std::string("AGFA \0", 6), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature.c_str());
        // The input is in Motorola order and the writer produces Intel order, so values must be
        // converted on the way and can't be passed through as raw bytes.
        ExifBlockBuilder in(TiffMotorola);
        // The second argument of PointerTo is the index of the target IFD in the order they are
        // added: 1 is the Exif IFD and 2 is the maker note.
        in.Ifd({Ascii(0x010F, "Camera"), PointerTo(0x8769, 1)});
        in.Ifd({Rational(0x829A, 1, 30), Short(0x9209, {1}), PointerTo(0x927C, 2, TiffUndefined)});
        in.Ifd({Long(0x0200, {3, 5, 2}), Short(0x0201, {3}), Short(0x0202, {1}), Ascii(0x0207, "SR-7"),
                Undefined(0x0209, std::string(32, 'Z'))},
               c.signature + std::string("\0\1", 2));
        std::vector<uint8_t> block = in.Build();
        GQXExifImageDocFile read;
        ASSERT_EQ(read.ReadExifBlock(block.data(), uint32_t(block.size()), 0), 0);

        // The reading document keeps its own set, so the writer is given a copy.
        SegmentWrite w(new GQXPropertySet(*read.GetPropertySet()), picture.get(), nullptr);
        ASSERT_EQ(w.result, 0);
        const size_t base = SegmentWrite::kBase;
        std::vector<Entry> ifd0 = IfdAt(w.bytes, base, 8);
        std::vector<Entry> exif = IfdAt(w.bytes, base, Find(ifd0, 0x8769)->value);
        EXPECT_EQ(exif.size(), c.exifEntries);
        const Entry* note = Find(exif, 0x927C);
        EXPECT_EQ(std::string(w.bytes.begin() + base + note->value, w.bytes.begin() + base + note->value + 6),
                  c.written);

        GQXExifImageDocFile back;
        ASSERT_EQ(back.ReadExifBlock(w.bytes.data() + base, uint32_t(w.bytes.size() - base), base), 0);
        GQXPropertySet* published = back.GetPropertySet();
        uint16_t quality = 0;
        EXPECT_EQ(published->Find(PropId::kMakerQuality)->GetShort(quality), 0);
        // This is the value of tag 0x0201 in the input note, so it has gone through one read, one
        // write and a second read.
        EXPECT_EQ(quality, 3);
        if (c.written[0] == 'A') {
            uint16_t mark = 0;
            EXPECT_EQ(published->Find(PropId::kMakerMark)->GetShort(mark), 0);
            EXPECT_EQ(mark, 3);
            EXPECT_NE(published->Find(PropId::kExposureTime), nullptr) << "the Agfa Exif IFD keeps the exposure";
            EXPECT_NE(published->Find(PropId::kFlash), nullptr);
            // The Agfa form carries the maker mark but not the shooting record, nor a user
            // comment, so the remaining checks apply to the other two cases only.
            EXPECT_EQ(published->Find(PropId::kShootingRecord), nullptr);
            EXPECT_EQ(Find(exif, 0x9286), nullptr);
            continue;
        }
        // The Kestrin-style note holds the values read and a fresh picture information.
        const uint8_t* record = nullptr;
        ASSERT_EQ(published->Find(PropId::kShootingRecord)->GetBuffer(record), 0);
        // Three 32-bit numbers, low byte first, so 3, 5 and 2 show up at bytes 0, 4 and 8.
        EXPECT_EQ(record[0], 3);
        EXPECT_EQ(record[4], 5);
        EXPECT_EQ(record[8], 2);
        const uint8_t* id = nullptr;
        ASSERT_EQ(published->Find(PropId::kMakerCameraId)->GetBuffer(id), 0);
        // The id is 32 bytes with no terminating zero, so its length must be given when the string
        // is built.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(id), 32), std::string(32, 'Z'));
        const uint8_t* info = nullptr;
        ASSERT_EQ(back.GetMainSet()->Find(PropId::kMakerPictureInfo)->GetBuffer(info), 0);
        // The text is made anew from values in the input: the quality 3 and the "SR-7" of tag
        // 0x0207.
        EXPECT_STREQ(reinterpret_cast<const char*>(info), "[pictureInfo] Resolution=3[Camera Info] Type=SR-7");
        EXPECT_NE(published->Find(PropId::kExposureTime), nullptr);
        EXPECT_NE(published->Find(PropId::kFlash), nullptr);
    }
}

namespace {

// Camera values without exposure time, F-number and flash: blocks written
// from them keep the layout they had before those tags were written.
GQXPropertySet* ValuesWithoutExposure()
{
    auto* set = new GQXPropertySet();
    set->SetGroup(2);
    uint32_t resolution[2] = {2997, 10}, focal[2] = {63, 10};
    uint16_t iso = 400, orientation = 1;
    set->SetValue(PropId::kMake, PropertyAscii, 8, "Kestrin");
    set->SetValue(PropId::kModel, PropertyAscii, 5, "QV-1");
    set->SetValue(PropId::kOrientation, PropertyShort, 1, &orientation);
    set->SetValue(PropId::kXResolution, PropertyRational, 1, resolution);
    set->SetValue(PropId::kIsoSpeedRatings, PropertyShort, 1, &iso);
    set->SetValue(PropId::kFocalLength, PropertyRational, 1, focal);
    set->SetValue(PropId::kDateTimeOriginal, PropertyAscii, 20, "2003:04:05 06:07:08");
    set->SetValue(PropId::kUserComment, PropertyAscii, 13, "Summer picnic");
    return set;
}

// An Agfa picture: its shorter Exif IFD always held exposure time and flash.
GQXPropertySet* AgfaValues()
{
    auto* set = new GQXPropertySet();
    uint32_t exposure[2] = {1, 60};
    uint16_t mark = 3, flash = 1;
    // An AGFA note read from a file gives this same mark of 3. Here it asks for the Agfa form
    // without any note having been read.
    set->SetValue(PropId::kMakerMark, PropertyShort, 1, &mark);
    set->SetValue(PropId::kExposureTime, PropertyRational, 1, exposure);
    set->SetValue(PropId::kFlash, PropertyShort, 1, &flash);
    return set;
}

std::vector<uint8_t> DataFile(const std::string& name)
{
    // A file that can't be opened gives an empty vector, which the test checks before it compares.
    // Binary mode and stream buffer iterators keep each byte as it is, white space included.
    std::ifstream in(std::string(ZV_EXIF_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ExifWriting, BlocksWithoutTheAddedTagsKeepTheirLayoutByteForByte)
{
    // The files hold what the writer wrote before it wrote exposure time,
    // F-number, flash and the orientation read (UTC, the clock at 1000000000).
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ before any date is written. The stored files contain
    // a DateTime in local time, so another zone would change their bytes.
    tzset();
    zvtest::FakeClock clock(1000000000);
    auto rgb = Picture(64, 48, ModeRGB);
    auto gray = Picture(32, 24, ModeGray);
    // Each set is made by a function when its case runs, because the document takes it over.
    // Segment cases use picture and leave the sizes at 0, while TIFF cases use the sizes and have
    // no picture.
    struct Case {
        const char* file;
        GQXPropertySet* (*values)();
        bool tiff;
        GQXImage* picture;
        uint16_t width, height;
    } cases[] = {
        {"segment-empty.exif", [] { return new GQXPropertySet(); }, false, rgb.get(), 0, 0},
        {"segment-camera.exif", ValuesWithoutExposure, false, gray.get(), 0, 0},
        {"segment-agfa.exif", AgfaValues, false, rgb.get(), 0, 0},
        {"tiff-empty.tif", [] { return new GQXPropertySet(); }, true, nullptr, 100, 100},
        {"tiff-camera.tif", ValuesWithoutExposure, true, nullptr, 640, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> written;
        if (c.tiff) {
            GQXMemoryFile file;
            file.Open(GQXFile::kCreate | GQXFile::kReadWrite);
            GQXExifImageDocFile doc;
            doc.AttachFile(&file);
            doc.SetPropertySet(c.values());
            doc.SetImageInfo(c.width, c.height, ModeRGB);
            ASSERT_EQ(doc.WriteExifTiffHead(nullptr), 0);
            written = Contents(file);
            doc.DetachFile();
        } else {
            SegmentWrite w(c.values(), c.picture, nullptr);
            ASSERT_EQ(w.result, 0);
            // These bytes include the 12-byte prefix with its zero length field, so the reference
            // files for segments begin with it too.
            written = w.bytes;
        }
        std::vector<uint8_t> expected = DataFile(c.file);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(written, expected);
    }
}
