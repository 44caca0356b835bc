/*
 * Reads and writes JPEG files with Exif segments through the JPEG document class and checks the
 * results against djpeg, exiftool and Exiv2. Read tests splice hand-built segments in after the
 * SOI of one small picture, or let exiftool tag a fresh cjpeg file, then call ReadHeader before
 * they ask for kind, properties, thumbnail or pixels. Write tests give a new document its type,
 * kind, property set and thumbnail before WriteImage, then open the saved file with a second
 * document. Disk files are made under the test home, and some tests reuse a name, so a later write
 * replaces the earlier file.
 */
#include "exifblockbuilder.h"
#include "exifpeers.h"
#include "filetypecodes.h"
#include "gqxexifimagedocfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegfixtures.h"
#include "propertyids.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/views/gqx90rimage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace exiftest;
using jpegtest::AppSegment;

namespace {

// Both callers pass a temporary file object that ends with their return statement, so the pointer
// given to SetFile is good for the length of that statement and no longer.
std::unique_ptr<GQXJPEGImageDocFile> OnFile(const GQXFile& file)
{
    std::unique_ptr<GQXJPEGImageDocFile> doc(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    doc->SetFile(&file);
    return doc;
}

std::unique_ptr<GQXJPEGImageDocFile> OnDisk(const std::string& path)
{
    return OnFile(GQXDiskFile{GQPathString(path.c_str())});
}

std::unique_ptr<GQXJPEGImageDocFile> InMemory(const std::string& bytes)
{
    return OnFile(GQXMemoryFile(bytes.data(), uint32_t(bytes.size())));
}

const std::string& Plain()
{
    // cjpeg runs on the first call and the bytes are kept for the rest of the process. Callers get
    // a reference to the shared copy and build their variants from substrings.
    static const std::string bytes = zvtest::ReadFile(jpegtest::Cjpeg("plain.jpg", jpegtest::Pattern(32, 24, 3), {}));
    return bytes;
}

// The picture with segments put in right after SOI, where cameras put them.
std::string WithSegments(const std::string& segments) { return Plain().substr(0, 2) + segments + Plain().substr(2); }

std::string ExifSegment(const std::vector<uint8_t>& block)
{
    // 0xE1 is the APP1 marker. The length 6 is given because the identifier ends in two zero
    // bytes, which a plain C string conversion would drop.
    return AppSegment(0xE1, std::string("Exif\0\0", 6) + std::string(block.begin(), block.end()));
}

// Make, XResolution and YResolution in one IFD, in rising tag order. The replacement test relies
// on Make being followed directly by XResolution.
std::vector<uint8_t> BlockWithMake(const std::string& make, TiffByteOrder order = TiffIntel)
{
    ExifBlockBuilder b(order);
    b.Ifd({Ascii(0x010F, make), Rational(0x011A, 72, 1), Rational(0x011B, 72, 1)});
    return b.Build();
}

std::string MakeOf(const GQXPropertySet* set)
{
    const GQXProperty* p = set ? set->Find(PropId::kMake) : nullptr;
    return p ? PeerText(*p) : "<none>";
}

// Every pixel decodes as djpeg decodes it.
void ExpectDecodes(GQXJPEGImageDocFile& doc, const std::string& bytes)
{
    // djpeg reads from disk, so bytes that exist only in memory are written out first. The
    // expected pixels and the document's pixels then come from the same bytes.
    std::string path = zvtest::TestHome() + "decoded.jpg";
    zvtest::WriteFile(path, bytes);
    jpegtest::Pixels expected = jpegtest::Djpeg(path);
    GQXMemoryImage image;
    // A failed ASSERT returns from this helper, not from the test that called it, so the test goes
    // on with its next statement.
    ASSERT_EQ(doc.CreateImage(&image), 0);
    ASSERT_EQ(doc.ReadImage(&image, nullptr), 0);
    std::vector<uint8_t> got(expected.bytes.size());
    GQRect all = image.Bounds();
    // Rows are asked for as packed RGB with no padding, which is how djpeg's pixels are laid out.
    // A picture 32 pixels wide has rows 96 bytes apart.
    image.ReadRect(got.data(), image.Width() * 3, &all, ChannelsRGB, 1);
    EXPECT_EQ(got, expected.bytes);
}

// A camera-like file made by exiftool: byte order, resolution, comment and a thumbnail.
std::string ExiftoolCamera(const std::string& name, const std::string& order, const std::string& thumbnail)
{
    std::string path = jpegtest::Cjpeg(name, jpegtest::Pattern(64, 48, 3), {});
    // "-ThumbnailImage<=" makes exiftool take the tag's value from the named file. The resolutions
    // differ, 300 and 180, so a mix-up of X and Y would show.
    int made = Exiftool({"-ExifByteOrder=" + order, "-Make=Fabrikam", "-Model=Zoom 3000", "-XResolution=300",
                         "-YResolution=180", "-ResolutionUnit=inches", "-ExposureTime=1/250", "-FNumber=2.8",
                         "-UserComment=Boats in the harbour", "-ThumbnailImage<=" + thumbnail, path});
    // An empty path stands for a failed exiftool run. The callers assert that the path is not
    // empty before they use it.
    return made == 0 ? path : std::string();
}

} // namespace

// Runs the same checks for both byte orders, and for each order once on the disk file and once on
// its bytes in memory, so a value swapped wrongly or a position tied to one kind of file would
// show.
TEST(ExifSegment, CameraFilesReadAsExifJpegWithTheirThumbnail)
{
    std::string thumbnail = jpegtest::Cjpeg("thumb.jpg", jpegtest::Pattern(16, 12, 3), {});
    ASSERT_FALSE(thumbnail.empty());
    for (const char* order : {"Little-endian", "Big-endian"}) {
        SCOPED_TRACE(order);
        std::string path = ExiftoolCamera(std::string(order) + ".jpg", order, thumbnail);
        ASSERT_FALSE(path.empty());
        std::string bytes = zvtest::ReadFile(path);
        auto onDisk = OnDisk(path);
        auto inMemory = InMemory(bytes);
        for (GQXJPEGImageDocFile* doc : {onDisk.get(), inMemory.get()}) {
            ASSERT_EQ(doc->ReadHeader(nullptr), 0);
            EXPECT_EQ(doc->GetKind(), JPEGKindExif);
            EXPECT_EQ(doc->GetFormatId(), FileTypeExifJPEG);
            EXPECT_TRUE(doc->IsExif());
            // The JFIF density of 1 gives way to the Exif resolution.
            EXPECT_EQ(doc->XResolution(), 300);
            EXPECT_EQ(doc->YResolution(), 180);
            EXPECT_EQ(MakeOf(doc->GetPropertySet()), "Fabrikam");
            EXPECT_EQ(doc->GetPropertySet()->GetGroup(), 2u);
            ASSERT_NE(doc->GetMetadataPropertySet(), nullptr);
            EXPECT_EQ(MakeOf(doc->GetMetadataPropertySet()), "Fabrikam");
            ASSERT_NE(doc->GetThumbnailPropertySet(), nullptr);

            // The clone is made after ReadHeader but before LoadThumbnail. It therefore has to
            // find and load the thumbnail from the header state it took over, not from an image
            // already loaded.
            std::unique_ptr<GQXJPEGImageDocFile> clone(static_cast<GQXJPEGImageDocFile*>(doc->Clone()));
            for (GQXJPEGImageDocFile* d : {doc, clone.get()}) {
                ASSERT_EQ(d->LoadThumbnail(), 0);
                ASSERT_NE(d->GetLoadedImage(), nullptr);
                EXPECT_EQ(d->GetLoadedImage()->Width(), 16);
                EXPECT_EQ(d->GetLoadedImage()->Height(), 12);
                EXPECT_EQ(d->Width(), 64); // the header still describes the picture
            }
            // Decoding comes after the thumbnail was loaded through the same document, so it also
            // shows that loading the thumbnail does not upset the reading of the main picture.
            ExpectDecodes(*doc, bytes);
        }
    }
}

TEST(ExifSegment, SegmentsThatAreNotReadLeaveAPlainJpeg)
{
    std::vector<uint8_t> damaged = BlockWithMake("Broken");
    // In Intel order the TIFF header is "II", then 42 as a 16-bit number with its low byte first,
    // so byte 2 is the one that holds 42.
    damaged[2] = 43; // not a TIFF header
    std::vector<uint8_t> cut = BlockWithMake("Cut short");
    // The TIFF header takes 8 bytes, so 9 bytes leave just one of the two that make up the entry
    // count.
    cut.resize(9); // IFD0's entry count cut off
    struct Case {
        const char* what;
        std::string segments;
    };
    const Case cases[] = {
        {"a damaged TIFF header", ExifSegment(damaged)},
        {"a block cut short", ExifSegment(cut)},
        {"another identifier", AppSegment(0xE1, "http://ns.example.com/xap/1.0/\0<x:xmpmeta/>")},
        {"a segment too short for its identifier", AppSegment(0xE1, "Exi")},
        {"an empty segment", AppSegment(0xE1, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = WithSegments(c.segments);
        auto doc = InMemory(bytes);
        // An unreadable APP1 segment is no error for the file as a whole: the header still reads
        // with result 0, and the file counts as a plain JPEG.
        ASSERT_EQ(doc->ReadHeader(nullptr), 0);
        EXPECT_EQ(doc->GetKind(), JPEGKindPlain);
        EXPECT_EQ(doc->GetFormatId(), FileTypeJPEG);
        EXPECT_EQ(doc->GetExifDocument(), nullptr);
        EXPECT_EQ(doc->GetPropertySet(), nullptr);
        // With no Exif document there is no thumbnail to find, and the call must report failure
        // rather than succeed with nothing loaded.
        EXPECT_EQ(doc->LoadThumbnail(), ImageResultFailed);
        ExpectDecodes(*doc, bytes);
    }
}

// The next three bytes after "Exi" are FF, E1 and the high length byte of the following segment. A
// reader that took six identifier bytes regardless of the length would swallow them and miss the
// second segment, so "After" would not be found.
TEST(ExifSegment, TheStreamStaysInStepAfterAShortSegment)
{
    // "Exi" in a segment of length 5: its bytes are skipped, not the identifier's six.
    std::string bytes = WithSegments(AppSegment(0xE1, "Exi") + ExifSegment(BlockWithMake("After")));
    auto doc = InMemory(bytes);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetKind(), JPEGKindExif);
    EXPECT_EQ(MakeOf(doc->GetPropertySet()), "After");
}

// The two blocks use different byte orders, so the second must be read by its own header and not
// with the order left over from the first.
TEST(ExifSegment, ASecondExifSegmentReplacesTheFirst)
{
    auto doc = InMemory(
        WithSegments(ExifSegment(BlockWithMake("First")) + ExifSegment(BlockWithMake("Second", TiffMotorola))));
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(MakeOf(doc->GetPropertySet()), "Second");
    EXPECT_EQ(MakeOf(doc->GetMetadataPropertySet()), "Second");
    // Make links straight to XResolution, as in a single block. Entries of the first block have
    // not been left between those of the second.
    EXPECT_EQ(doc->GetPropertySet()->Find(PropId::kMake)->GetNext(), doc->GetPropertySet()->Find(PropId::kXResolution));
}

TEST(ExifSegment, CameraTextAfterAnExifSegmentIsIgnored)
{
    std::string make = "KESTRIN";
    // Zero bytes pad the make to a 28-byte field, and the sections of text follow it. 0xEC below
    // is the APP12 marker.
    make.resize(28, '\0');
    std::string cameraText = make + " 300\r\n[picture info]\r\nFlash=1\r\nMacro=1\r\n[user]";
    auto doc = InMemory(WithSegments(ExifSegment(BlockWithMake("Fabrikam")) + AppSegment(0xEC, cameraText)));
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetKind(), JPEGKindExif);
    EXPECT_EQ(doc->GetFormatId(), FileTypeExifJPEG);
    EXPECT_EQ(MakeOf(doc->GetPropertySet()), "Fabrikam");
    // Macro=1 stands in the camera text and nowhere in the Exif block, so finding this property
    // would mean the text had been read after all.
    EXPECT_EQ(doc->GetProperty(PropId::kMakerMacro), nullptr);
    // Compares pointers, not contents: the metadata set is the Exif document's own main set.
    EXPECT_EQ(doc->GetMetadataPropertySet(), doc->GetExifDocument()->GetMainSet());
}

TEST(ExifSegment, CommentIsRewrittenInItsStoredBytes)
{
    std::string thumbnail = jpegtest::Cjpeg("thumb.jpg", jpegtest::Pattern(16, 12, 3), {});
    std::string path = ExiftoolCamera("comment.jpg", "Big-endian", thumbnail);
    ASSERT_FALSE(path.empty());
    std::string before = zvtest::ReadFile(path);
    auto doc = OnDisk(path);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    const GQXProperty* comment = doc->GetProperty(PropId::kUserComment);
    ASSERT_NE(comment, nullptr);
    uint32_t offset = 0, length = 0;
    comment->GetStoredLocation(offset, length);
    // The stored value is an 8-byte character code followed by the 20 characters of "Boats in the
    // harbour". The offset is a position in the file, which the next check confirms on the raw
    // bytes.
    ASSERT_EQ(length, 8u + 20u);
    ASSERT_EQ(before.substr(offset + 8, 20), "Boats in the harbour");

    // One text is shorter than the 20 characters of room and one is longer. The comment can't
    // grow, because everything behind it would have to move.
    for (const std::string& text : {std::string("Gulls"), std::string(40, 'g')}) {
        // The count includes the terminating zero. SetProperty changes the file on disk at once,
        // so the bytes are read back without any save call.
        doc->SetProperty(PropId::kUserComment, PropertyAscii, uint32_t(text.size() + 1), text.c_str());
        std::string after = zvtest::ReadFile(path);
        ASSERT_EQ(after.size(), before.size());
        std::string expected = std::string(8, '\0') + text.substr(0, 20);
        // "Gulls" gives 8 zero bytes, the 5 letters, a zero byte at index 13 and spaces from 14 to
        // 27. The 40 letters are cut to 20, which fills the room and leaves no place for a zero
        // byte.
        expected.resize(28, ' ');
        if (text.size() < 20)
            expected[8 + text.size()] = '\0'; // the text's own zero byte
        EXPECT_EQ(after.substr(offset, 28), expected);
        EXPECT_EQ(after.substr(0, offset), before.substr(0, offset));
        // Together with the check before it, this shows that nothing outside the 28 bytes changed.
        // The second round can still compare with the first contents for that reason.
        EXPECT_EQ(after.substr(offset + 28), before.substr(offset + 28));
    }
    std::map<std::string, PeerValue> peer = Exiv2Values(path);
    EXPECT_EQ(peer["Photo.UserComment"].value.substr(0, 4), "gggg");
}

namespace {

std::unique_ptr<GQXMemoryImage> Picture(int width, int height)
{
    jpegtest::Pixels p = jpegtest::Pattern(width, height, 3);
    auto image = std::make_unique<GQXMemoryImage>();
    // The sizes are narrowed to 16 bits, so width and height must stay at or below 32767.
    image->Create(ModeRGB, int16_t(width), int16_t(height), nullptr);
    GQRect all = image->Bounds();
    image->WriteRect(p.bytes.data(), width * 3, &all, ChannelsRGB, 1, 0);
    return image;
}

// A new Exif JPEG document file for path, holding these values.
std::unique_ptr<GQXJPEGImageDocFile> ExifJpeg(const std::string& path, GQXPropertySet* values)
{
    auto doc = OnDisk(path);
    doc->SetFileType(FileTypeExifJPEG);
    doc->SetKind(JPEGKindExif);
    // Group 2 is the group that a set read from a camera file reports, so a new set is marked the
    // same way before the document gets it.
    values->SetGroup(2);
    doc->SetPropertySet(values);
    return doc;
}

// Reduces a file to its marker codes in order, so one comparison covers both which segments are
// there and their sequence.
std::vector<int> Markers(const std::string& bytes)
{
    std::vector<int> markers;
    for (const jpegtest::Segment& s : jpegtest::Segments(bytes))
        markers.push_back(s.marker);
    return markers;
}

} // namespace

TEST(ExifSegment, WrittenAsCamerasLayItOutAndReadByThePeers)
{
    std::string path = zvtest::TestHome() + "written.jpg";
    auto* values = new GQXPropertySet;
    values->SetValue(PropId::kMake, PropertyAscii, 8, "Kestrin");
    values->SetValue(PropId::kModel, PropertyAscii, 5, "QV-1");
    // 13 counts the letters of "Summer picnic" without a terminating zero, while the counts for
    // Make and Model above include theirs.
    values->SetValue(PropId::kUserComment, PropertyAscii, 13, "Summer picnic");
    auto doc = ExifJpeg(path, values);
    doc->SetQuality(85);
    // The document's loaded image is what becomes the thumbnail, 40 pixels wide, while the picture
    // passed to WriteImage is 64. release() gives up this test's ownership.
    doc->SetLoadedImage(Picture(40, 30).release());
    auto picture = Picture(64, 48);
    ASSERT_EQ(doc->WriteImage(picture.get(), nullptr), 0);

    // SOI, the Exif segment, one DQT with three tables, one DHT, then the frame.
    std::string bytes = zvtest::ReadFile(path);
    std::vector<jpegtest::Segment> segments = jpegtest::Segments(bytes);
    ASSERT_GE(segments.size(), 5u);
    EXPECT_EQ(Markers(bytes), (std::vector<int>{0xD8, 0xE1, 0xDB, 0xC4, 0xC0, 0xDA}));
    EXPECT_EQ(segments[1].offset, 2u);
    EXPECT_EQ(segments[1].data.substr(0, 8), std::string("Exif\0\0II", 8));
    // Each table in a DQT segment is one byte of precision and number followed by 64 values, so
    // three make 195 bytes.
    EXPECT_EQ(segments[2].data.size(), 3u * 65);
    // A quality of 85 is stored as the maker note's quality 2.
    EXPECT_EQ(PeerText(*doc->GetProperty(PropId::kMakerQuality)), "2");

    std::map<std::string, PeerValue> peer = Exiv2Values(path);
    EXPECT_EQ(peer["Image.Make"].value, "Kestrin");
    EXPECT_EQ(peer["Image.Model"].value, "QV-1");
    EXPECT_EQ(peer["Photo.PixelXDimension"].value, "64");
    // Exif offsets count from the TIFF header, which lies 12 bytes into the file: SOI 2, marker 2,
    // length 2 and identifier 6. File position 2024 is therefore stored as 2012.
    EXPECT_EQ(peer["Thumbnail.JPEGInterchangeFormat"].value, std::to_string(2024 - 12));
    EXPECT_NE(peer["Photo.UserComment"].value.find("Summer picnic"), std::string::npos);
    zvtest::ProgramResult validate =
        zvtest::RunProgram("/usr/bin/exiftool", {"-validate", "-warning", "-error", "-a", "-s", path});
    // Only the default dates ("0000:00:00 00:00:00") draw minor warnings.
    EXPECT_EQ(validate.output.find("Error"), std::string::npos) << validate.output;

    auto back = OnDisk(path);
    ASSERT_EQ(back->ReadHeader(nullptr), 0);
    EXPECT_EQ(back->GetKind(), JPEGKindExif);
    EXPECT_EQ(PeerText(*back->GetProperty(PropId::kMakerQuality)), "2");
    uint32_t position = 0;
    ASSERT_EQ(back->GetExifDocument()->GetThumbnailPosition(position), 1);
    EXPECT_EQ(position, 2024u);
    ASSERT_EQ(back->LoadThumbnail(), 0);
    EXPECT_EQ(back->GetLoadedImage()->Width(), 40);
    jpegtest::Pixels decoded = jpegtest::Djpeg(path);
    // JPEG loses detail, so the pixels are compared by signal-to-noise ratio and not for equality.
    EXPECT_GT(jpegtest::Psnr(decoded.bytes, jpegtest::Pattern(64, 48, 3).bytes), 30.0);

    // The comment's new place is known at once: changing it rewrites the saved file.
    std::string saved = zvtest::ReadFile(path);
    doc->SetProperty(PropId::kUserComment, PropertyAscii, 7, "Winter");
    std::string changed = zvtest::ReadFile(path);
    ASSERT_EQ(changed.size(), saved.size());
    EXPECT_EQ(Exiv2Values(path)["Photo.UserComment"].value.substr(0, 6), "Winter");
}

// A segment's length is a 16-bit number, at most 65535 with its own two bytes included. 1000
// characters leave room for the thumbnail, 61000 fit only without it, and 70000 are too many on
// their own, so the picture is saved without Exif.
TEST(ExifSegment, ABlockTooLongForASegmentLosesItsThumbnailThenItsSegment)
{
    struct Case {
        std::size_t description;
        bool exif, thumbnail;
    };
    for (const Case& c : {Case{1000, true, true}, Case{61000, true, false}, Case{70000, false, false}}) {
        SCOPED_TRACE(c.description);
        // The cases share one name. The last file is much shorter than the one before, so the
        // check for a closing EOI also catches a tail left from the earlier case.
        std::string path = zvtest::TestHome() + "long.jpg";
        auto* values = new GQXPropertySet;
        std::string description(c.description, 'd');
        values->SetValue(PropId::kImageDescription, PropertyAscii, uint32_t(description.size() + 1),
                         description.c_str());
        auto doc = ExifJpeg(path, values);
        doc->SetLoadedImage(Picture(160, 120).release());
        auto picture = Picture(48, 32);
        ASSERT_EQ(doc->WriteImage(picture.get(), nullptr), 0);

        std::string bytes = zvtest::ReadFile(path);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9"); // nothing left behind the picture
        jpegtest::Pixels decoded = jpegtest::Djpeg(path);
        EXPECT_EQ(decoded.width, 48);
        auto back = OnDisk(path);
        ASSERT_EQ(back->ReadHeader(nullptr), 0);
        EXPECT_EQ(back->GetKind(), c.exif ? JPEGKindExif : JPEGKindPlain);
        EXPECT_EQ(back->LoadThumbnail(), c.thumbnail ? 0 : 8);
        if (c.exif) {
            // The full length comes back, so the description was not shortened to make the block
            // fit.
            EXPECT_EQ(Exiv2Values(path)["Image.ImageDescription"].value.size(), c.description);
        }
    }
}

TEST(ExifSegment, ACameraFileSavedAgainKeepsWhatPeersShow)
{
    std::string thumbnail = jpegtest::Cjpeg("thumb.jpg", jpegtest::Pattern(16, 12, 3), {});
    std::string source = ExiftoolCamera("camera.jpg", "Big-endian", thumbnail);
    ASSERT_FALSE(source.empty());
    auto doc = OnDisk(source);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    // The copy is expected to carry the 16-pixel thumbnail, and the document holds that image only
    // after it has been loaded.
    ASSERT_EQ(doc->LoadThumbnail(), 0);
    GQXMemoryImage image;
    ASSERT_TRUE(DecodePicture(*doc, image));
    std::string copy = SaveThrough(*doc, image, "copy.jpg");
    ASSERT_FALSE(copy.empty());

    std::map<std::string, PeerValue> before = Exiv2Values(source), after = Exiv2Values(copy);
    for (const char* name : {"Image.Make", "Image.Model", "Image.XResolution", "Image.ResolutionUnit"})
        EXPECT_EQ(after[name].value, before[name].value) << name;
    EXPECT_NE(after["Photo.UserComment"].value.find("Boats in the harbour"), std::string::npos);
    auto back = OnDisk(copy);
    ASSERT_EQ(back->ReadHeader(nullptr), 0);
    EXPECT_EQ(back->XResolution(), 300);
    ASSERT_EQ(back->LoadThumbnail(), 0);
    EXPECT_EQ(back->GetLoadedImage()->Width(), 16);
}

TEST(ExifSegment, TheOrientationReadIsSavedUntilThePixelsAreTurned)
{
    std::string thumbnail = jpegtest::Cjpeg("thumb.jpg", jpegtest::Pattern(16, 12, 3), {});
    std::string source = ExiftoolCamera("phone.jpg", "Little-endian", thumbnail);
    ASSERT_FALSE(source.empty());
    // The "#" makes exiftool take 6 as the raw number instead of as a description. 6 tells a
    // viewer to turn the picture a quarter clockwise.
    ASSERT_EQ(Exiftool({"-Orientation#=6", source}), 0);
    auto doc = OnDisk(source);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    GQXMemoryImage image;
    ASSERT_TRUE(DecodePicture(*doc, image));

    // Saved as read: the pixels are as they were, so is the orientation.
    std::string kept = SaveThrough(*doc, image, "kept.jpg");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(Exiv2Values(kept)["Image.Orientation"].value, "6");
    // The width is still 64, so neither decoding nor saving applied the orientation to the pixels.
    EXPECT_EQ(jpegtest::Djpeg(kept).width, 64);

    // A quarter turn of the pixels, as an editor makes it, sets the document's orientation to 1.
    GQX90RImage turned;
    ASSERT_EQ(turned.Attach(&image), 0);
    const uint16_t upright = 1;
    // The pixels now stand upright. If 6 stayed in the file, viewers would turn them a second
    // time.
    ASSERT_EQ(doc->SetProperty(PropId::kOrientation, PropertyShort, 1, &upright), 0);
    std::string path = SaveThrough(*doc, turned, "turned.jpg");
    ASSERT_FALSE(path.empty());
    std::map<std::string, PeerValue> peer = Exiv2Values(path);
    EXPECT_EQ(peer["Image.Orientation"].value, "1");
    EXPECT_EQ(peer["Image.Make"].value, "Fabrikam");
    EXPECT_EQ(peer["Photo.FNumber"].value, Exiv2Values(source)["Photo.FNumber"].value);
    jpegtest::Pixels decoded = jpegtest::Djpeg(path);
    // The quarter turn swaps the sides: 64 x 48 is saved as 48 x 64.
    EXPECT_EQ(decoded.width, 48);
    EXPECT_EQ(decoded.height, 64);
    turned.Release();
}
