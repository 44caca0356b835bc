/*
 * Tests the static functions of CNvqFormat that turn stored pictures or convert them to JPEG, each
 * in its path form and its memory form, and RotateNvq also between open files. SavePicture
 * produces the input container, the function under test rewrites it or makes a new result, and
 * ReadPicture or a JPEG decoder inspects what came out. A null target path means in place for the
 * turns and a derived name for NvqToJpeg. Results of the memory forms belong to the caller and are
 * released with std::free, not CNvqFormat::Free.
 */
#include "nvqformat.h"

#include "codectesting.h"
#include "dibblock.h"
#include "nvqchunkfile.h"
#include "nvqrecords.h"
#include "byteorder.h"

#include "platform/files/fileexception.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using platform::File;

namespace {

std::string PathOf(const std::string& name) { return zvtest::TestHome() + name; }

// Saves p as a fresh container and returns its path. The object closes as the function returns, so
// callers can read or rewrite the file at once. The pixels are copied in one piece, which requires
// p to use DIB row padding.
std::string SavePicture(const std::string& name, const codectest::Picture& p, int method, int quality = 85,
                        unsigned thumbnails = 0)
{
    std::string path = PathOf(name);
    BitmapInfo* dib = nvq::AllocateDib(p.width, p.height, 24, 2835, 2835);
    std::memcpy(nvq::DibBits(dib), p.bytes.data(), p.bytes.size());
    CNvqFormat picture(path.c_str(), 0x1001);
    picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, method, quality, thumbnails, 0);
    CNvqFormat::Free(dib);
    return path;
}

// Shorthand for tests in which the picture's content does not matter; the quality is fixed at 85.
std::string SavePicture(const std::string& name, int width, int height, int method, unsigned thumbnails = 0)
{
    return SavePicture(name, codectest::PhotoLike(width, height), method, 85, thumbnails);
}

// Pixels that barely compress, for results of several megabytes.
codectest::Picture Noise(int width, int height)
{
    codectest::Picture p = codectest::MakePicture(width, height);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : p.bytes) {
        // A linear congruential generator with a fixed start, so each run gets the same picture;
        // the product wraps at 32 bits by design.
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat quickly; the lowest
        // one merely alternates.
        b = std::uint8_t(state >> 24);
    }
    return p;
}

// A copy of what a container yields. Width and height stay 0 and bits stays empty when the picture
// cannot be read, so size checks then fail by themselves.
struct Read {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bits;
    unsigned thumbnails = 0;
};

Read ReadPicture(const std::string& path)
{
    Read r;
    CNvqFormat picture(path.c_str(), 0);
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    if (picture.GetBitsAndHeader(header, bits, nullptr, nullptr, 0)) {
        r.width = header->bmiHeader.biWidth;
        r.height = header->bmiHeader.biHeight;
        // Copied with row padding, and before Free, because bits points into the block that Free
        // releases.
        r.bits.assign(bits, bits + DibStride(24, r.width) * r.height);
        CNvqFormat::Free(header);
    }
    r.thumbnails = picture.WhichThumbnailsStored();
    return r;
}

} // namespace

// After a turn the record must take its size from the new stream and not from swapping the old
// numbers; the second picture, 100 x 75, tells the two apart.
TEST(NvqFormatConvert, RotateNvqInPlaceTakesTheSizeFromTheResult)
{
    for (int method : {3, 4}) {
        SCOPED_TRACE(method);
        std::string path = SavePicture("turn" + std::to_string(method) + ".nvq", 640, 480, method, 1);
        ASSERT_TRUE(CNvqFormat::RotateNvq(path.c_str(), CNvqFormat::kRotate90, nullptr));
        Read turned = ReadPicture(path);
        EXPECT_EQ(turned.width, 480);
        EXPECT_EQ(turned.height, 640);
        EXPECT_EQ(turned.thumbnails, 0u); // dropped: they showed the old orientation
        // A size that is not whole blocks: the header follows the trimmed result.
        std::string odd = SavePicture("odd" + std::to_string(method) + ".nvq", 100, 75, method);
        ASSERT_TRUE(CNvqFormat::RotateNvq(odd.c_str(), CNvqFormat::kRotate90, nullptr));
        Read oddTurned = ReadPicture(odd);
        // Only one side is trimmed: 100 becomes 96, which is 6 * 16, while 75 stays although it is
        // no multiple of 16 either.
        EXPECT_EQ(oddTurned.width, 75);
        EXPECT_EQ(oddTurned.height, 96); // 100 columns cut to whole 16-pixel blocks
    }
}

