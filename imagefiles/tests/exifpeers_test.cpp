/*
 * Checks the Exif reader against exiv2 on JPEGs that outside tools have made. CameraFile builds
 * the picture, Exiv2Values gives the peer's reading as a map keyed by name, and kCompared pairs
 * those names with property ids. The first test reads the block straight through
 * GQXExifImageDocFile. The second damages a copy in memory through BlockEditor, reads it through
 * GQXJPEGImageDocFile, then saves it and lets exiv2 read the result. Both run in either byte order
 * and measure against the values of the undamaged file.
 */
#include "exifpeers.h"
#include "gqxexifimagedocfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "propertyids.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "framework/text/gqpathstring.h"
#include "imaging/image/gqximage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <functional>

using namespace exiftest;

namespace {

// A camera-like JPEG made by exiftool and exiv2: the byte order asked for,
// a thumbnail, a GPS IFD, a long comment and a maker note of an unknown maker.
std::string CameraFile(const std::string& name, const std::string& byteOrder, const std::string& thumbnail)
{
    std::string path = jpegtest::Cjpeg(name, jpegtest::Pattern(64, 48, 3), {});
    // 16 + 200 + 12 = 228 characters, more than the 117 that survive a save, so the save in the
    // second test has to shorten it.
    std::string comment = "A long comment, " + std::string(200, 'x') + " and its end";
    // A # after a tag name passes the raw number instead of a worded value, and <= takes the value
    // from the named file, which is how the thumbnail's bytes get in. The GPS values are what
    // makes exiftool write a GPS IFD.
    int made = Exiftool({"-ExifByteOrder=" + byteOrder, "-Make=Fabrikam", "-Model=Zoom 3000", "-Orientation#=6",
                         "-XResolution=300", "-YResolution=180", "-ResolutionUnit=inches", "-Software=Fixture 1.0",
                         "-ModifyDate=2024:05:06 07:08:09", "-DateTimeOriginal=2024:05:06 07:08:10",
                         "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=200", "-EXIF:Flash#=1", "-FocalLength=35",
                         "-ColorSpace#=1", "-UserComment=" + comment, "-ThumbnailImage<=" + thumbnail,
                         "-GPSLatitude=12.5", "-GPSLatitudeRef=N", path});
    if (made != 0)
        return {};
    // Runs after exiftool on the same file and adds the maker note as 14 raw bytes, the count the
    // first test expects back.
    zvtest::ProgramResult note = zvtest::RunProgram(
        "/usr/bin/exiv2", {"-M", "set Exif.Photo.MakerNote Undefined 70 65 66 82 73 75 0 1 2 3 4 5 6 7", path});
    // An empty string stands for a failure of either tool, so callers assert on it before they
    // read the file.
    return note.exitCode == 0 ? path : std::string();
}

// The values compared with what exiv2 shows, by where they live.
struct Compared {
    const char* name;
    PropertyId id;
    // True for values reached through the Exif pointer; the second test expects them gone when
    // that pointer is spoilt.
    bool inExifIfd;
};
// UserComment is left out because exiv2 puts a charset label before its text, and Software because
// one of the flaws below removes it. A new entry here needs its tag written by CameraFile, since
// the first test asserts that exiv2 shows each name.
constexpr Compared kCompared[] = {
    {"Image.Make", PropId::kMake, false},
    {"Image.Model", PropId::kModel, false},
    {"Image.Orientation", PropId::kOrientation, false},
    {"Image.XResolution", PropId::kXResolution, false},
    {"Image.YResolution", PropId::kYResolution, false},
    {"Image.DateTime", PropId::kDateTime, false},
    {"Photo.DateTimeOriginal", PropId::kDateTimeOriginal, true},
    {"Photo.ExposureTime", PropId::kExposureTime, true},
    {"Photo.FNumber", PropId::kFNumber, true},
    {"Photo.ISOSpeedRatings", PropId::kIsoSpeedRatings, true},
    {"Photo.Flash", PropId::kFlash, true},
    {"Photo.FocalLength", PropId::kFocalLength, true},
    {"Photo.ColorSpace", PropId::kColorSpace, true},
};

} // namespace

