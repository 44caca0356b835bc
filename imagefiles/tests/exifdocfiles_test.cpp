// The Exif JPEG document file: what saving under its type writes, and what
// the registry makes of the file afterwards.
#include "filetyperegistry.h"
#include "gqxexifimagedocfiles.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ExifJpegDocFile, SavingWritesAnExifSegmentThatReopensAsExifJpeg)
{
    // A picture that never was an Exif file.
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 64, 48, nullptr), 0);
    uint8_t grey[3] = {120, 130, 140};
    GQRect all = image.Bounds();
    ASSERT_EQ(image.FillRectColor(grey, &all, ChannelsRGB, 0), 0);
    std::string path = zvtest::TestHome() + "saved.jpg";
    {
        std::unique_ptr<GQXDocumentFile> made(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile());
        // A clone writes the same way.
        std::unique_ptr<GQXDocumentFile> copy(made->Clone());
        auto& doc = static_cast<GQXJPEGImageDocFile&>(*copy);
        GQXDiskFile disk(GQPathString(path.c_str()));
        doc.SetFile(&disk);
        doc.SetHeaderFromImage(&image);
        ASSERT_EQ(doc.GQXJPEGImageDocFile::WriteImage(&image, nullptr), 0);
    }
    auto exif = zvtest::RunProgram("/usr/bin/exiv2", {"-pS", path});
    EXPECT_NE(exif.output.find("APP1"), std::string::npos) << exif.output;
    EXPECT_NE(exif.output.find("Exif"), std::string::npos) << exif.output;

    // Registered as the application does, JPEG first: the file opens as a
    // plain JPEG document file that reports 0x10017 once its header is read.
    RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                     "JPEG File Format");
    RegisterFileType(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile, FileTypeExifJPEG,
                     "Exif(JPEG) Images (*.jpg)", ".jpg", "EXIF File Format");
    GQXDiskFile disk(GQPathString(path.c_str()));
    std::unique_ptr<GQXDocumentFile> opened = CreateDocumentFile(&disk, FileTypeAnyMask, true, true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(dynamic_cast<GQXExifJPEGImageDocFile*>(opened.get()), nullptr);
    EXPECT_NE(dynamic_cast<GQXJPEGImageDocFile*>(opened.get()), nullptr);
    EXPECT_EQ(opened->GetFormatId(), FileTypeExifJPEG);
}
