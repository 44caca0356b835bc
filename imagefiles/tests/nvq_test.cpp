/*
 * Checks the NVQ document file against real files in the test home: header data, decoded pixels,
 * thumbnails, saving and failure results. Most tests draw a two-band picture in memory, let the
 * format library write it to disk, then open that path through a document file, so one side's
 * output is the other's input. Reading a whole picture goes ReadHeader, then CreateImage to
 * prepare the target, then ReadImage. Saving is checked the other way round, by reading the result
 * back with a second document file or by comparing the file's bytes and attributes.
 */
#include "filetypecodes.h"
#include "gqxnvqimagedocfile.h"

#include "framework/files/gqxdiskfile.h"
#include "imaging/image/gqxbitmapimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/files/fileexception.h"
#include "platform/system/memory.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Defaults let a test name just the fields it changes. 2835 pixels per metre is 72 dpi (2835 x
// 0.0254 = 72.0), and a rotation of 0 means no rotation is added to the file.
struct Picture {
    int width = 16, height = 16;
    int32_t ppm = 2835;
    unsigned thumbnails = 0;
    int rotation = 0;
};

// Top half red, bottom half blue: colours that survive the lossy coding.
std::unique_ptr<GQXMemoryImage> TwoBands(int width, int height, ColourMode mode = ModeRGB)
{
    auto image = std::make_unique<GQXMemoryImage>();
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
    // this one returns the image.
    EXPECT_EQ(image->Create(ModeRGB, int16_t(width), int16_t(height), nullptr), 0);
    std::vector<uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            // The buffer starts at zero, so one channel per pixel is enough: index 0 is red, 2 is
            // blue. With height 12, rows 0 to 5 are red and 6 to 11 blue; an odd height gives its
            // middle row to blue.
            p[y < height / 2 ? 0 : 2] = 230;
        }
    GQRect all = image->Bounds();
    image->WriteRect(rgb.data(), width * 3, &all, ChannelsRGB, 1, 0);
    if (mode == ModeRGB)
        return image;
    // Any other mode gets a flat picture of value 100 without bands. Both images have the same
    // size, so the rectangle taken from the first serves for the second.
    auto other = std::make_unique<GQXMemoryImage>();
    EXPECT_EQ(other->Create(mode, int16_t(width), int16_t(height), nullptr), 0);
    std::vector<uint8_t> gray(std::size_t(width) * height, 100);
    other->WriteRect(gray.data(), width, &all, ChannelsGray, 1, 0);
    return other;
}

// A picture written by the format library itself.
void WriteWithLibrary(const std::string& path, const Picture& p)
{
    auto image = TwoBands(p.width, p.height);
    GQXBitmapImage bitmap;
    // The library takes a bitmap header and bits, so the picture is copied into a bitmap image
    // first. The bits stay locked until the file is closed.
    ASSERT_EQ(bitmap.CopyFrom(image.get(), nullptr), 0);
    uint8_t* header = nullptr;
    uint8_t* bits = bitmap.LockBits(&header);
    ASSERT_NE(bits, nullptr);
    auto* info = reinterpret_cast<BitmapInfo*>(header);
    // The resolution reaches the library through this header, so it must be set before the save.
    info->bmiHeader.biXPelsPerMeter = info->bmiHeader.biYPelsPerMeter = p.ppm;
    CNvqFormat nvq(path.c_str(), 0x1001);
    // A failed ASSERT leaves this helper but not the calling test. A caller that must know has to
    // ask HasFatalFailure, as the saver further down does.
    ASSERT_TRUE(nvq.SaveBitsAndHeader(info, bits, nullptr, nullptr, 3, 75, p.thumbnails, 0));
    if (p.rotation)
        nvq.AddRotation(p.rotation);
    ASSERT_TRUE(nvq.Close());
    bitmap.UnlockBits();
}

// The caller owns the result. The path need not exist yet: the write tests bind a document file to
// a path before anything is there.
std::unique_ptr<GQXNVQImageDocFile> DocFor(const std::string& path)
{
    std::unique_ptr<GQXNVQImageDocFile> doc(
        static_cast<GQXNVQImageDocFile*>(GQXNVQImageDocFile::CreateGQXNVQImageDocFile()));
    GQXDiskFile disk{GQPathString(path.c_str())};
    doc->SetFile(&disk);
    return doc;
}