TEST(ExifPeers, CameraFilesReadAsExiv2ShowsThem)
{
    std::string thumbnail = jpegtest::Cjpeg("thumb.jpg", jpegtest::Pattern(16, 12, 3), {});
    ASSERT_FALSE(thumbnail.empty());
    for (const char* order : {"Little-endian", "Big-endian"}) {
        SCOPED_TRACE(order);
        std::string path = CameraFile(std::string(order) + ".jpg", order, thumbnail);
        ASSERT_FALSE(path.empty());
        std::string jpeg = zvtest::ReadFile(path);
        // The two bytes after the six-byte signature are the byte order mark, so this proves that
        // exiftool used the order asked for. The length 6 is passed to find because the signature
        // ends in zeros, which a plain C string search would drop.
        EXPECT_EQ(jpeg.substr(std::min(jpeg.find("Exif\0\0", 0, 6), jpeg.size()) + 6, 2),
                  order[0] == 'L' ? "II" : "MM");
        uint32_t blockStart = 0, blockLength = 0;
        ASSERT_TRUE(FindExifBlock(jpeg, blockStart, blockLength));

        GQXDiskFile file{GQPathString(path.c_str())};
        ASSERT_EQ(file.Open(GQXFile::kRead), 1);
        GQXExifImageDocFile doc;
        doc.AttachFile(&file);
        // ReadExifBlock is given a length but no offset: it starts at the file's current position,
        // so this seek has to come right before it.
        file.SeekTo(int32_t(blockStart));
        ASSERT_EQ(doc.ReadExifBlock(blockLength), 0);
        GQXPropertySet* published = doc.GetPropertySet();

        std::map<std::string, PeerValue> peer = Exiv2Values(path);
        for (const Compared& c : kCompared) {
            // Checked before peer[c.name] is used, which would insert an empty value for a missing
            // name and hide the cause of a failure.
            ASSERT_EQ(peer.count(c.name), 1u) << c.name;
            const GQXProperty* ours = published->Find(c.id);
            ASSERT_NE(ours, nullptr) << c.name;
            EXPECT_EQ(PeerText(*ours), peer[c.name].value) << c.name;
        }
        std::string comment = peer["Photo.UserComment"].value;
        // The label is 14 characters long and is not part of the published comment, hence the
        // substr(14) below.
        ASSERT_EQ(comment.rfind("charset=Ascii ", 0), 0u) << comment;
        EXPECT_EQ(PeerText(*published->Find(PropId::kUserComment)), comment.substr(14));
        // The unknown maker note is kept raw, and the GPS IFD is not read.
        EXPECT_EQ(doc.GetMainSet()->Find(PropId::kMakerNote)->GetCount(), 14u);
        EXPECT_EQ(doc.GetMainSet()->GetGroup(), 2u);

        // The thumbnail is where the block says, whole.
        std::string expected = zvtest::ReadFile(thumbnail);
        uint32_t position = 0;
        // The position counts from the start of the file, not of the block, so it can index jpeg
        // directly.
        ASSERT_EQ(doc.GetThumbnailPosition(position), 1);
        EXPECT_EQ(jpeg.substr(position, expected.size()), expected);
        doc.DetachFile();
    }
}

