/*
 * Tests the Exif reader on blocks built entry by entry, so that offsets, counts and types are
 * known exactly. ExifBlockBuilder takes IFDs and blobs as chunks, resolves the pointers between
 * them and returns the bytes; Read parses those and keeps the document, whose sets and thumbnail
 * position the tests inspect. The published set holds the selected, tidied values, the main set
 * what was read from IFD0, the Exif IFD and the IFDs below it, and the thumbnail set what came
 * from IFD1. A flawed entry is dropped alone, while a block whose IFD0 cannot be read fails as a
 * whole.
 */
#include "exifblockbuilder.h"
#include "gqxexifimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegfixtures.h"
#include "propertyids.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "framework/text/gqpathstring.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace exiftest;

namespace {

// JPEG start and end markers around a word, 2 + 9 + 2 = 13 bytes: enough to check positions and
// bytes, but not a picture that could be decoded.
const std::string kThumbnail = std::string("\xFF\xD8thumbnail\xFF\xD9", 13);
// Eight bytes of character code, then the text. The three trailing blanks are there to be cut off:
// "Hi there" is what gets published.
const std::string kUserComment = std::string(8, '\0') + "Hi there   ";

// Gives the eight bytes that stand before a maker note's IFD: a six-byte signature and two fixed
// bytes. The lengths are spelled out because the strings hold zeros, which would otherwise end
// them early.
std::string Kestrin(const std::string& signature = std::string("KESTR\0", 6))
{
    return signature + std::string("\0\1", 2);
}

// A camera's block: IFD0, the Exif IFD with a Kestrin note and an
// interoperability IFD, IFD1 with a thumbnail.
std::vector<uint8_t> CameraBlock(TiffByteOrder order, uint32_t* thumbnailOffset = nullptr)
{
    // Chunks in this order: IFD0, Exif IFD, note, interoperability IFD, IFD1, thumbnail.
    enum { ifd0, exif, note, interop, ifd1, thumbnail };
    ExifBlockBuilder b(order);
    b.Ifd({Ascii(0x010F, "Kestrin"), Ascii(0x0110, "QV-1"), Short(0x0112, {1}), Rational(0x011A, 72, 1),
           Rational(0x011B, 72, 1), Short(0x0128, {2}), Ascii(0x0131, "fw 1.0"), Ascii(0x0132, "2001:02:03 04:05:06"),
           Short(0x0212, {2, 1}), Short(0x0213, {2}), PointerTo(0x8769, exif), Raw(0x8825, TiffLong, 1, 0)});
    b.Ifd({Rational(0x829A, 1, 60), Rational(0x829D, 28, 10), Short(0x8827, {100}), Undefined(0x9000, "0210"),
           Ascii(0x9003, "2001:02:03 04:05:06"), Short(0x9209, {1}), Rational(0x920A, 58, 10),
           PointerTo(0x927C, note, TiffUndefined), Undefined(0x9286, kUserComment), Short(0xA001, {1}),
           PointerTo(0xA005, interop)});
    b.Ifd({Long(0x0200, {1, 7, 0}), Short(0x0201, {2}), Short(0x0202, {1}), Ascii(0x0207, "QV-1   "),
           Ascii(0x0208, "[pictureInfo] Resolution=2[Camera Info] Type=QV-1"),
           Undefined(0x0209, std::string(32, 'C'))},
          Kestrin());
    b.Ifd({Ascii(0x0001, "R98"), Undefined(0x0002, "0100")});
    // This XResolution of 180 differs from IFD0's 72, so a test can tell which of the two a lookup
    // returns.
    b.Ifd({Short(0x0103, {6}), Rational(0x011A, 180, 1), PointerTo(0x0201, thumbnail),
           Long(0x0202, {uint32_t(kThumbnail.size())})});
    b.Blob(kThumbnail);
    b.Link(ifd0, ifd1);
    // Counted from the start of the block; the base given to the reader must be added to get the
    // place in the file.
    if (thumbnailOffset)
        *thumbnailOffset = b.OffsetOf(thumbnail);
    return b.Build();
}

// A block of IFD0 alone, with these entries.
std::vector<uint8_t> Ifd0Block(std::vector<Field> fields, TiffByteOrder order = TiffIntel)
{
    ExifBlockBuilder b(order);
    b.Ifd(std::move(fields));
    return b.Build();
}

// Parses a block on construction and keeps the document alive, so that the sets it hands out stay
// valid while a test looks at them. base is where the block would start in its file, and it is
// added to the positions the document reports. result is what ReadExifBlock returned, 0 for
// success.
struct Read {
    std::unique_ptr<GQXExifImageDocFile> doc{new GQXExifImageDocFile()};
    int result = -1;
    explicit Read(const std::vector<uint8_t>& block, uint32_t base = 0)
    {
        result = doc->ReadExifBlock(block.data(), uint32_t(block.size()), base);
    }
    GQXPropertySet* Published() const { return doc->GetPropertySet(); }
};

std::string Text(const GQXProperty* p)
{
    const uint8_t* bytes = nullptr;
    if (!p || p->GetBuffer(bytes) != 0)
        return "<none>";
    return std::string(reinterpret_cast<const char*>(bytes), p->GetByteSize());
}

std::vector<uint8_t> Bytes(const GQXProperty& p)
{
    const uint8_t* buffer = nullptr;
    if (p.GetBuffer(buffer) == 0)
        return std::vector<uint8_t>(buffer, buffer + p.GetByteSize());
    // A value without a buffer is taken as a number and returned as its four bytes in host order,
    // so such values can be compared like the others.
    uint32_t value = 0;
    p.GetUnsigned(value);
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4);
}

