// A picture in the camera as a document file: its name, its properties from
// the camera's records, its preview from the camera's thumbnail, and its
// download as the camera gives it or as a JPEG.
#include "browsefixtures.h"
#include "camerafixtures.h"
#include "gqxcameradocfile.h"

#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/propertyids.h"
#include "imaging/image/gqximage.h"

#include <gtest/gtest.h>

using namespace cameratest;

namespace {

// The camera and control used below come from RecordingCamera, so each picture is put into the
// fake control and then read through the wrapper.
struct CameraDocFileTest : ::testing::Test, RecordingCamera {
    browsetest::QuelvarStrings strings;

    // The JPEG types have to be registered before bytes can be recognised as a picture, as the
    // download and preview tests need.
    void SetUp() override { browsetest::RegisterPictureTypes(); }
    // A null file gives an empty string. One that will not open gives zero bytes of the right
    // length, so a comparison with real content fails in both cases. The caller still has to
    // delete the file.
    std::string Bytes(GQXFile* file)
    {
        std::string bytes(file ? file->GetSize() : 0, '\0');
        if (file && file->Open(GQXFile::kRead))
            file->Read(bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }
    std::string Text(const GQXProperty* p)
    {
        const uint8_t* buffer = nullptr;
        return p && p->GetBuffer(buffer) == 0 ? std::string(reinterpret_cast<const char*>(buffer)) : "<none>";
    }
};

} // namespace

TEST_F(CameraDocFileTest, ShootingRecordComesFromTheInformationRecord)
{
    // The last two numbers are the marker and the burst number. Marker 256 with number 7 becomes
    // the three values 2, 7, 0, stored as 32-bit little-endian numbers; markers 0 and 4096 give no
    // property.
    control->pictures = {FakeCameraControl::WithInfo("A.JPG", 5, 256, 7), FakeCameraControl::WithInfo("B.JPG", 5, 0, 7),
                         FakeCameraControl::WithInfo("C.JPG", 5, 4096, 9)};
    GQXCameraDocFile burst(&camera, 0), single(&camera, 1), other(&camera, 2);

    // The second round has to be answered from memory. That includes the two pictures without a
    // property, or the count below would be more than one read for each of the three.
    for (int ask = 0; ask < 2; ++ask) {
        const GQXProperty* p = burst.GetProperty(PropId::kShootingRecord);
        ASSERT_NE(p, nullptr);
        const uint8_t* values = nullptr;
        ASSERT_EQ(p->GetBuffer(values), 0);
        EXPECT_EQ(p->GetCount(), 3u);
        EXPECT_EQ(platform::GetLe32(values), 2u);
        EXPECT_EQ(platform::GetLe32(values + 4), 7u);
        EXPECT_EQ(platform::GetLe32(values + 8), 0u);
        EXPECT_EQ(single.GetProperty(PropId::kShootingRecord), nullptr) << "ask " << ask;
        EXPECT_EQ(other.GetProperty(PropId::kShootingRecord), nullptr) << "marker 4096 is no burst";
    }
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetPictureInfo), 3) << "each record read once";
    EXPECT_EQ(single.GetProperty(0x10110), nullptr);
}

TEST_F(CameraDocFileTest, RecordingTimeBecomesTheDateTimeText)
{
    const struct {
        uint32_t time;
        const char* text;
    } cases[] = {
        {0, "Not recorded"},
        {86399, "1970:01:01 23:59:59"},
        {951782400, "2000:02:29 00:00:00"},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& c : cases)
        control->pictures.push_back(FakeCameraControl::WithInfo("P.JPG", c.time));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].time);
        GQXCameraDocFile picture(&camera, int32_t(i));
        EXPECT_EQ(Text(picture.GetProperty(PropId::kDateTime)), cases[i].text);
        // Starts at 1, a time none of the cases use, so that an answer of 0 without a value
        // written would be noticed. The number comes back raw even where the text is no date.
        uint32_t time = 1;
        EXPECT_EQ(picture.GetRecordingTime(time), 0);
        EXPECT_EQ(time, cases[i].time);
    }
    control->connected = false;
    // A new object, since one that had already read its record could answer from memory. An
    // unreachable camera gives no property at all, unlike a time of 0, which gives a text.
    GQXCameraDocFile unreachable(&camera, 0);
    EXPECT_EQ(unreachable.GetProperty(PropId::kDateTime), nullptr);
}

TEST_F(CameraDocFileTest, ANameIsCachedOnlyOnceTheCameraGaveIt)
{
    control->pictures = {FakeCameraControl::WithInfo("DSC0001.JPG", 1)};
    GQXCameraDocFile picture(&camera, 0);
    control->connected = false;
    // Filled beforehand to show that a failed call empties the name and leaves no old one behind.
    GQString name = "stale";
    EXPECT_EQ(picture.GetFileName(name), 1);
    // CStr may be null for an empty string, and EXPECT_STREQ treats null and "" as different.
    EXPECT_STREQ(name.CStr() ? name.CStr() : "", "");
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetPhotoIdentifier), 0);

    // The same object is asked again. Had the failure been remembered, the picture would stay
    // nameless after the camera came back.
    control->connected = true;
    EXPECT_EQ(picture.GetFileName(name), 0);
    EXPECT_STREQ(name.CStr(), "DSC0001.JPG");
    EXPECT_EQ(picture.GetFileName(name), 0);
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetPhotoIdentifier), 1);

    // Clone hands over a new object, which the unique_ptr has to delete.
    std::unique_ptr<GQXDocumentFile> copy(picture.Clone());
    EXPECT_EQ(copy->GetFormatId(), FileTypeCameraPicture);
    EXPECT_EQ(copy->GetFileName(name), 0);
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetPhotoIdentifier), 2) << "a copy starts without the cache";
}