std::array<uint8_t, 3> PixelAt(GQXImage& image, int x, int y)
{
    std::array<uint8_t, 3> p {};
    // Right and bottom are exclusive, so pixel (3, 2) is the rectangle 3, 2, 4, 3. The array
    // starts at zero, and a read that delivers nothing gives black, which is neither reddish nor
    // bluish.
    GQRect one {int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
    image.ReadRect(p.data(), 3, &one, ChannelsRGB, 1);
    return p;
}

// The bands are drawn with 230 in one channel and 0 in the others; the limits leave the coding
// about 50 steps of error either way.
bool Reddish(const std::array<uint8_t, 3>& p) { return p[0] > 180 && p[1] < 60 && p[2] < 60; }
bool Bluish(const std::array<uint8_t, 3>& p) { return p[2] > 180 && p[0] < 60 && p[1] < 60; }

bool NoTemporaryFiles()
{
    // rfind with position 0 matches at the start of the name only. The pictures made by these
    // tests have names without that prefix and do not count.
    for (const std::string& name : zvtest::FilesIn(zvtest::TestHome()))
        if (name.rfind("GQX", 0) == 0)
            return false;
    return true;
}

} // namespace

TEST(NvqDocumentFile, HeaderResolutionAndExtension)
{
    // Pixels per metre and the dpi expected from them: 11811 x 0.0254 = 299.999, which must round
    // to 300 and not be cut to 299. A stored 0 must come back as 72.
    const std::pair<int32_t, uint16_t> resolutions[] = {{2835, 72}, {11811, 300}, {0, 72}};
    for (auto [ppm, dpi] : resolutions) {
        std::string path = zvtest::TestHome() + "res.nvq";
        WriteWithLibrary(path, {.ppm = ppm});
        auto doc = DocFor(path);
        ASSERT_EQ(doc->ReadHeader(nullptr), 0) << ppm;
        uint16_t x = 0, y = 0;
        doc->GetResolution(1, x, y);
        EXPECT_EQ(x, dpi) << ppm;
        EXPECT_EQ(y, dpi) << ppm;
        EXPECT_EQ(doc->GetColorMode(), uint32_t(ModeRGB));
        EXPECT_EQ(doc->GetFormatId(), FileTypeNVQ);
    }
    // The name decides before the content: upper case passes, a container named .jpg does not.
    std::string upper = zvtest::TestHome() + "PIC01.NVQ";
    // Width and height differ so that swapping them would show.
    WriteWithLibrary(upper, {.width = 24, .height = 10});
    auto doc = DocFor(upper);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    EXPECT_EQ(doc->GetWidth(), 24);
    EXPECT_EQ(doc->GetHeight(), 10);
    std::string named = zvtest::TestHome() + "container.jpg";
    // The same bytes that were just accepted under the .NVQ name, so the name alone can cause the
    // refusal.
    ASSERT_TRUE(zvtest::WriteFile(named, zvtest::ReadFile(upper)));
    auto wrong = DocFor(named);
    EXPECT_EQ(wrong->ReadHeader(nullptr), ImageResultFailed);
    EXPECT_EQ(wrong->GetStatus(), ImageErrorBadContent);
    // A text file named .nvq is no container.
    std::string text = zvtest::TestHome() + "notes.nvq";
    ASSERT_TRUE(zvtest::WriteFile(text, "just some words, not a picture"));
    EXPECT_EQ(DocFor(text)->ReadHeader(nullptr), ImageResultFailed);
    // A rotated picture reports its size turned.
    std::string turned = zvtest::TestHome() + "turned.nvq";
    // A quarter turn exchanges the sides: stored as 40 x 30, reported as 30 x 40.
    WriteWithLibrary(turned, {.width = 40, .height = 30, .rotation = 90});
    auto rotated = DocFor(turned);
    ASSERT_EQ(rotated->ReadHeader(nullptr), 0);
    EXPECT_EQ(rotated->GetWidth(), 30);
    EXPECT_EQ(rotated->GetHeight(), 40);
}

