/*
 * Checks how the registry picks a document type for a file: by extension, by content, or by an
 * explicit code. The two fake types count their header reads in a shared array, which shows not
 * only who took a file but also who was asked on the way. The fixture registers both types and
 * clears the counts, and its helpers write a tiny picture and return the code of the document made
 * for it.
 */
#include "fakepicturefile.h"
#include "filetyperegistry.h"

#include "framework/files/gqxdiskfile.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

namespace {

// Two fake formats that tell their files apart by their first bytes, and
// count how often each was asked.
int probes[2];

struct JpegLike : FakePictureFile {
    JpegLike() : FakePictureFile(FileTypeJPEG, "\xFF\xD8") {}
    GQXDocumentFile* Clone() const override { return new JpegLike(*this); }
    int ReadImageHeader(GQXUIContext* c) override
    {
        // Counts the request before the base class decides, so a refusal is counted as well.
        ++probes[0];
        return FakePictureFile::ReadImageHeader(c);
    }
};

struct TiffLike : FakePictureFile {
    TiffLike() : FakePictureFile(FileTypeTIFF, "II*") {}
    GQXDocumentFile* Clone() const override { return new TiffLike(*this); }
    int ReadImageHeader(GQXUIContext* c) override
    {
        ++probes[1];
        return FakePictureFile::ReadImageHeader(c);
    }
};

GQXDocumentFile* MakeJpeg() { return new JpegLike; }
GQXDocumentFile* MakeTiff() { return new TiffLike; }
GQXDocumentFile* MakeNothing() { return nullptr; }

struct RegistryTest : ::testing::Test {
    RegistryTest()
    {
        RegisterFileType(MakeJpeg, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg", "JPEG File Format");
        RegisterFileType(MakeTiff, FileTypeTIFF, "TIFF Images (*.tif)", ".tif", "TIFF File Format");
        probes[0] = probes[1] = 0;
    }

    std::string Write(const std::string& name, const std::string& magic)
    {
        // The file name and the magic are chosen independently, which lets a test give a file an
        // extension that contradicts its content.
        std::string path = zvtest::TestHome() + name;
        zvtest::WriteFile(path, FakePictureFile::Encode(magic, 2, 2, ModeGray, {1, 2, 3, 4}));
        return path;
    }

    // The code of the document file made for the file, 0 for none.
    uint32_t Made(const std::string& path, uint32_t mask, bool tryAll, bool probe)
    {
        GQXDiskFile file{GQPathString(path.c_str())};
        std::unique_ptr<GQXDocumentFile> document = CreateDocumentFile(&file, mask, tryAll, probe);
        if (document) {
            EXPECT_STREQ(document->GetFile()->GetPath(), path.c_str());
        }
        return document ? document->GetFormatId() : 0;
    }
};

} // namespace

TEST_F(RegistryTest, ExtensionFirstThenContent)
{
    struct Case {
        const char* what;
        std::string path;
        uint32_t mask;
        bool tryAll, probe;
        uint32_t made;
        // The last two numbers are the expected header reads. For x.tif the TIFF type is asked
        // first because of the extension and refuses, then JPEG accepts: 1 and 1. For junk.jpg,
        // JPEG is asked by extension and again in the search through all types, TIFF once: 2 and
        // 1. Without probing, the extension alone decides and both stay 0.
        int jpegProbes, tiffProbes;
    } cases[] = {
        {"jpeg named x.tif", Write("x.tif", "\xFF\xD8"), 0x10000, true, true, FileTypeJPEG, 1, 1},
        {"upper-case extension", Write("A.JPG", "\xFF\xD8"), 0x10000, true, true, FileTypeJPEG, 1, 0},
        {"no extension", Write("noext", "II*"), 0x10000, true, true, FileTypeTIFF, 1, 1},
        {"no probe: first by extension", Write("bad.jpg", "junk"), 0x10000, true, false, FileTypeJPEG, 0, 0},
        {"mask 0x1000C selects every picture type", Write("t.tif", "II*"), 0x1000C, true, true, FileTypeTIFF, 0, 1},
        {"mask of no type", Write("y.jpg", "\xFF\xD8"), 0x200000, true, true, 0, 0, 0},
        {"without tryAll only by extension", Write("z.tif", "\xFF\xD8"), 0x10000, false, true, 0, 0, 1},
        {"nothing takes it", Write("junk.jpg", "junk"), 0xFFFF0000, true, true, 0, 2, 1},
    };
    for (const Case& c : cases) {
        // The counts add up over calls, so they start afresh for each case.
        probes[0] = probes[1] = 0;
        EXPECT_EQ(Made(c.path, c.mask, c.tryAll, c.probe), c.made) << c.what;
        EXPECT_EQ(probes[0], c.jpegProbes) << c.what;
        EXPECT_EQ(probes[1], c.tiffProbes) << c.what;
    }
}

TEST_F(RegistryTest, CreateFunctionWithoutResultEndsTheSearch)
{
    RegisterFileType(MakeNothing, FileTypeBMP, "BMP Images (*.bmp)", ".bmp", "BMP File Format");
    // The content would suit the TIFF type, but the extension leads to the create function that
    // returns null. The unchanged TIFF count proves that the search stopped there instead of going
    // on by content.
    EXPECT_EQ(Made(Write("p.bmp", "II*"), 0x10000, true, true), 0u);
    EXPECT_EQ(probes[1], 0);
}

TEST_F(RegistryTest, TypesByCodeAndLists)
{
    // One create function may serve several codes; each registration is an entry of its own in the
    // lists.
    RegisterFileType(MakeJpeg, FileTypeExifJPEG, "Exif(JPEG) Images (*.jpg)", ".jpg", "EXIF File Format");
    RegisterFileType(MakeNothing, 0x20001, "Other", ".oth", "Other");
    EXPECT_EQ(FindFileType(0x10005), nullptr);
    ASSERT_NE(FindFileType(FileTypeTIFF), nullptr);
    EXPECT_STREQ(FindFileType(FileTypeTIFF)->formatName.CStr(), "TIFF File Format");

    GQXDiskFile file{GQPathString(Write("q.bmp", "junk").c_str())};
    // An explicit code overrides both the .bmp name and the junk content. An unregistered code
    // gives null.
    std::unique_ptr<GQXDocumentFile> made = CreateDocumentFileOfType(&file, FileTypeTIFF);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(probes[1], 0); // not examined
    EXPECT_EQ(CreateDocumentFileOfType(&file, 0x10005), nullptr);

    // Code 0x20001 lacks the bit 0x10000, so this mask leaves it out and lists three types in the
    // order they were registered. The wider mask 0xFFFF0000 also covers 0x20001 and gives four.
    FileTypeList pictures = GetFileTypeList(0x10000);
    ASSERT_EQ(pictures.Count(), 3);
    EXPECT_EQ(pictures.GetTypeCode(2), FileTypeExifJPEG);
    EXPECT_STREQ(pictures.GetExtension(1), ".tif");
    EXPECT_STREQ(pictures.GetFilterText(0).CStr(), "JPEG Images (*.jpg)");
    EXPECT_EQ(GetFileTypeList(0xFFFF0000).Count(), 4);
}