// The path, memory and open-file forms must write the same bytes for the same turn, so a
// difference between them points to the code around the shared result.
TEST(NvqFormatConvert, RotateNvqFormsAgree)
{
    std::string path = SavePicture("forms.nvq", 96, 64, 3);
    std::string byPath = PathOf("forms-out.nvq");
    ASSERT_TRUE(CNvqFormat::RotateNvq(path.c_str(), CNvqFormat::kRotate180, byPath.c_str()));
    std::string bytes = zvtest::ReadFile(path);
    std::uint8_t* out = nullptr;
    std::uint32_t outLength = 0;
    ASSERT_TRUE(CNvqFormat::RotateNvq(reinterpret_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()),
                                      CNvqFormat::kRotate180, &out, &outLength));
    std::string inMemory(reinterpret_cast<char*>(out), outLength);
    std::free(out);
    EXPECT_EQ(inMemory, zvtest::ReadFile(byPath));
    File in, target;
    ASSERT_TRUE(in.Open(path, File::modeRead));
    ASSERT_TRUE(target.Open(PathOf("forms-file.nvq"), File::modeCreate | File::modeReadWrite));
    ASSERT_TRUE(CNvqFormat::RotateNvq(in, CNvqFormat::kRotate180, target));
    // Closed first, so that the bytes read back by path are complete.
    target.Close();
    EXPECT_EQ(zvtest::ReadFile(PathOf("forms-file.nvq")), inMemory);
    // Turning twice by 180 degrees gives the picture back.
    ASSERT_TRUE(CNvqFormat::RotateNvq(byPath.c_str(), CNvqFormat::kRotate180, nullptr));
    // Exact equality is possible because 96 and 64 are multiples of 16 and nothing is trimmed, and
    // because the turns add no loss of their own.
    EXPECT_EQ(ReadPicture(byPath).bits, ReadPicture(path).bits);
}

// A container without a picture throws a code and keeps its bytes, even though the turn was asked
// for in place; a file that does not exist throws a FileException instead.
TEST(NvqFormatConvert, RotateNvqRefusesFilesWithoutAPicture)
{
    std::string path = PathOf("nopicture.nvq");
    {
        CNvqFormat picture(path.c_str(), 0x1001);
        picture.SetCaption("only a caption");
    }
    const std::string before = zvtest::ReadFile(path);
    try {
        CNvqFormat::RotateNvq(path.c_str(), CNvqFormat::kRotate90, nullptr);
        FAIL();
    } catch (const CNvqException& e) {
        EXPECT_EQ(e.m_nError, kNvqNoPictureHeader);
    }
    EXPECT_EQ(zvtest::ReadFile(path), before); // the original is whole
    EXPECT_THROW(CNvqFormat::RotateNvq(PathOf("missing.nvq").c_str(), 2, nullptr), platform::FileException);
}

// A root process turning a user's picture in place gives the new file the
// old one's owner, group and mode, not its own.
TEST(NvqFormatConvert, RotationInPlaceKeepsOwnerGroupAndMode)
{
    // Giving a file away needs root, so other users skip the test instead of failing it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    std::string path = SavePicture("owned.nvq", 64, 32, 3);
    // Owner and group 65534 differ from root's own, so a replacement file left with its creator's
    // ownership would be noticed.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string before = zvtest::ReadFile(path);
    ASSERT_TRUE(CNvqFormat::RotateNvq(path.c_str(), CNvqFormat::kRotate90, nullptr));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Shows that the picture really was rewritten; otherwise an untouched file would pass the
    // ownership checks below.
    EXPECT_NE(zvtest::ReadFile(path), before);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The mask drops the file type bits, which stat reports in the same field.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Uses the jpegtran tool as the reference, so it must be installed and on the path. The picture is
// 64 x 48, whole 16-pixel blocks both ways, which keeps edge trimming out of the comparison.
TEST(NvqFormatConvert, RotateJpegMatchesJpegtran)
{
    int q[3] = {85, 85, 85};
    std::string jpeg = codectest::Encode(codectest::PhotoLike(64, 48), codectest::EncodeParams(q, 0));
    std::string path = PathOf("photo.jpg");
    zvtest::WriteFile(path, jpeg);
    ASSERT_TRUE(CNvqFormat::RotateJpeg(path.c_str(), CNvqFormat::kRotate90, PathOf("photo-90.jpg").c_str()));
    std::string expected = PathOf("expected.jpg");
    ASSERT_EQ(std::system(("jpegtran -rotate 90 -outfile '" + expected + "' '" + path + "'").c_str()), 0);
    // Pixels are compared rather than files, since two programs may write the same picture with
    // different headers or tables.
    EXPECT_EQ(codectest::Decode(zvtest::ReadFile(PathOf("photo-90.jpg")), false, 0).bytes,
              codectest::Decode(zvtest::ReadFile(expected), false, 0).bytes);
    std::uint8_t* out = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(CNvqFormat::RotateJpeg(reinterpret_cast<std::uint8_t*>(jpeg.data()), std::uint32_t(jpeg.size()),
                                       CNvqFormat::kRotate90, &out, &length));
    // Here both results come from the same library, so the bytes themselves must agree.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), zvtest::ReadFile(PathOf("photo-90.jpg")));
    std::free(out);
    ASSERT_TRUE(CNvqFormat::RotateJpeg(path.c_str(), CNvqFormat::kMirror, nullptr));
    EXPECT_NE(zvtest::ReadFile(path), jpeg);
}

// With no target given, the name is derived from the source: the extension NVQ is replaced, so
// heaven.NVQ gives heaven.jpg, and another extension is kept, so photo.dat gives photo.dat.jpg.
TEST(NvqFormatConvert, NvqToJpegNamesAndForms)
{
    std::string heaven = SavePicture("heaven.NVQ", 48, 32, 4);
    ASSERT_TRUE(CNvqFormat::NvqToJpeg(heaven.c_str(), nullptr));
    std::string jpeg = zvtest::ReadFile(PathOf("heaven.jpg"));
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    codectest::Picture decoded = codectest::Decode(jpeg, false, 0);
    EXPECT_EQ(decoded.width, 48);
    EXPECT_EQ(decoded.height, 32);

    std::string photo = SavePicture("photo.dat", 16, 16, 3);
    ASSERT_TRUE(CNvqFormat::NvqToJpeg(photo.c_str(), nullptr));
    EXPECT_FALSE(zvtest::ReadFile(PathOf("photo.dat.jpg")).empty());

    std::string bytes = zvtest::ReadFile(heaven);
    std::uint8_t* out = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(CNvqFormat::NvqToJpeg(reinterpret_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()), &out,
                                      &length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), jpeg);
    std::free(out);
    // A raw picture has no stream to convert.
    std::string raw = SavePicture("raw.nvq", 16, 16, 0);
    // A false result and not an exception: the container is valid, it just holds method 0 pixels.
    EXPECT_FALSE(CNvqFormat::NvqToJpeg(raw.c_str(), PathOf("raw.jpg").c_str()));
    EXPECT_FALSE(CNvqFormat::JpegToNvq(PathOf("heaven.jpg").c_str(), nullptr));
}