TEST(NvqDocumentFile, ReadPutsTheLastLibraryRowOnTopInRGB)
{
    std::string path = zvtest::TestHome() + "bands.nvq";
    WriteWithLibrary(path, {.width = 32, .height = 32});
    auto doc = DocFor(path);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    GQXMemoryImage image;
    ASSERT_EQ(doc->CreateImage(&image), 0);
    ASSERT_EQ(doc->ReadImage(&image, nullptr), 0);
    // The bands meet at row 16, so rows 2 and 29 are well inside one colour each. Rows delivered
    // upside down would put blue at row 2.
    EXPECT_TRUE(Reddish(PixelAt(image, 3, 2)));
    EXPECT_TRUE(Bluish(PixelAt(image, 3, 29)));
    // A Gray target takes the rows converted.
    GQXMemoryImage gray;
    // This target is created by the test, not by CreateImage, so its mode differs from the
    // document's. The same document file is read a second time without another ReadHeader.
    ASSERT_EQ(gray.Create(ModeGray, 32, 32, nullptr), 0);
    ASSERT_EQ(doc->ReadImage(&gray, nullptr), 0);
    uint8_t top = 0, bottom = 0;
    GQRect t {3, 2, 4, 3}, b {3, 29, 4, 30};
    gray.ReadRect(&top, 1, &t, ChannelsGray, 1);
    gray.ReadRect(&bottom, 1, &b, ChannelsGray, 1);
    EXPECT_GT(top, bottom); // red is lighter than blue
}

TEST(NvqDocumentFile, StoredThumbnailFillsThe160By120Box)
{
    std::string path = zvtest::TestHome() + "big.nvq";
    WriteWithLibrary(path, {.width = 3000, .height = 2000, .thumbnails = 4});
    auto doc = DocFor(path);
    // The thumbnail is loaded without a ReadHeader call before it.
    ASSERT_EQ(doc->LoadThumbnail(), 0);
    GQXImage* loaded = doc->GetLoadedImage();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 160);
    // 3000 x 2000 scaled to a width of 160 gives 2000 x 160 / 3000 = 106.7 rows; the tolerance
    // accepts rounding in either direction.
    EXPECT_NEAR(loaded->Height(), 107, 1);
    EXPECT_TRUE(Reddish(PixelAt(*loaded, 80, 10)));
    EXPECT_TRUE(Bluish(PixelAt(*loaded, 80, loaded->Height() - 10)));
    EXPECT_TRUE(doc->WasThumbnailTried());
}

TEST(NvqDocumentFile, WritesRGBAndKeepsTheOldFileWhenRefused)
{
    std::string path = zvtest::TestHome() + "out.nvq";
    auto doc = DocFor(path);
    auto picture = TwoBands(20, 12);
    picture->SetResolution(300);
    ASSERT_EQ(doc->WriteImage(picture.get(), nullptr), 0);
    EXPECT_TRUE(NoTemporaryFiles());
    auto back = DocFor(path);
    ASSERT_EQ(back->ReadHeader(nullptr), 0);
    EXPECT_EQ(back->GetWidth(), 20);
    GQXMemoryImage image;
    ASSERT_EQ(back->CreateImage(&image), 0);
    ASSERT_EQ(back->ReadImage(&image, nullptr), 0);
    EXPECT_TRUE(Reddish(PixelAt(image, 10, 1)));

    uint32_t out = 0;
    // 1 means the mode can be written as it is. For Gray the answer is 0 and out names RGB as the
    // mode to convert to.
    EXPECT_EQ(doc->GetWritableMode(ModeRGB, out), 1);
    EXPECT_EQ(doc->GetWritableMode(ModeGray, out), 0);
    EXPECT_EQ(out, uint32_t(ModeRGB));

    // The library refuses fewer than 24 bits: the picture that was there stays.
    const std::string before = zvtest::ReadFile(path);
    auto gray = TwoBands(20, 12, ModeGray);
    // Gray is passed in spite of the answer above, to reach the refusal itself. The old file must
    // then match byte for byte, with no temporary file left beside it.
    EXPECT_EQ(doc->WriteImage(gray.get(), nullptr), ImageResultFailed);
    EXPECT_EQ(doc->GetStatus(), ImageErrorBadContent);
    EXPECT_EQ(zvtest::ReadFile(path), before);
    EXPECT_TRUE(NoTemporaryFiles());
    // A folder that does not exist cannot take the temporary file.
    auto nowhere = DocFor(zvtest::TestHome() + "missing/out.nvq");
    // The picture is the one written successfully above, so the folder is the only difference.
    EXPECT_EQ(nowhere->WriteImage(picture.get(), nullptr), ImageResultFailed);
}