// Keeps the set's order and its duplicates, so comparing two results also checks the order. A null
// set gives an empty list.
std::vector<PropertyId> Ids(const GQXPropertySet* set)
{
    std::vector<PropertyId> ids;
    for (GQXProperty* p = set ? set->GetFirst() : nullptr; p; p = set->GetNext(p))
        ids.push_back(p->GetId());
    return ids;
}

} // namespace

TEST(ExifReading, IntelAndMotorolaTwinsGiveTheSameSets)
{
    uint32_t thumbnailOffset = 0;
    Read ii(CameraBlock(TiffIntel, &thumbnailOffset), 100);
    Read mm(CameraBlock(TiffMotorola), 100);
    ASSERT_EQ(ii.result, 0);
    ASSERT_EQ(mm.result, 0);

    auto sets = [](const GQXExifImageDocFile& d) {
        return std::vector<GQXPropertySet*>{d.GetPropertySet(), d.GetMainSet(), d.GetThumbnailSet()};
    };
    for (int i = 0; i < 3; ++i) {
        GQXPropertySet* a = sets(*ii.doc)[i];
        GQXPropertySet* b = sets(*mm.doc)[i];
        // Must stop the test on a difference: the loop below walks both sets in step and checks
        // only p for the end, which needs lists of equal length.
        ASSERT_EQ(Ids(a), Ids(b));
        for (GQXProperty *p = a->GetFirst(), *q = b->GetFirst(); p; p = a->GetNext(p), q = b->GetNext(q)) {
            EXPECT_EQ(p->GetType(), q->GetType());
            // The maker note's raw bytes stay in the block's own order.
            if (p->GetId() != PropId::kMakerNote) {
                EXPECT_EQ(Bytes(*p), Bytes(*q)) << std::hex << p->GetId();
            }
        }
    }

    // Published in file order: IFD0, the Exif IFD with its note, then IFD1's XResolution again.
    std::vector<PropertyId> expected = {
        PropId::kMake, PropId::kModel, PropId::kOrientation, PropId::kXResolution, PropId::kYResolution,
        PropId::kSoftware, PropId::kDateTime, PropId::kExposureTime, PropId::kFNumber, PropId::kIsoSpeedRatings,
        PropId::kExifVersion, PropId::kDateTimeOriginal, PropId::kFlash, PropId::kFocalLength,
        PropId::kShootingRecord, PropId::kMakerQuality, PropId::kMakerMacro, PropId::kMakerCameraType,
        PropId::kMakerCameraId, PropId::kUserComment, PropId::kColorSpace, PropId::kXResolution};
    EXPECT_EQ(Ids(mm.Published()), expected);
    EXPECT_EQ(mm.Published()->GetGroup(), 2u);
    EXPECT_EQ(mm.doc->GetMainSet()->GetGroup(), 3u) << "a Kestrin note marks the main set";
    EXPECT_EQ(Text(mm.Published()->Find(PropId::kExifVersion)), "0210");
    // Lookups see IFD0's XResolution.
    const uint8_t* rational = nullptr;
    ASSERT_EQ(mm.Published()->Find(PropId::kXResolution)->GetBuffer(rational), 0);
    // The low byte of the numerator comes first although the block is Motorola, where it would be
    // the fourth byte: values are converted to host order on reading. IFD1's entry would give 180
    // here.
    EXPECT_EQ(rational[0], 72);
    EXPECT_EQ(mm.Published()->GetLast()->GetId(), PropId::kXResolution);

    // The main set keeps what is not published, and skips the GPS pointer.
    GQXProperty* subsampling = mm.doc->GetMainSet()->Find(0x10212);
    ASSERT_NE(subsampling, nullptr);
    const uint8_t* pair = nullptr;
    ASSERT_EQ(subsampling->GetBuffer(pair), 0);
    EXPECT_EQ(pair[0], 2);
    // The second SHORT starts at byte 2, as the values lie packed two bytes apart.
    EXPECT_EQ(pair[2], 1);
    EXPECT_NE(mm.doc->GetMainSet()->Find(PropId::kInteropIndex), nullptr);
    EXPECT_NE(mm.doc->GetMainSet()->Find(PropId::kMakerPictureInfo), nullptr);
    EXPECT_EQ(mm.doc->GetMainSet()->Find(0x18825), nullptr);
    EXPECT_EQ(mm.Published()->Find(PropId::kMakerPictureInfo), nullptr);

    uint32_t position = 0;
    EXPECT_EQ(mm.doc->GetThumbnailPosition(position), 1);
    EXPECT_EQ(position, 100 + thumbnailOffset);
    // Out-of-line values know where they lay in the file.
    uint32_t at = 0, length = 0;
    mm.doc->GetMainSet()->Find(PropId::kMake)->GetStoredLocation(at, length);
    EXPECT_GT(at, 100u);
    // "Kestrin" and its zero. More than 4 bytes do not fit in an IFD entry, so the value lies
    // elsewhere in the block and has a place of its own.
    EXPECT_EQ(length, 8u);
}

