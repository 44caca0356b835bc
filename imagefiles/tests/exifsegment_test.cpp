#include "exifblockbuilder.h"
#include "exifpeers.h"
#include "filetypecodes.h"
#include "gqxdiskfile.h"
#include "gqxexifimagedocfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxmemoryfile.h"
#include "gqxmemoryimage.h"
#include "gqxpropertyset.h"
#include "jpegfixtures.h"
#include "propertyids.h"

#include <gtest/gtest.h>

#include <memory>

using namespace exiftest;
using jpegtest::AppSegment;

namespace {

std::unique_ptr<GQXJPEGImageDocFile> OnFile(const GQXFile& file)
{
    std::unique_ptr<GQXJPEGImageDocFile> doc(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    doc->SetFile(&file);
    return doc;
}

std::unique_ptr<GQXJPEGImageDocFile> OnDisk(const std::string& path)
{
    return OnFile(GQXDiskFile {GQPathString(path.c_str())});
}

std::unique_ptr<GQXJPEGImageDocFile> InMemory(const std::string& bytes)
{
    return OnFile(GQXMemoryFile(bytes.data(), uint32_t(bytes.size())));
}

const std::string& Plain()
{
    static const std::string bytes = zvtest::ReadFile(jpegtest::Cjpeg("plain.jpg", jpegtest::Pattern(32, 24, 3), {}));
    return bytes;
}

// The picture with segments put in right after SOI, where cameras put them.
std::string WithSegments(const std::string& segments) { return Plain().substr(0, 2) + segments + Plain().substr(2); }

std::string ExifSegment(const std::vector<uint8_t>& block)
{
    return AppSegment(0xE1, std::string("Exif\0\0", 6) + std::string(block.begin(), block.end()));
}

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
    std::string path = zvtest::TestHome() + "decoded.jpg";
    zvtest::WriteFile(path, bytes);
    jpegtest::Pixels expected = jpegtest::Djpeg(path);
    GQXMemoryImage image;
    ASSERT_EQ(doc.CreateImage(&image), 0);
    ASSERT_EQ(doc.ReadImage(&image, nullptr), 0);
    std::vector<uint8_t> got(expected.bytes.size());
    GQRect all = image.Bounds();
    image.ReadRect(got.data(), image.Width() * 3, &all, ChannelsRGB, 1);
    EXPECT_EQ(got, expected.bytes);
}

// A camera-like file made by exiftool: byte order, resolution, comment and a thumbnail.
std::string ExiftoolCamera(const std::string& name, const std::string& order, const std::string& thumbnail)
{
    std::string path = jpegtest::Cjpeg(name, jpegtest::Pattern(64, 48, 3), {});
    int made = Exiftool({"-ExifByteOrder=" + order, "-Make=Fabrikam", "-Model=Zoom 3000", "-XResolution=300",
                         "-YResolution=180", "-ResolutionUnit=inches", "-ExposureTime=1/250", "-FNumber=2.8",
                         "-UserComment=Boats in the harbour", "-ThumbnailImage<=" + thumbnail, path});
    return made == 0 ? path : std::string();
}

} // namespace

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

            std::unique_ptr<GQXJPEGImageDocFile> clone(static_cast<GQXJPEGImageDocFile*>(doc->Clone()));
            for (GQXJPEGImageDocFile* d : {doc, clone.get()}) {
                ASSERT_EQ(d->LoadThumbnail(), 0);
                ASSERT_NE(d->GetLoadedImage(), nullptr);
                EXPECT_EQ(d->GetLoadedImage()->Width(), 16);
                EXPECT_EQ(d->GetLoadedImage()->Height(), 12);
                EXPECT_EQ(d->Width(), 64); // the header still describes the picture
            }
            ExpectDecodes(*doc, bytes);
        }
    }
}

TEST(ExifSegment, SegmentsThatAreNotReadLeaveAPlainJpeg)
{
    std::vector<uint8_t> damaged = BlockWithMake("Broken");
    damaged[2] = 43; // not a TIFF header
    std::vector<uint8_t> cut = BlockWithMake("Cut short");
    cut.resize(20);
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
        ASSERT_EQ(doc->ReadHeader(nullptr), 0);
        EXPECT_EQ(doc->GetKind(), JPEGKindPlain);
        EXPECT_EQ(doc->GetFormatId(), FileTypeJPEG);
        EXPECT_EQ(doc->GetExifDocument(), nullptr);
        EXPECT_EQ(doc->GetPropertySet(), nullptr);
        EXPECT_EQ(doc->LoadThumbnail(), 8);
        ExpectDecodes(*doc, bytes);
    }
}

TEST(ExifSegment, TheStreamStaysInStepAfterAShortSegment)
{
    // "Exi" in a segment of length 5: its bytes are skipped, not the identifier's six.
    std::string bytes = WithSegments(AppSegment(0xE1, "Exi") + ExifSegment(BlockWithMake("After")));
    auto doc = InMemory(bytes);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetKind(), JPEGKindExif);
    EXPECT_EQ(MakeOf(doc->GetPropertySet()), "After");
}

TEST(ExifSegment, ASecondExifSegmentReplacesTheFirst)
{
    auto doc = InMemory(WithSegments(ExifSegment(BlockWithMake("First")) +
                                     ExifSegment(BlockWithMake("Second", TiffMotorola))));
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(MakeOf(doc->GetPropertySet()), "Second");
    EXPECT_EQ(MakeOf(doc->GetMetadataPropertySet()), "Second");
    EXPECT_EQ(doc->GetPropertySet()->Find(PropId::kMake)->GetNext(), doc->GetPropertySet()->Find(PropId::kXResolution));
}

TEST(ExifSegment, CameraTextAfterAnExifSegmentIsIgnored)
{
    std::string make = "KESTRIN";
    make.resize(28, '\0');
    std::string cameraText = make + " 300\r\n[picture info]\r\nFlash=1\r\nMacro=1\r\n[user]";
    auto doc = InMemory(WithSegments(ExifSegment(BlockWithMake("Fabrikam")) + AppSegment(0xEC, cameraText)));
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetKind(), JPEGKindExif);
    EXPECT_EQ(doc->GetFormatId(), FileTypeExifJPEG);
    EXPECT_EQ(MakeOf(doc->GetPropertySet()), "Fabrikam");
    EXPECT_EQ(doc->GetProperty(PropId::kMakerMacro), nullptr);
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
    ASSERT_EQ(length, 8u + 20u);
    ASSERT_EQ(before.substr(offset + 8, 20), "Boats in the harbour");

    for (const std::string& text : {std::string("Gulls"), std::string(40, 'g')}) {
        doc->SetProperty(PropId::kUserComment, PropertyAscii, uint32_t(text.size() + 1), text.c_str());
        std::string after = zvtest::ReadFile(path);
        ASSERT_EQ(after.size(), before.size());
        std::string expected = std::string(8, '\0') + text.substr(0, 20);
        expected.resize(28, ' ');
        if (text.size() < 20)
            expected[8 + text.size()] = '\0'; // the text's own zero byte
        EXPECT_EQ(after.substr(offset, 28), expected);
        EXPECT_EQ(after.substr(0, offset), before.substr(0, offset));
        EXPECT_EQ(after.substr(offset + 28), before.substr(offset + 28));
    }
    std::map<std::string, PeerValue> peer = Exiv2Values(path);
    EXPECT_EQ(peer["Photo.UserComment"].value.substr(0, 4), "gggg");
}
