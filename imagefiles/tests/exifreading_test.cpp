#include "exifblockbuilder.h"
#include "gqpathstring.h"
#include "gqxdiskfile.h"
#include "gqxexifimagedocfile.h"
#include "gqxmemoryfile.h"
#include "gqxpropertyset.h"
#include "jpegfixtures.h"
#include "propertyids.h"
#include "testhome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace exiftest;

namespace {

const std::string kThumbnail = std::string("\xFF\xD8thumbnail\xFF\xD9", 13);
const std::string kUserComment = std::string(8, '\0') + "Hi there   ";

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
    b.Ifd({Short(0x0103, {6}), Rational(0x011A, 180, 1), PointerTo(0x0201, thumbnail),
           Long(0x0202, {uint32_t(kThumbnail.size())})});
    b.Blob(kThumbnail);
    b.Link(ifd0, ifd1);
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
    uint32_t value = 0;
    p.GetUnsigned(value);
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4);
}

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
    EXPECT_EQ(rational[0], 72);
    EXPECT_EQ(mm.Published()->GetLast()->GetId(), PropId::kXResolution);

    // The main set keeps what is not published, and skips the GPS pointer.
    GQXProperty* subsampling = mm.doc->GetMainSet()->Find(0x10212);
    ASSERT_NE(subsampling, nullptr);
    const uint8_t* pair = nullptr;
    ASSERT_EQ(subsampling->GetBuffer(pair), 0);
    EXPECT_EQ(pair[0], 2);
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
    EXPECT_EQ(length, 8u);
}

TEST(ExifReading, DatesArePublishedOnlyWhenWellFormed)
{
    struct Case {
        std::string text;
        bool published;
    } cases[] = {
        {"2001:02:03 04:05:06", true},  {"2001:02:03 24:00:00", true},  {"2001:13:03 04:05:06", false},
        {"2001:00:03 04:05:06", false}, {"2001:02:32 04:05:06", false}, {"2001:02:03 04:60:06", false},
        {"0999:02:03 04:05:06", false}, {"2001-02-03 04:05:06", false}, {"2001:02:03T04:05:06", false},
        {"2001:02:03 04:05", false},
    };
    for (const Case& c : cases) {
        Read r(Ifd0Block({Ascii(0x0132, c.text)}));
        ASSERT_EQ(r.result, 0) << c.text;
        EXPECT_EQ(r.Published()->Find(PropId::kDateTime) != nullptr, c.published) << c.text;
        EXPECT_NE(r.doc->GetMainSet()->Find(PropId::kDateTime), nullptr) << c.text;
    }
}

TEST(ExifReading, UserCommentIsPublishedAsTextWithoutTrailingBlanks)
{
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
        EXPECT_EQ(length, c.stored.size());
        EXPECT_EQ(at, 40 + b.OffsetOf(exif) + 2 + 12 + 4);
    }
}