// The cases mark the limits: an hour of 24 passes, while month 0 or 13, day 32, minute 60, a year
// of 0999, other separators and missing seconds keep a date out of the published set.
TEST(ExifReading, DatesArePublishedOnlyWhenWellFormed)
{
    struct Case {
        std::string text;
        bool published;
        bool withZero = true; // counted with its terminating zero (20), or without it (19)
    } cases[] = {
        {"2001:02:03 04:05:06", true},  {"2001:02:03 24:00:00", true},  {"2001:13:03 04:05:06", false},
        {"2001:00:03 04:05:06", false}, {"2001:02:32 04:05:06", false}, {"2001:02:03 04:60:06", false},
        {"0999:02:03 04:05:06", false}, {"2001-02-03 04:05:06", false}, {"2001:02:03T04:05:06", false},
        {"2001:02:03 04:05", false},    {"2001:02:03 04:05:06", true, false},
        {"2001:13:03 04:05:06", false, false},
    };
    for (const Case& c : cases) {
        Field date = Ascii(0x0132, c.text);
        if (!c.withZero) {
            // Ascii counts the zero, giving 20. Both the count and the stored bytes have to
            // shrink, or the entry and its data would disagree.
            date.count = 19;
            date.host.pop_back();
        }
        Read r(Ifd0Block({date}));
        ASSERT_EQ(r.result, 0) << c.text;
        GQXProperty* published = r.Published()->Find(PropId::kDateTime);
        EXPECT_EQ(published != nullptr, c.published) << c.text;
        // A malformed date is neither an error nor lost: the main set keeps it as read.
        EXPECT_NE(r.doc->GetMainSet()->Find(PropId::kDateTime), nullptr) << c.text;
        // Published dates always carry their zero, as the writer lays them out.
        if (published) {
            EXPECT_EQ(published->GetCount(), 20u);
            EXPECT_EQ(Text(published), c.text + std::string(1, '\0'));
        }
    }
}