TEST(ExifPeers, FlawedCameraFilesKeepEverythingButTheFlawAndTheirThumbnail)
{
    // Each flaw but the dates refused the whole block before, and the date was not published.
    struct Flaw {
        const char* what;
        std::function<void(BlockEditor&)> make;
        // False when the flaw cuts off the whole Exif IFD; its values must then be absent, not
        // merely go unchecked.
        bool exifIfdKept;
    } flaws[] = {
        {"IFD0 tags out of order", [](BlockEditor& e) { e.SwapEntries(e.Ifd0(), 0, 1); }, true},
        {"Exif IFD tags out of order", [](BlockEditor& e) { e.SwapEntries(e.ExifIfd(), 1, 3); }, true},
        {"an entry of count 0", [](BlockEditor& e) { e.SetCount(e.Entry(e.Ifd0(), 0x0131), 0); }, true},
        {"dates counted without their zero",
         [](BlockEditor& e) {
             // "2024:05:06 07:08:09" has 19 characters, 20 with its zero. A count of 19 leaves the
             // zero outside the value, yet the date must still match.
             e.SetCount(e.Entry(e.Ifd0(), 0x0132), 19);
             e.SetCount(e.Entry(e.ExifIfd(), 0x9003), 19);
         },
         true},
        {"an ASCII-typed Exif pointer", [](BlockEditor& e) { e.SetType(e.Entry(e.Ifd0(), 0x8769), TiffAscii); },
         false},
    };
    std::string thumbnail = jpegtest::Cjpeg("thumb.jpg", jpegtest::Pattern(16, 12, 3), {});
    ASSERT_FALSE(thumbnail.empty());
    for (const char* order : {"Little-endian", "Big-endian"}) {
        std::string path = CameraFile(std::string(order) + ".jpg", order, thumbnail);
        ASSERT_FALSE(path.empty());
        // Read once from the undamaged file: flaws are made in memory only, so path keeps the
        // values they are all measured against.
        std::map<std::string, PeerValue> peer = Exiv2Values(path);
        for (const Flaw& flaw : flaws) {
            SCOPED_TRACE(std::string(order) + ", " + flaw.what);
            // A fresh copy for each flaw, so that flaws do not add up.
            std::string jpeg = zvtest::ReadFile(path);
            BlockEditor editor(jpeg);
            flaw.make(editor);
            // An edit that changed nothing would let the checks below pass without testing the
            // flaw.
            ASSERT_NE(jpeg, zvtest::ReadFile(path));

            std::unique_ptr<GQXJPEGImageDocFile> doc(
                static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
            GQXMemoryFile memory(jpeg.data(), uint32_t(jpeg.size()));
            doc->SetFile(&memory);
            ASSERT_EQ(doc->ReadHeader(nullptr), 0);
            ASSERT_EQ(doc->GetKind(), JPEGKindExif);
            for (const Compared& c : kCompared) {
                const GQXProperty* ours = doc->GetProperty(c.id);
                if (c.inExifIfd && !flaw.exifIfdKept) {
                    EXPECT_EQ(ours, nullptr) << c.name;
                    continue;
                }
                ASSERT_NE(ours, nullptr) << c.name;
                EXPECT_EQ(PeerText(*ours), peer[c.name].value) << c.name;
            }
            ASSERT_EQ(doc->LoadThumbnail(), 0);
            // 16 is the thumbnail's width while the picture is 64 wide, so loading the wrong image
            // would show.
            EXPECT_EQ(doc->GetLoadedImage()->Width(), 16);

            // Saved again, the file shows exiv2 the same values (DateTime is the time of the save).
            GQXMemoryImage image;
            ASSERT_TRUE(DecodePicture(*doc, image));
            std::string copy = SaveThrough(*doc, image, "saved.jpg");
            ASSERT_FALSE(copy.empty());
            std::map<std::string, PeerValue> saved = Exiv2Values(copy);
            for (const Compared& c : kCompared) {
                // Values of a lost Exif IFD are not compared: the reader did not get them, so the
                // save has nothing to carry over.
                if (c.id != PropId::kDateTime && (flaw.exifIfdKept || !c.inExifIfd)) {
                    EXPECT_EQ(saved[c.name].value, peer[c.name].value) << c.name;
                }
            }
            EXPECT_EQ(saved["Image.ResolutionUnit"].value, peer["Image.ResolutionUnit"].value);
            if (flaw.exifIfdKept) {
                // The comment block holds 117 bytes of text.
                std::string comment = peer["Photo.UserComment"].value.substr(14, 117);
                // A search instead of an equality, because exiv2 shows its charset label around
                // the saved text as well.
                EXPECT_NE(saved["Photo.UserComment"].value.find(comment), std::string::npos);
            }
        }
    }
}