TEST(NvqDocumentFile, DamagedFilesEndTheOperationWithoutAnException)
{
    std::string good = zvtest::TestHome() + "good.nvq";
    WriteWithLibrary(good, {.width = 64, .height = 48, .thumbnails = 4});
    const std::string bytes = zvtest::ReadFile(good);
    const std::pair<const char*, std::string> damaged[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"cut after the identifier", bytes.substr(0, 40)},
    };
    for (const auto& [what, content] : damaged) {
        std::string path = zvtest::TestHome() + "damaged.nvq";
        ASSERT_TRUE(zvtest::WriteFile(path, content));
        auto doc = DocFor(path);
        // The header may still be whole; the picture is not.
        int result = doc->ReadHeader(nullptr);
        // The damage may show in the header or only in the picture data. Both ways must end in the
        // same result and status, so the later checks do not ask which step failed.
        if (result == 0) {
            GQXMemoryImage image;
            ASSERT_EQ(doc->CreateImage(&image), 0);
            result = doc->ReadImage(&image, nullptr);
        }
        EXPECT_EQ(result, ImageResultFailed) << what;
        EXPECT_EQ(doc->GetStatus(), ImageErrorBadContent) << what;
        EXPECT_EQ(zvtest::ReadFile(path), content) << what;
    }

    // Running out of memory inside the library is reported as such.
    auto doc = DocFor(good);
    ASSERT_EQ(doc->ReadHeader(nullptr), 0);
    GQXMemoryImage image;
    ASSERT_EQ(doc->CreateImage(&image), 0);
    // Header and target are done before allocations start to fail, which puts the failure inside
    // ReadImage. The result is checked only after the -1 call, so that the checks themselves run
    // with normal allocation.
    platform::FailAllocationsAfter(0);
    int result = doc->ReadImage(&image, nullptr);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(result, ImageResultNoMemory);
    EXPECT_EQ(doc->GetStatus(), ImageErrorNoMemory);
}

// Saving over a picture keeps who may read it: the file's mode, owner and
// group stay, and a read-only picture is refused and left as it was, by the
// document file and by the format library alike.
TEST(NvqDocumentFile, SavingOverAPictureKeepsItsModeOwnerAndGroup)
{
    struct Saver {
        const char* name;
        bool (*save)(const std::string& path);
    } savers[] = {
        {"document file",
         [](const std::string& path) {
             auto picture = TwoBands(24, 16);
             return DocFor(path)->WriteImage(picture.get(), nullptr) == 0;
         }},
        {"format library",
         [](const std::string& path) {
             // The library may refuse by throwing, which counts here as not saved. A failed ASSERT
             // inside the helper also gives false, but it fails the test as well, so the read-only
             // cases pass only through the exception.
             try {
                 // 24 x 16 differs from the default 16 x 16 picture already there, so a successful
                 // save must change the bytes.
                 WriteWithLibrary(path, Picture{24, 16});
                 return !::testing::Test::HasFatalFailure();
             } catch (const platform::FileException&) {
                 return false;
             }
         }},
    };
    // Giving a file to another owner needs root; for other users those cases keep the owner as
    // created. Root can normally write in spite of a missing write bit, so under root the
    // read-only cases need a refusal based on the mode itself.
    const bool root = ::geteuid() == 0;
    struct Case {
        mode_t mode;
        uid_t owner; // 0: leave as created
        bool saved;
    } cases[] = {
        {0600, 0, true},
        {0640, root ? 65534u : 0u, true},
        {0444, 0, false},
        {0400, root ? 65534u : 0u, false},
    };
    for (const Saver& saver : savers)
        for (const Case& c : cases) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
            SCOPED_TRACE(std::string(saver.name) + " over mode " + mode + " owner " + std::to_string(c.owner));
            // The previous round may have left a read-only file here, which would refuse the fresh
            // picture; it is removed first.
            std::string path = zvtest::TestHome() + "kept.nvq";
            ::unlink(path.c_str());
            WriteWithLibrary(path, Picture{});
            if (c.owner) {
                ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
            }
            // An explicit chmod gives the exact mode, whatever the process umask took away at
            // creation.
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
            struct stat before {};
            ASSERT_EQ(::stat(path.c_str(), &before), 0);
            const std::string content = zvtest::ReadFile(path);
            EXPECT_EQ(saver.save(path), c.saved);
            struct stat after {};
            ASSERT_EQ(::stat(path.c_str(), &after), 0);
            // The mask drops the file type bits, leaving the permission and set-id bits to
            // compare.
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            // Covers both directions: the bytes must change when the save is expected to succeed
            // and stay the same when it is refused.
            EXPECT_EQ(zvtest::ReadFile(path) != content, c.saved);
            EXPECT_TRUE(NoTemporaryFiles());
        }
}