TEST(ExifReading, UserCommentIsPublishedAsTextWithoutTrailingBlanks)
{
    // The first eight bytes are the character code and are not published. Text of blanks alone
    // shrinks to a single zero byte, while a value with nothing after the code is not published at
    // all. The bytes after a UNICODE code are passed on as they are.
    struct Case {
        std::string stored;
        std::string published; // "<none>" when not published
    } cases[] = {
        {std::string("ASCII\0\0\0Hello  ", 15), "Hello"},
        {std::string(8, '\0') + std::string(117, ' '), std::string(1, '\0')},
        {std::string("UNICODE\0ab", 10), "ab"},
        {std::string(8, '\0'), "<none>"},
    };
    for (const Case& c : cases) {
        ExifBlockBuilder b(TiffIntel);
        int exif = 1;
        b.Ifd({PointerTo(0x8769, exif)});
        b.Ifd({Undefined(0x9286, c.stored)});
        Read r(b.Build(), 40);
        ASSERT_EQ(r.result, 0);
        GQXProperty* published = r.Published()->Find(PropId::kUserComment);
        EXPECT_EQ(Text(published), c.published);
        if (!published)
            continue;
        EXPECT_EQ(published->GetType(), PropertyAscii);
        uint32_t at = 0, length = 0, readAt = 0, readLength = 0;
        published->GetStoredLocation(at, length);
        r.doc->GetMainSet()->Find(PropId::kUserComment)->GetStoredLocation(readAt, readLength);
        EXPECT_EQ(at, readAt);
        // The location describes the value as stored, with its code and blanks, not the shorter
        // published text: 15 bytes for "Hello", not 5.
        EXPECT_EQ(length, c.stored.size());
        // The Exif IFD has a two-byte count, one entry of 12 bytes and a four-byte link, and its
        // first out-of-line value follows directly. 40 is the base passed to Read.
        EXPECT_EQ(at, 40 + b.OffsetOf(exif) + 2 + 12 + 4);
    }
}

TEST(ExifReading, BlocksWithoutAReadableIfd0EndWithStatus9)
{
    std::vector<uint8_t> badMagic = Ifd0Block({Short(0x0112, {1})});
    // Ifd0Block builds Intel blocks by default, so byte 2 is the low byte of the magic number and
    // 42 becomes 43.
    badMagic[2] = 43;
    // The hand-written blocks fail at successive steps: 7 bytes cannot hold the header, an offset
    // of 0xFF lies outside 8 bytes, and a 9-byte block with IFD0 at 8 has only one of the two
    // count bytes.
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"header shorter than 8 bytes", {'I', 'I', 42, 0, 8, 0, 0}},
        {"magic not 42", badMagic},
        {"IFD0 past the end", {'I', 'I', 42, 0, 0xFF, 0, 0, 0}},
        {"IFD0's count cut off", {'I', 'I', 42, 0, 8, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Read r(c.block);
        EXPECT_EQ(r.result, 8) << c.what;
        EXPECT_EQ(r.doc->GetStatus(), ImageErrorBadMetadata) << c.what;
        // A failed read leaves no sets behind, unlike a successful one whose entries were all
        // dropped.
        EXPECT_EQ(r.doc->GetMainSet(), nullptr) << c.what;
        EXPECT_EQ(r.doc->GetThumbnailSet(), nullptr) << c.what;
    }
}

