#include "documentfileservices.h"
#include "filetyperegistry.h"
#include "folders.h"
#include "gqxbasicconfig.h"
#include "gqxdiskfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxmemoryimage.h"
#include "memorystatus.h"
#include "quelvartesting.h"
#include "resourcestrings.h"
#include "testhome.h"
#include "tilememorystartup.h"
#include "tmmglue.h"

#include <gtest/gtest.h>

#include <tuple>

#include <filesystem>

const platform::StringTable& quelvar_strings();

// On the machine it runs on: the budget from its memory, the spill file in the cache folder.
TEST(QuelvarApplication, StartsTileMemoryForThisMachineAndLeavesNoSpillFile)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    int argc = 1;
    char name[] = "quelvar";
    char* argv[] = {name, nullptr};
    QuelvarApplicationWithoutUplinker app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(TmmGetStats().started);
    EXPECT_EQ(TmmGetStats().residentLimit, TileMemoryBudgetKB(platform::UsableMemoryBytes()) / 48);
    EXPECT_EQ(TmmSpillFilePath(), platform::CacheFolder() + "TMMSPILL.TMP");
    EXPECT_TRUE(std::filesystem::exists(TmmSpillFilePath()));

    for (uint32_t id = 1; id <= 5; ++id)
        app.AddRecentFilter(id, id, nullptr);
    EXPECT_EQ(app.GetRecentFilterCount(), QuelvarApplication::kRecentFilterCount);
    app.ExitInstance();
    EXPECT_FALSE(TmmGetStats().started);
    EXPECT_FALSE(std::filesystem::exists(TmmSpillFilePath()));
}

TEST(QuelvarApplication, RegistersThePictureFormatsAndTheirSettings)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    int argc = 1;
    char name[] = "quelvar";
    char* argv[] = {name, nullptr};
    QuelvarApplicationWithoutUplinker app(argc, argv);
    ASSERT_TRUE(app.InitInstance());

    const FileTypeEntry* jpeg = FindFileType(FileTypeJPEG);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_STREQ(jpeg->filterText.CStr(), "JPEG Images (*.jpg)");
    EXPECT_STREQ(jpeg->extension, ".jpg");
    for (auto [code, filter, extension] : {std::tuple {FileTypeTIFF, "TIFF Images (*.tif)", ".tif"},
                                           std::tuple {FileTypeExifJPEG, "Exif(JPEG) Images (*.jpg)", ".jpg"}}) {
        const FileTypeEntry* entry = FindFileType(code);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->filterText.CStr(), filter);
        EXPECT_STREQ(entry->extension, extension);
    }
    const FileTypeEntry* bmp = FindFileType(FileTypeBMP);
    ASSERT_NE(bmp, nullptr);
    EXPECT_STREQ(bmp->filterText.CStr(), "BMP Images (*.bmp)");
    EXPECT_STREQ(bmp->extension, ".bmp");
    EXPECT_STREQ(bmp->formatName.CStr(), "BMP File Format");
    const FileTypeEntry* nvq = FindFileType(FileTypeNVQ);
    ASSERT_NE(nvq, nullptr);
    EXPECT_STREQ(nvq->filterText.CStr(), "NVQ Images (*.nvq)");
    EXPECT_STREQ(nvq->extension, ".nvq");
    EXPECT_STREQ(nvq->formatName.CStr(), "NVQ File Format");
    // JPEG first, NVQ last, BMP between them.
    FileTypeList types = GetFileTypeList(FileTypePictureMask);
    ASSERT_GE(types.Count(), 3);
    EXPECT_EQ(types.GetTypeCode(0), FileTypeJPEG);
    EXPECT_EQ(types.GetTypeCode(types.Count() - 1), FileTypeNVQ);

    // A JPEG picture under another name is still found through the framework's services.
    std::string path = zvtest::TestHome() + "scan.tif";
    {
        std::unique_ptr<GQXDocumentFile> writer(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
        GQXDiskFile file{GQPathString(path.c_str())};
        writer->SetFile(&file);
        GQXMemoryImage picture;
        ASSERT_EQ(picture.Create(ModeGray, 8, 8, nullptr), 0);
        ASSERT_EQ(static_cast<GQXJPEGImageDocFile&>(*writer).WriteImage(&picture, nullptr), 0);
    }
    ASSERT_NE(GetDocumentFileServices(), nullptr);
    std::unique_ptr<FrameworkDocumentFile> opened =
        GetDocumentFileServices()->CreateDocumentFile(path, FileTypeAnyMask, true, true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetFormatId(), FileTypeJPEG);

    // The "JPEG Compression" setting reaches JPEG files made afterwards.
    GQXBasicConfig settings("Software", "Zentova", "Quelvar", "1.0", "Settings");
    settings.SetJPEGCompression(2);
    EXPECT_EQ(GQXJPEGImageDocFile::GetDefaultQuality(), 75);
    std::unique_ptr<GQXDocumentFile> made(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    EXPECT_EQ(static_cast<GQXJPEGImageDocFile&>(*made).GetQuality(), 75);
    app.ExitInstance();
}