TEST(ExifReading, DamagedBlocksEndWithStatus9)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    auto withIfd1 = [](std::vector<Field> ifd1) {
        ExifBlockBuilder b(TiffMotorola);
        b.Ifd({Ascii(0x010F, "Make")});
        b.Ifd(std::move(ifd1));
        b.Link(0, 1);
        return b.Build();
    };
    auto withExif = [](std::vector<Field> exif) {
        ExifBlockBuilder b(TiffIntel);
        b.Ifd({Ascii(0x010F, "Make"), PointerTo(0x8769, 1)});
        b.Ifd(std::move(exif));
        return b.Build();
    };
    std::vector<uint8_t> truncated = Ifd0Block({Short(0x0100, {1}), Short(0x0101, {1}), Short(0x0112, {1})});
    truncated.resize(truncated.size() - 10);
    std::vector<uint8_t> noNext = Ifd0Block({Short(0x0112, {1})});
    noNext.resize(noNext.size() - 2);
    std::vector<uint8_t> badMagic = Ifd0Block({Short(0x0112, {1})});
    badMagic[2] = 43;
    Case cases[] = {
        {"header shorter than 8 bytes", {'I', 'I', 42, 0, 8, 0, 0}},
        {"magic not 42", badMagic},
        {"IFD0 past the end", {'I', 'I', 42, 0, 0xFF, 0, 0, 0}},
        {"truncated IFD", truncated},
        {"next-IFD offset cut off", noNext},
        {"descending skipped tags", Ifd0Block({Short(0x9999, {1}), Short(0x9998, {1})})},
        {"repeated tag", Ifd0Block({Short(0x0112, {1}), Short(0x0112, {1})})},
        {"Exif pointer not a LONG", Ifd0Block({Short(0x8769, {8})})},
        {"Exif pointer of count 2", Ifd0Block({Long(0x8769, {8, 8})})},
        {"value offset past the end", Ifd0Block({Raw(0x010F, TiffAscii, 10, 5000)})},
        {"count of 0x40000000", Ifd0Block({Raw(0x0111, TiffLong, 0x40000000, 8)})},
        {"count wrapping 32 bits", Ifd0Block({Raw(0x0111, TiffRational, 0x20000001, 8)})},
        {"offset plus size wrapping", Ifd0Block({Raw(0x010F, TiffAscii, 16, 0xFFFFFFF8)})},
        {"thumbnail offset 0", withIfd1({Long(0x0201, {0})})},
        {"thumbnail offset a SHORT", withIfd1({Short(0x0201, {8})})},
        {"maker note not UNDEFINED", withExif({Ascii(0x927C, "KESTR note text")})},
        {"Exif IFD value past the end", withExif({Raw(0x829A, TiffRational, 1, 0x7FFFFFFF)})},
    };
    for (const Case& c : cases) {
        Read r(c.block);
        EXPECT_EQ(r.result, 8) << c.what;
        EXPECT_EQ(r.doc->GetStatus(), ImageErrorBadMetadata) << c.what;
        EXPECT_EQ(r.doc->GetMainSet(), nullptr) << c.what;
        EXPECT_EQ(r.doc->GetThumbnailSet(), nullptr) << c.what;
    }
    // What was published before the error stays.
    Read late(withIfd1({Long(0x0201, {0})}));
    EXPECT_NE(late.Published()->Find(PropId::kMake), nullptr);
}

TEST(ExifReading, AnAcceptedEntryWithoutStorageEndsWithResult1)
{
    struct Case {
        const char* what;
        Field field;
    } cases[] = {
        {"type 13", Raw(0x0112, 13, 1, 0)},
        {"type 13 with a large count", Raw(0x0110, 13, 100000, 8)},
        {"count 0", Raw(0x0112, TiffShort, 0, 0)},
    };
    for (const Case& c : cases) {
        Read r(Ifd0Block({Ascii(0x010F, "Make"), c.field}));
        EXPECT_EQ(r.result, 1) << c.what;
        EXPECT_EQ(r.doc->GetStatus(), ImageErrorNone) << c.what;
        EXPECT_EQ(r.doc->GetMainSet(), nullptr) << c.what;
    }
    // A skipped tag may have any type.
    Read skipped(Ifd0Block({Raw(0x9999, 13, 1, 0)}));
    EXPECT_EQ(skipped.result, 0);
}

TEST(ExifReading, ABlockWithoutIfd1HasNoThumbnail)
{
    Read r(Ifd0Block({Ascii(0x010F, "Make")}));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.doc->GetThumbnailSet(), nullptr);
    uint32_t position = 99;
    EXPECT_EQ(r.doc->GetThumbnailPosition(position), 0);
    EXPECT_EQ(position, 0u);

    // A clone keeps both sets and the thumbnail position.
    Read camera(CameraBlock(TiffIntel), 20);
    std::unique_ptr<GQXDocumentFile> copy(camera.doc->Clone());
    auto* clone = static_cast<GQXExifImageDocFile*>(copy.get());
    EXPECT_EQ(clone->GetFormatId(), 0x10016u);
    EXPECT_EQ(Ids(clone->GetMainSet()), Ids(camera.doc->GetMainSet()));
    EXPECT_EQ(Ids(clone->GetThumbnailSet()), Ids(camera.doc->GetThumbnailSet()));
    uint32_t a = 0, b = 0;
    EXPECT_EQ(clone->GetThumbnailPosition(a), 1);
    camera.doc->GetThumbnailPosition(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(camera.doc->ReadImageHeader(nullptr), 8);
    EXPECT_EQ(camera.doc->GetStatus(), ImageErrorUnsupported);
}