TEST(ExifReading, FlawedBlocksKeepEverythingButTheFlaw)
{
    // IFD0 (Make, the flawed entries, the Exif pointer), the Exif IFD (ISO and
    // what is flawed there), IFD1 naming the thumbnail, a Kestrin note.
    enum { ifd0, exif, ifd1, thumbnail, note };
    // What a case changes in an otherwise sound block. The defaults give a valid Exif pointer and
    // a link to IFD1, and an empty ifd1Fields selects the usual IFD1 with its thumbnail, so each
    // case states just its flaw.
    struct Parts {
        std::vector<Field> ifd0Extra, exifExtra, ifd1Fields, noteFields;
        Field pointer = PointerTo(0x8769, exif);
        // The chunk IFD0's link leads to; a negative value asks for a link past the end of the
        // block.
        int link = ifd1;
    };
    const PropertyId make = PropId::kMake, iso = PropId::kIsoSpeedRatings, model = PropId::kModel;
    auto with = [](std::vector<Field> ifd0Extra, std::vector<Field> exifExtra = {}) {
        Parts p;
        p.ifd0Extra = std::move(ifd0Extra);
        p.exifExtra = std::move(exifExtra);
        return p;
    };
    auto withPointer = [](Field pointer) {
        Parts p;
        p.pointer = pointer;
        return p;
    };
    auto withIfd1 = [](std::vector<Field> fields, int link = ifd1) {
        Parts p;
        p.ifd1Fields = std::move(fields);
        p.link = link;
        return p;
    };
    auto withNote = [](std::vector<Field> fields) {
        Parts p;
        p.exifExtra = {PointerTo(0x927C, note, TiffUndefined)};
        p.noteFields = std::move(fields);
        return p;
    };
    Field pointerOfCount2 = PointerTo(0x8769, exif);
    pointerOfCount2.count = 2;
    // Some cases aim at 32-bit arithmetic. 0x40000000 LONGs of 4 bytes are 0x100000000 bytes,
    // which wraps to 0; 0x20000001 rationals of 8 bytes wrap to 8; and offset 0xFFFFFFF8 plus 16
    // wraps to 8. Each would look as if it fitted in the block if sizes were computed in 32 bits,
    // so these entries must be dropped.
    struct Case {
        const char* what;
        Parts parts;
        // In file order, not tag order: entries out of order are kept where they stand, and a
        // repeated tag appears once.
        std::vector<PropertyId> published; // in order
        bool thumbnail = true;
    } cases[] = {
        {"tags out of order", with({Ascii(0x0110, "Model"), Ascii(0x010E, "Described")}, {Rational(0x829A, 1, 8)}),
         {make, model, PropId::kImageDescription, iso, PropId::kExposureTime}},
        {"a repeated tag keeps its first entry", with({Ascii(0x0110, "Model"), Ascii(0x0110, "Other")}),
         {make, model, iso}},
        {"an entry of count 0", with({Raw(0x0110, TiffAscii, 0, 0), Short(0x0112, {6})}),
         {make, PropId::kOrientation, iso}},
        {"an entry of type 13", with({Raw(0x0110, 13, 1, 0), Short(0x0112, {6})}), {make, PropId::kOrientation, iso}},
        {"values past the end", with({Raw(0x0110, TiffAscii, 10, 5000)}, {Raw(0x829A, TiffRational, 1, 0x7FFFFFFF)}),
         {make, iso}},
        {"a count of 0x40000000", with({Raw(0x0111, TiffLong, 0x40000000, 8), Ascii(0x0131, "fw")}),
         {make, PropId::kSoftware, iso}},
        {"a count wrapping 32 bits", with({Raw(0x0111, TiffRational, 0x20000001, 8)}), {make, iso}},
        {"offset plus size wrapping", with({Raw(0x0110, TiffAscii, 16, 0xFFFFFFF8)}), {make, iso}},
        {"an ASCII-typed Exif pointer", withPointer(PointerTo(0x8769, exif, TiffAscii)), {make}},
        {"a SHORT Exif pointer", withPointer(PointerTo(0x8769, exif, TiffShort)), {make}},
        {"an Exif pointer of count 2", withPointer(pointerOfCount2), {make}},
        {"an Exif pointer past the end", withPointer(Raw(0x8769, TiffLong, 1, 0x10000)), {make}},
        {"an Exif pointer back to IFD0", withPointer(PointerTo(0x8769, ifd0)), {make}},
        {"a maker note not UNDEFINED", with({}, {Ascii(0x927C, "KESTR note text"), Short(0xA001, {1})}),
         {make, iso, PropId::kColorSpace}},
        {"note entries out of order", withNote({Short(0x0202, {1}), Short(0x0201, {3}), Short(0x0201, {2})}),
         {make, iso, PropId::kMakerMacro, PropId::kMakerQuality}},
        {"IFD1 looping back to IFD0", withIfd1({}, ifd0), {make, iso}, false},
        {"a thumbnail offset of 0", withIfd1({Long(0x0201, {0})}), {make, iso}, false},
        {"a SHORT thumbnail offset", withIfd1({Short(0x0201, {8})}), {make, iso}, false},
        {"IFD1 past the end", withIfd1({}, -1), {make, iso}, false},
    };
    for (const Case& c : cases) {
        for (TiffByteOrder order : {TiffIntel, TiffMotorola}) {
            SCOPED_TRACE(c.what);
            ExifBlockBuilder b(order);
            std::vector<Field> first = {Ascii(0x010F, "Make")};
            first.insert(first.end(), c.parts.ifd0Extra.begin(), c.parts.ifd0Extra.end());
            // The pointer comes after the extra entries, so the Exif values in published also
            // prove that reading went on past the flaw.
            first.push_back(c.parts.pointer);
            b.Ifd(first);
            std::vector<Field> second = {Short(0x8827, {200})};
            second.insert(second.end(), c.parts.exifExtra.begin(), c.parts.exifExtra.end());
            b.Ifd(second);
            b.Ifd(c.parts.ifd1Fields.empty() ? std::vector<Field>{Short(0x0103, {6}), PointerTo(0x0201, thumbnail)}
                                             : c.parts.ifd1Fields);
            b.Blob(kThumbnail);
            // Built in every case to keep the chunk indexes right; it is reached only when
            // exifExtra holds a pointer to it.
            b.Ifd(c.parts.noteFields, Kestrin());
            if (c.parts.link >= 0)
                b.Link(ifd0, c.parts.link);
            std::vector<uint8_t> block = b.Build();
            // IFD0 starts at 8 and its link follows the count and the entries: with two entries at
            // 8 + 2 + 24 = 34. Four bytes of 0x7F read the same in both byte orders and lie far
            // outside the block.
            if (c.parts.link < 0) // a link past the end
                std::fill_n(block.begin() + 8 + 2 + 12 * first.size(), 4, 0x7F);
            Read r(block, 40);
            // None of these flaws fails the read or leaves an error status.
            ASSERT_EQ(r.result, 0);
            EXPECT_EQ(r.doc->GetStatus(), ImageErrorNone);
            EXPECT_EQ(Ids(r.Published()), c.published);
            uint32_t position = 0;
            EXPECT_EQ(r.doc->GetThumbnailPosition(position), c.thumbnail ? 1 : 0);
            EXPECT_EQ(position, c.thumbnail ? 40 + b.OffsetOf(thumbnail) : 0);
        }
    }

    // An IFD cut off by the end of the block keeps the entries before the cut.
    std::vector<uint8_t> cut = Ifd0Block({Ascii(0x010F, "Make"), Short(0x0112, {3}), Short(0x0128, {2})});
    // Header, count, two whole entries and 5 of the third entry's 12 bytes. Orientation survives
    // because its value sits inside the entry; the five bytes of "Make" with its zero lay behind
    // the IFD.
    cut.resize(8 + 2 + 12 + 12 + 5);
    Read r(cut);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(Ids(r.Published()), (std::vector<PropertyId>{PropId::kOrientation}));
    EXPECT_EQ(Ids(r.doc->GetMainSet()), (std::vector<PropertyId>{PropId::kOrientation}))
        << "Make's value lay past the cut";
}