TEST_F(CameraDocFileTest, CopyNamesNeverLeaveTheFolderTheyAreWrittenInto)
{
    const struct {
        const char* camera;
        const char* copy;
    } cases[] = {
        {"DSC0001.JPG", "DSC0001.JPG"}, {"../x", "PIC00001.JPG"},         {"a/b.jpg", "PIC00001.JPG"},
        {"..", "PIC00001.JPG"},         {".hidden.jpg", "PIC00001.JPG"},   {"x..y.jpg", "PIC00001.JPG"},
        {"a\\b.jpg", "PIC00001.JPG"},   {"con.jpg", "PIC00001.JPG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        control->pictures = {FakeCameraControl::WithInfo(c.camera, 1)};
        // Made anew for each case, because a picture keeps the name it has once read.
        GQXCameraDocFile picture(&camera, 0);
        GQString name;
        ASSERT_EQ(picture.GetCopyName(name), 0);
        EXPECT_STREQ(name.CStr(), c.copy);
    }
}

TEST_F(CameraDocFileTest, AnExifPictureIsHandedOutAsItIsAndAPlainOneReencoded)
{
    // The Exif picture must come through byte for byte. The plain one has no Exif part and is
    // encoded again, so its bytes differ and it is checked by decoding it and comparing the size
    // in pixels.
    const std::string exif = ExifJpeg(64, 48, 1), plain = PlainJpeg(80, 60, 2);
    control->pictures = {FakeCameraControl::WithInfo("A.JPG", 1), FakeCameraControl::WithInfo("B.JPG", 1)};
    control->pictures[0].bytes = exif;
    control->pictures[1].bytes = plain;

    GQXCameraDocFile first(&camera, 0), second(&camera, 1);
    GQXFile* out = nullptr;
    ASSERT_EQ(first.DownloadAsJPEG(&out, nullptr), 0);
    EXPECT_EQ(Bytes(out), exif);
    // The caller owns the downloaded file. The pointer is set back to null before it is used for
    // the second download.
    delete out;

    out = nullptr;
    ASSERT_EQ(second.DownloadAsJPEG(&out, nullptr), 0);
    std::string reencoded = Bytes(out);
    delete out;
    EXPECT_NE(reencoded, plain);
    GQXMemoryFile again(reencoded.data(), uint32_t(reencoded.size()));
    auto document = CreateDocumentFile(&again, FileTypePictureMask, true, true);
    ASSERT_NE(document, nullptr);
    auto* jpeg = dynamic_cast<GQXJPEGImageDocFile*>(document.get());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->GetWidth(), 80);
    EXPECT_EQ(jpeg->GetHeight(), 60);
}

TEST_F(CameraDocFileTest, ThePreviewIsTheCamerasThumbnail)
{
    control->pictures = {FakeCameraControl::WithInfo("A.JPG", 1), FakeCameraControl::WithInfo("B.JPG", 1)};
    control->pictures[0].thumbnail = PlainJpeg(40, 30, 3);
    // The camera does answer here, but with bytes that cannot be decoded. That gives 3 and no
    // image, while a document without a picture gives 1.
    control->pictures[1].thumbnail = "not a picture";
    GQXCameraDocFile good(&camera, 0), bad(&camera, 1), none(&camera, GQXCameraDocFile::kNoPicture);
    ASSERT_EQ(good.LoadThumbnail(), 0);
    ASSERT_NE(good.GetLoadedImage(), nullptr);
    EXPECT_EQ(good.GetLoadedImage()->Width(), 40);
    EXPECT_EQ(good.GetLoadedImage()->Height(), 30);
    EXPECT_EQ(bad.LoadThumbnail(), 3);
    EXPECT_EQ(bad.GetLoadedImage(), nullptr);
    EXPECT_EQ(none.LoadThumbnail(), 1);
    GQXFile* out = nullptr;
    EXPECT_EQ(none.DownloadPicture(&out, nullptr), 1);
    // A document without a picture is turned away before the camera is asked to send anything.
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 0);
}

TEST_F(CameraDocFileTest, FileQuestionsAreNotAvailableAndWritingIsRefused)
{
    control->pictures = {FakeCameraControl::WithInfo("A.JPG", 1)};
    GQXCameraDocFile picture(&camera, 0);
    GQString path;
    uint32_t size = 0, format = 0;
    // Path and size answer 1 because the picture is not a file on disk. The format question
    // succeeds, as the type is known without one.
    EXPECT_EQ(picture.GetPath(path), 1);
    EXPECT_EQ(picture.GetFileSize(size), 1);
    EXPECT_EQ(picture.QueryFormatId(format), 0);
    EXPECT_EQ(format, FileTypeCameraPicture);
    EXPECT_EQ(picture.WriteImage(nullptr, nullptr), 8);
    EXPECT_EQ(picture.GetStatus(), ImageErrorUnsupported);
    // Set to 9 so that the zeros checked below must have been written by the call.
    uint8_t flash = 9, macro = 9;
    uint16_t quality = 0;
    EXPECT_EQ(picture.GetShotSettings(flash, macro, quality), 0);
    EXPECT_EQ(flash, 0);
    EXPECT_EQ(macro, 0) << "an unanswered macro question counts as off";
    EXPECT_EQ(quality, 2);
}
