#include "exifpeers.h"
#include "gqpathstring.h"
#include "gqxdiskfile.h"
#include "gqxexifimagedocfile.h"
#include "gqxpropertyset.h"
#include "propertyids.h"
#include "testhome.h"

#include <gtest/gtest.h>

using namespace exiftest;

namespace {

// A camera-like JPEG made by exiftool and exiv2: the byte order asked for,
// a thumbnail, a GPS IFD, a long comment and a maker note of an unknown maker.
std::string CameraFile(const std::string& name, const std::string& byteOrder, const std::string& thumbnail)
{
    std::string path = jpegtest::Cjpeg(name, jpegtest::Pattern(64, 48, 3), {});
    std::string comment = "A long comment, " + std::string(200, 'x') + " and its end";
    int made = Exiftool({"-ExifByteOrder=" + byteOrder, "-Make=Fabrikam", "-Model=Zoom 3000", "-Orientation#=6",
                         "-XResolution=300", "-YResolution=180", "-ResolutionUnit=inches",
                         "-ModifyDate=2024:05:06 07:08:09", "-DateTimeOriginal=2024:05:06 07:08:10",
                         "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=200", "-EXIF:Flash#=1", "-FocalLength=35",
                         "-ColorSpace#=1", "-UserComment=" + comment, "-ThumbnailImage<=" + thumbnail,
                         "-GPSLatitude=12.5", "-GPSLatitudeRef=N", path});
    if (made != 0)
        return {};
    zvtest::ProgramResult note = zvtest::RunProgram(
        "/usr/bin/exiv2", {"-M", "set Exif.Photo.MakerNote Undefined 70 65 66 82 73 75 0 1 2 3 4 5 6 7", path});
    return note.exitCode == 0 ? path : std::string();
}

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
        EXPECT_EQ(jpeg.substr(std::min(jpeg.find("Exif\0\0", 0, 6), jpeg.size()) + 6, 2),
                  order[0] == 'L' ? "II" : "MM");
        uint32_t blockStart = 0, blockLength = 0;
        ASSERT_TRUE(FindExifBlock(jpeg, blockStart, blockLength));

        GQXDiskFile file{GQPathString(path.c_str())};
        ASSERT_EQ(file.Open(GQXFile::kRead), 1);
        GQXExifImageDocFile doc;
        doc.AttachFile(&file);
        file.SeekTo(int32_t(blockStart));
        ASSERT_EQ(doc.ReadExifBlock(blockLength), 0);
        GQXPropertySet* published = doc.GetPropertySet();

        std::map<std::string, PeerValue> peer = Exiv2Values(path);
        struct Check {
            const char* name;
            PropertyId id;
        } checks[] = {
            {"Image.Make", PropId::kMake},
            {"Image.Model", PropId::kModel},
            {"Image.Orientation", PropId::kOrientation},
            {"Image.XResolution", PropId::kXResolution},
            {"Image.YResolution", PropId::kYResolution},
            {"Image.DateTime", PropId::kDateTime},
            {"Photo.DateTimeOriginal", PropId::kDateTimeOriginal},
            {"Photo.ExposureTime", PropId::kExposureTime},
            {"Photo.FNumber", PropId::kFNumber},
            {"Photo.ISOSpeedRatings", PropId::kIsoSpeedRatings},
            {"Photo.Flash", PropId::kFlash},
            {"Photo.FocalLength", PropId::kFocalLength},
            {"Photo.ColorSpace", PropId::kColorSpace},
        };
        for (const Check& c : checks) {
            ASSERT_EQ(peer.count(c.name), 1u) << c.name;
            const GQXProperty* ours = published->Find(c.id);
            ASSERT_NE(ours, nullptr) << c.name;
            EXPECT_EQ(PeerText(*ours), peer[c.name].value) << c.name;
        }
        std::string comment = peer["Photo.UserComment"].value;
        ASSERT_EQ(comment.rfind("charset=Ascii ", 0), 0u) << comment;
        EXPECT_EQ(PeerText(*published->Find(PropId::kUserComment)), comment.substr(14));
        // The unknown maker note is kept raw, and the GPS IFD is not read.
        EXPECT_EQ(doc.GetMainSet()->Find(PropId::kMakerNote)->GetCount(), 14u);
        EXPECT_EQ(doc.GetMainSet()->GetGroup(), 2u);

        // The thumbnail is where the block says, whole.
        std::string expected = zvtest::ReadFile(thumbnail);
        uint32_t position = 0;
        ASSERT_EQ(doc.GetThumbnailPosition(position), 1);
        EXPECT_EQ(jpeg.substr(position, expected.size()), expected);
        doc.DetachFile();
    }
}