TEST(ExifReading, ABlockWithoutIfd1HasNoThumbnail)
{
    Read r(Ifd0Block({Ascii(0x010F, "Make")}));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.doc->GetThumbnailSet(), nullptr);
    // Starts at 99 to show that the call sets the position to 0 when there is no thumbnail,
    // instead of leaving it alone.
    uint32_t position = 99;
    EXPECT_EQ(r.doc->GetThumbnailPosition(position), 0);
    EXPECT_EQ(position, 0u);

    // A clone keeps both sets and the thumbnail position.
    Read camera(CameraBlock(TiffIntel), 20);
    // The clone is returned through the base class and belongs to the caller, hence the unique_ptr
    // and the cast.
    std::unique_ptr<GQXDocumentFile> copy(camera.doc->Clone());
    auto* clone = static_cast<GQXExifImageDocFile*>(copy.get());
    EXPECT_EQ(clone->GetFormatId(), 0x10016u);
    EXPECT_EQ(Ids(clone->GetMainSet()), Ids(camera.doc->GetMainSet()));
    EXPECT_EQ(Ids(clone->GetThumbnailSet()), Ids(camera.doc->GetThumbnailSet()));
    uint32_t a = 0, b = 0;
    EXPECT_EQ(clone->GetThumbnailPosition(a), 1);
    camera.doc->GetThumbnailPosition(b);
    EXPECT_EQ(a, b);
    // This class reads metadata only: asking it for an image header fails and sets the status,
    // even after a good read.
    EXPECT_EQ(camera.doc->ReadImageHeader(nullptr), ImageResultFailed);
    EXPECT_EQ(camera.doc->GetStatus(), ImageErrorUnsupported);
}