TEST(ExifMakerNotes, SanyoAndKestrinNotesAreReadAgfaNotesLeaveTheMark)
{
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
            b.Ifd({PointerTo(0x8769, 1)});
            b.Ifd({PointerTo(0x927C, 2, TiffUndefined)});
            b.Ifd({Short(0x0201, {3}), Undefined(0x0209, std::string(32, 'I'))}, c.signature + std::string("\0\1", 2));
            Read r(b.Build());
            ASSERT_EQ(r.result, 0) << c.signature;
            GQXPropertySet* main = r.doc->GetMainSet();
            EXPECT_EQ(main->GetGroup(), c.group) << c.signature;
            std::vector<PropertyId> expected = c.noteIds;
            EXPECT_EQ(Ids(r.Published()), expected) << c.signature;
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
    tiny.Ifd({Undefined(0x927C, std::string("KESTR\0\0\1\0", 9))});
    Read r(tiny.Build());
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.doc->GetMainSet()->GetGroup(), 2u);

    // A bad entry inside a note refuses the whole block.
    ExifBlockBuilder bad(TiffIntel);
    bad.Ifd({PointerTo(0x8769, 1)});
    bad.Ifd({PointerTo(0x927C, 2, TiffUndefined)});
    bad.Ifd({Short(0x0202, {1}), Short(0x0201, {3})}, Kestrin());
    EXPECT_EQ(Read(bad.Build()).result, 8);
}

TEST(ExifReading, TheTiffContextReadsTheExifIfdOfAFile)
{
    for (TiffByteOrder order : {TiffIntel, TiffMotorola}) {
        // A TIFF file whose Exif IFD carries a Kestrin note naming a thumbnail at 3000.
        ExifBlockBuilder b(order);
        b.Ifd({Long(0x0100, {8}), PointerTo(0x8769, 1)});
        b.Ifd({Short(0x8827, {400}), PointerTo(0x927C, 2, TiffUndefined), Undefined(0x9286, kUserComment)});
        b.Ifd({Raw(0x0100, TiffUndefined, 900, 3000), Short(0x0201, {3})}, Kestrin());
        std::vector<uint8_t> bytes = b.Build();
        GQXMemoryFile file(bytes.data(), uint32_t(bytes.size()));
        GQXExifImageDocFile doc;
        doc.AttachFile(&file);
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
    uint32_t length = uint32_t(block.size()) + 8;
    std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) +
                          std::string("Exif\0\0", 6) + std::string(block.begin(), block.end());
    std::string jpeg = picture.substr(0, 2) + segment + picture.substr(2);
    const uint32_t blockStart = 2 + 10;

    std::string path = zvtest::TestHome() + "camera.jpg";
    ASSERT_TRUE(zvtest::WriteFile(path, jpeg));
    GQXMemoryFile memory(jpeg.data(), uint32_t(jpeg.size()));
    GQXDiskFile disk{GQPathString(path.c_str())};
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
    cut.Open(GQXFile::kRead);
    GQXExifImageDocFile doc;
    doc.AttachFile(&cut);
    cut.SeekTo(blockStart);
    EXPECT_EQ(doc.ReadExifBlock(length - 8), 8);
    EXPECT_EQ(doc.GetStatus(), ImageErrorBadMetadata);
    doc.DetachFile();
}

TEST(ExifReading, TwoThreadsReadBlocksOfEitherOrderSideBySide)
{
    // Each read keeps its own byte order: an Intel read on one thread never
    // converts with the Motorola order of a read on the other.
    const std::vector<uint8_t> intel = CameraBlock(TiffIntel), motorola = CameraBlock(TiffMotorola);
    std::atomic<int> wrong {0};
    auto reader = [&](const std::vector<uint8_t>& block) {
        for (int i = 0; i < 300; ++i) {
            GQXExifImageDocFile doc;
            uint16_t iso = 0;
            if (doc.ReadExifBlock(block.data(), uint32_t(block.size()), 0) != 0 ||
                doc.GetPropertySet()->Find(PropId::kIsoSpeedRatings)->GetShort(iso) != 0 || iso != 100)
                ++wrong;
        }
    };
    std::thread a(reader, std::cref(intel)), b(reader, std::cref(motorola));
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