TEST(NvqFormatConvert, RotateNvqRefusesADamagedIndex)
{
    // Found by fuzzing: an index entry far beyond the file made the turn place its new chunk there.
    std::string bytes = zvtest::ReadFile(SavePicture("far.nvq", 32, 32, 3));
    // 0x60000000 is 1.5 GiB, far past the end of this small file, yet still positive as a signed
    // 32-bit number.
    nvq::PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 16, 0x60000000u); // offset of the first chunk
    std::uint8_t* out = nullptr;
    std::uint32_t length = 0;
    EXPECT_THROW(CNvqFormat::RotateNvq(reinterpret_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()),
                                       CNvqFormat::kRotate90, &out, &length),
                 platform::FileException);
    // If the call had not thrown, out would hold a result; otherwise it is null, and freeing null
    // does nothing.
    std::free(out);
}

// Results of 2 MB and more once came from a picture mapping, which free cannot release.
TEST(NvqFormatConvert, MemoryFormsHandOutResultsThatFreeReleases)
{
    // Noise at quality 100 keeps each result above 2 MB, the size at which the kind of allocation
    // mattered.
    const codectest::Picture noise = Noise(1600, 1200);
    int q[3] = {100, 100, 100};
    std::string jpeg = codectest::Encode(noise, codectest::EncodeParams(q, 0));
    std::string nvqFile = zvtest::ReadFile(SavePicture("big.nvq", noise, 3, 100));
    using MemoryForm = bool (*)(std::string&, std::uint8_t**, std::uint32_t*);
    // One row per function, so all three go through the same checks. The lambdas capture nothing
    // and so convert to the plain function pointer; input points at the strings above, and two
    // rows share nvqFile.
    struct Case {
        const char* name;
        std::string* input;
        // Tells a JPEG result, which starts with FF, from a container, whose signature starts with
        // N.
        char first; // of the result's signature
        MemoryForm form;
    } cases[] = {
        {"RotateJpeg", &jpeg, '\xFF',
         [](std::string& in, std::uint8_t** out, std::uint32_t* length) {
             return CNvqFormat::RotateJpeg(reinterpret_cast<std::uint8_t*>(in.data()), std::uint32_t(in.size()),
                                           CNvqFormat::kRotate90, out, length);
         }},
        {"RotateNvq", &nvqFile, 'N',
         [](std::string& in, std::uint8_t** out, std::uint32_t* length) {
             return CNvqFormat::RotateNvq(reinterpret_cast<std::uint8_t*>(in.data()), std::uint32_t(in.size()),
                                          CNvqFormat::kRotate180, out, length);
         }},
        {"NvqToJpeg", &nvqFile, '\xFF',
         [](std::string& in, std::uint8_t** out, std::uint32_t* length) {
             return CNvqFormat::NvqToJpeg(reinterpret_cast<std::uint8_t*>(in.data()), std::uint32_t(in.size()), out,
                                          length);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t* out = nullptr;
        std::uint32_t length = 0;
        ASSERT_TRUE(c.form(*c.input, &out, &length));
        // Guards the test itself: 2u << 20 is 2097152, and a smaller result would not reach the
        // case in question.
        EXPECT_GT(length, 2u << 20);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(char(out[0]), c.first);
        // The real check of this test: a pointer that did not come from malloc would typically
        // abort the run here.
        std::free(out);
        // Without a place for the result, the library releases it itself.
        length = 0;
        // The length was reset to 0, so the value tested next can only come from this call; it is
        // reported even when the result itself is not handed out.
        EXPECT_TRUE(c.form(*c.input, nullptr, &length));
        EXPECT_GT(length, 2u << 20);
    }
}