TEST(ExifMakerNotes, SanyoAndKestrinNotesAreReadAgfaNotesLeaveTheMark)
{
    // group is how the main set tells which kind of note was read, with 2 for none. The sixth
    // signature byte counts too: "KESTRX" is not taken for "KESTR" and its zero. An AGFA note
    // gives a mark ahead of the quality, and no camera id.
    struct Case {
        std::string signature;
        uint32_t group;
        std::vector<PropertyId> noteIds; // what the note adds to the main set
        bool mark;
    } cases[] = {
        {std::string("KESTR\0", 6), 3, {PropId::kMakerQuality, PropId::kMakerCameraId}, false},
        {std::string("SANYO\0", 6), 3, {PropId::kMakerQuality, PropId::kMakerCameraId}, false},
        {std::string("AGFA \0", 6), 6, {PropId::kMakerMark, PropId::kMakerQuality}, true},
        {std::string("KESTRX", 6), 2, {}, false},
        {std::string("Nikon\0", 6), 2, {}, false},
    };
    for (TiffByteOrder order : {TiffIntel, TiffMotorola}) {
        for (const Case& c : cases) {
            ExifBlockBuilder b(order);
            // The chunk indexes are plain numbers here: 0 is IFD0, 1 the Exif IFD and 2 the note.
            b.Ifd({PointerTo(0x8769, 1)});
            b.Ifd({PointerTo(0x927C, 2, TiffUndefined)});
            b.Ifd({Short(0x0201, {3}), Undefined(0x0209, std::string(32, 'I'))}, c.signature + std::string("\0\1", 2));
            Read r(b.Build());
            ASSERT_EQ(r.result, 0) << c.signature;
            GQXPropertySet* main = r.doc->GetMainSet();
            EXPECT_EQ(main->GetGroup(), c.group) << c.signature;
            std::vector<PropertyId> expected = c.noteIds;
            EXPECT_EQ(Ids(r.Published()), expected) << c.signature;
            // The main set also holds the pointer that led to the Exif IFD and, after the values
            // read out of the note, the raw note itself. Neither is published, so for an unread
            // note these two are all there is.
            expected.insert(expected.begin(), PropId::kExifIfdPointer);
            expected.push_back(PropId::kMakerNote);
            EXPECT_EQ(Ids(main), expected) << c.signature;
            if (c.mark) {
                uint16_t mark = 0;
                EXPECT_EQ(r.Published()->Find(PropId::kMakerMark)->GetShort(mark), 0);
                EXPECT_EQ(mark, 3);
            }
        }
    }

    // A note of fewer than 10 bytes stays a plain value.
    ExifBlockBuilder tiny(TiffIntel);
    tiny.Ifd({PointerTo(0x8769, 1)});
    // The signature is right but there are only 9 bytes. The eight before the IFD and its two-byte
    // count already need 10.
    tiny.Ifd({Undefined(0x927C, std::string("KESTR\0\0\1\0", 9))});
    Read r(tiny.Build());
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.doc->GetMainSet()->GetGroup(), 2u);
}

TEST(ExifReading, TheTiffContextReadsTheExifIfdOfAFile)
{
    for (TiffByteOrder order : {TiffIntel, TiffMotorola}) {
        // A TIFF file whose Exif IFD carries a Kestrin note naming a thumbnail at 3000.
        ExifBlockBuilder b(order);
        b.Ifd({Long(0x0100, {8}), PointerTo(0x8769, 1)});
        b.Ifd({Short(0x8827, {400}), PointerTo(0x927C, 2, TiffUndefined), Undefined(0x9286, kUserComment)});
        // The first entry names 900 bytes at offset 3000. In the TIFF context that offset is
        // reported as the thumbnail position as it stands.
        b.Ifd({Raw(0x0100, TiffUndefined, 900, 3000), Short(0x0201, {3})}, Kestrin());
        std::vector<uint8_t> bytes = b.Build();
        GQXMemoryFile file(bytes.data(), uint32_t(bytes.size()));
        GQXExifImageDocFile doc;
        doc.AttachFile(&file);
        // Takes the offset of the Exif IFD itself, so IFD0 is not read. The values go to the
        // published set, marked with group 4, and no main set is made.
        ASSERT_EQ(doc.ReadExifIFD(b.OffsetOf(1)), 0);
        EXPECT_EQ(doc.GetContext(), uint32_t(GQXExifImageDocFile::kTiffContext));
        EXPECT_EQ(doc.GetPropertySet()->GetGroup(), 4u);
        EXPECT_EQ(Ids(doc.GetPropertySet()),
                  (std::vector<PropertyId>{PropId::kIsoSpeedRatings, PropId::kMakerQuality, PropId::kUserComment}));
        EXPECT_EQ(Text(doc.GetPropertySet()->Find(PropId::kUserComment)), "Hi there");
        EXPECT_EQ(doc.GetMainSet(), nullptr);
        uint32_t position = 0;
        EXPECT_EQ(doc.GetThumbnailPosition(position), 1);
        EXPECT_EQ(position, 3000u);
        // In a JPEG's block the same entry means nothing.
        Read segment(bytes);
        // The same bytes read as a block report no thumbnail: there it has to come from IFD1,
        // which this file lacks.
        EXPECT_EQ(segment.doc->GetThumbnailPosition(position), 0);
        doc.DetachFile();
    }
}

TEST(ExifReading, AnExifJpegInAMemoryFileOrOnDiskKeepsItsExif)
{
    // A real JPEG with an APP1 Exif segment put in after SOI.
    std::string picture = zvtest::ReadFile(jpegtest::Cjpeg("plain.jpg", jpegtest::Pattern(32, 24, 3), {}));
    ASSERT_FALSE(picture.empty());
    std::vector<uint8_t> block = CameraBlock(TiffMotorola);
    // A segment's length counts its own two bytes and the six of the signature besides the block,
    // which is why the reads below pass length - 8.
    uint32_t length = uint32_t(block.size()) + 8;
    // JPEG lengths are stored high byte first whatever the byte order of the Exif block inside.
    // The two bytes limit the segment to 65535.
    std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) +
                          std::string("Exif\0\0", 6) + std::string(block.begin(), block.end());
    std::string jpeg = picture.substr(0, 2) + segment + picture.substr(2);
    // Two bytes of SOI, then ten of marker, length and signature. Offsets inside the block count
    // from here.
    const uint32_t blockStart = 2 + 10;

    std::string path = zvtest::TestHome() + "camera.jpg";
    ASSERT_TRUE(zvtest::WriteFile(path, jpeg));
    GQXMemoryFile memory(jpeg.data(), uint32_t(jpeg.size()));
    GQXDiskFile disk{GQPathString(path.c_str())};
    // Both kinds go through the GQXFile interface and must give the same results.
    for (GQXFile* file : std::vector<GQXFile*>{&memory, &disk}) {
        ASSERT_EQ(file->Open(GQXFile::kRead), 1);
        GQXExifImageDocFile doc;
        doc.AttachFile(file);
        ASSERT_EQ(file->SeekTo(blockStart), blockStart);
        ASSERT_EQ(doc.ReadExifBlock(length - 8), 0);
        EXPECT_EQ(Text(doc.GetPropertySet()->Find(PropId::kMake)), std::string("Kestrin\0", 8));
        uint32_t position = 0;
        ASSERT_EQ(doc.GetThumbnailPosition(position), 1);
        EXPECT_EQ(jpeg.substr(position, kThumbnail.size()), kThumbnail);
        doc.DetachFile();
        file->Close(0);
    }

    // A block cut short by the end of the file reads only what is there.
    GQXMemoryFile cut(jpeg.data(), blockStart + 40);
    // Of the block, 40 bytes remain: 8 of header, 2 of count and 30 of entries, so Make and Model
    // are whole and the third is cut. Both have out-of-line values beyond the end, which leaves
    // nothing to publish, yet the read succeeds.
    cut.Open(GQXFile::kRead);
    GQXExifImageDocFile doc;
    doc.AttachFile(&cut);
    cut.SeekTo(blockStart);
    ASSERT_EQ(doc.ReadExifBlock(length - 8), 0);
    EXPECT_EQ(doc.GetPropertySet()->GetFirst(), nullptr) << "the first values lay past the end";
    uint32_t position = 0;
    EXPECT_EQ(doc.GetThumbnailPosition(position), 0);
    doc.DetachFile();
}

TEST(ExifReading, TwoThreadsReadBlocksOfEitherOrderSideBySide)
{
    // Each read keeps its own byte order: an Intel read on one thread never
    // converts with the Motorola order of a read on the other.
    const std::vector<uint8_t> intel = CameraBlock(TiffIntel), motorola = CameraBlock(TiffMotorola);
    // Both threads add to it, so it has to be atomic; the threads only count, and the result is
    // checked after they end.
    std::atomic<int> wrong {0};
    auto reader = [&](const std::vector<uint8_t>& block) {
        // Many short reads make it likely that the two threads overlap.
        for (int i = 0; i < 300; ++i) {
            GQXExifImageDocFile doc;
            uint16_t iso = 0;
            // The order of the tests matters: the set is looked at only after a good read, and iso
            // only once GetShort has filled it. With the bytes swapped, 100 (0x0064) would read as
            // 25600 (0x6400).
            if (doc.ReadExifBlock(block.data(), uint32_t(block.size()), 0) != 0 ||
                doc.GetPropertySet()->Find(PropId::kIsoSpeedRatings)->GetShort(iso) != 0 || iso != 100)
                ++wrong;
        }
    };
    // std::thread copies its arguments; cref lets the threads read the blocks themselves, which
    // stay unchanged and outlive both.
    std::thread a(reader, std::cref(intel)), b(reader, std::cref(motorola));
    // Both joins must come before the count is read, and before the blocks and the counter go out
    // of scope.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
