/*
 * Exercises the C-style NVQ_ functions, which reach a picture through an opaque handle and report
 * failure by a return value plus a last-error code. MakePicture writes a real container through
 * CNvqFormat, and the tests then open, read, change and close it by handle. The last error is
 * shared state, so tests that check it closely first set it to a known value and read it before
 * another call can replace it.
 */
#include "nvqflat.h"

#include "dibblock.h"
#include "nvqformat.h"

#include "platform/system/lasterror.h"
#include "platform/system/memory.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

std::string PathOf(const std::string& name) { return zvtest::TestHome() + name; }

BitmapInfo* MakeDib(int width, int height)
{
    BitmapInfo* dib = nvq::AllocateDib(width, height, 24, 2835, 2835);
    // The buffer is sized by the stride, so any padding at the end of a row is filled too. The
    // pattern is the same on each run and starts 0, 1, 2, 4, 5, 7.
    std::size_t bytes = std::size_t(DibStride(24, width)) * height;
    for (std::size_t i = 0; i < bytes; ++i)
        nvq::DibBits(dib)[i] = static_cast<std::uint8_t>(i * 7 / 5);
    return dib;
}

// A saved picture with a caption, returned as its path.
std::string MakePicture(const std::string& name, const char* caption = "caption")
{
    std::string path = PathOf(name);
    BitmapInfo* dib = MakeDib(48, 32);
    // The picture object goes out of scope when the function returns, so callers open the file
    // only after the writer is gone.
    CNvqFormat picture(path.c_str(), 0x1001);
    picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 80, 1, 0);
    picture.SetCaption(caption);
    CNvqFormat::Free(dib);
    return path;
}

} // namespace

TEST(NvqFlat, UnknownAndClosedHandles)
{
    // A made-up value that does not point to usable memory. The functions must recognise it as
    // unknown without following it as a pointer.
    HNVQIMAGE never = reinterpret_cast<HNVQIMAGE>(0x1234);
    char buffer[8];
    BitmapInfo* header = nullptr;
    auto check = [&](HNVQIMAGE h) {
        // The code is reset before the call so that a 6 left by an earlier failure cannot satisfy
        // the check.
        platform::SetLastError(0);
        EXPECT_EQ(NVQ_GetCaption(h, buffer, sizeof buffer), 0);
        EXPECT_EQ(platform::GetLastError(), 6u);
        platform::SetLastError(0);
        EXPECT_EQ(NVQ_GetHeader(h, &header), 0);
        EXPECT_EQ(platform::GetLastError(), 6u);
        platform::SetLastError(0);
        EXPECT_EQ(NVQ_GetDibHandle(h, nullptr, nullptr, 0), NVQ_BAD_DIB);
        EXPECT_EQ(platform::GetLastError(), 6u);
        EXPECT_EQ(NVQ_AddRotation(h, 90), 0);
        EXPECT_EQ(NVQ_CloseImage(h), 0);
        EXPECT_EQ(platform::GetLastError(), 6u);
    };
    check(never);
    HNVQIMAGE image = NVQ_OpenImage(MakePicture("closed.nvq").c_str(), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(NVQ_CloseImage(image), 1);
    // The same checks on a handle that was once valid, including a second close, which must return
    // 0.
    check(image);
}

TEST(NvqFlat, OpenFailuresSetTheLastError)
{
    std::string notContainer = PathOf("plain.txt");
    ASSERT_TRUE(zvtest::WriteFile(notContainer, "just text"));
    EXPECT_EQ(NVQ_OpenImage(notContainer.c_str(), 0), nullptr);
    EXPECT_EQ(platform::GetLastError(), 0xF004u);
    EXPECT_EQ(NVQ_OpenImage(PathOf("new.nvq").c_str(), 0x1002), nullptr);
    EXPECT_EQ(platform::GetLastError(), 0xF002u);
    EXPECT_EQ(NVQ_OpenImage(nullptr, 0), nullptr);
    EXPECT_EQ(platform::GetLastError(), 87u);
    // A file that cannot be read gives all bits set, which is distinct from a plain "no" of 0.
    EXPECT_EQ(NVQ_IsNvqFile(PathOf("missing.nvq").c_str()), 0xFFFFFFFFu);
}

// File, format and memory failures leave their own code too: the error query
// after a failed call never shows an earlier failure's code, nor success.
TEST(NvqFlat, EveryFailureLeavesItsOwnCode)
{
    std::string good = MakePicture("good.nvq");
    std::string bytes = zvtest::ReadFile(good);
    // Index intact, the picture's chunks cut short.
    std::string cut = PathOf("cut.nvq");
    ASSERT_TRUE(zvtest::WriteFile(cut, bytes.substr(0, 260)));
    // The inner lambda copies the path. That is needed because the case table passes temporary
    // strings and the calls run after those are gone.
    auto openFails = [](const std::string& path, unsigned flags) {
        return std::function<bool()>([=] { return NVQ_OpenImage(path.c_str(), flags) == nullptr; });
    };
    // Runs a call on a fresh handle of `path`.
    auto onHandle = [](const std::string& path, std::function<bool(HNVQIMAGE)> call) {
        return std::function<bool()>([=] {
            // The open must succeed here. Returning false when it does not keeps a failed open
            // from passing as the expected failure of the call.
            HNVQIMAGE image = NVQ_OpenImage(path.c_str(), 0);
            if (!image)
                return false;
            bool failed = call(image);
            // Closing may change the last error, so the code is taken before it and put back
            // afterwards for the caller to check.
            std::uint32_t code = platform::GetLastError();
            NVQ_CloseImage(image);
            platform::SetLastError(code);
            return failed;
        });
    };
    auto getDib = [](HNVQIMAGE image) { return NVQ_GetDibHandle(image, nullptr, nullptr, 0) == NVQ_BAD_DIB; };
    auto getDibWithoutMemory = [&](HNVQIMAGE image) {
        // Allocations fail only once the handle is open, so the picture read is what runs out of
        // memory. The switch affects the whole process and must be turned off again before
        // returning.
        platform::FailAllocationsAfter(0);
        bool failed = getDib(image);
        platform::FailAllocationsAfter(-1);
        return failed;
    };
    struct Case {
        const char* name;
        std::function<bool()> call; // true when the call failed as it should
        std::uint32_t code;
    } cases[] = {
        {"missing file", openFails(PathOf("missing.nvq"), 0), std::uint32_t(ENOENT)},
        {"folder for writing", openFails(zvtest::TestHome(), 0x1001), std::uint32_t(EISDIR)},
        {"picture cut short", onHandle(cut, getDib), std::uint32_t(EIO)},
        {"no memory for the picture", onHandle(good, getDibWithoutMemory), 14u},
        {"caption of a picture opened for reading",
         onHandle(good, [](HNVQIMAGE image) { return NVQ_SetCaption(image, "new") == 0; }), std::uint32_t(EACCES)},
    };
    for (const Case& c : cases)
        for (std::uint32_t stale : {0u, 0xF00Du}) {
            SCOPED_TRACE(std::string(c.name) + (stale ? " after an earlier failure" : " after success"));
            platform::SetLastError(stale);
            EXPECT_TRUE(c.call());
            EXPECT_EQ(platform::GetLastError(), c.code);
        }
}

TEST(NvqFlat, MissingHeaderChunkAndNullTexts)
{
    HNVQIMAGE image = NVQ_OpenImage(PathOf("empty.nvq").c_str(), 0x1001);
    ASSERT_NE(image, nullptr);
    // Opening with 0x1001 created a container without a picture, so the handle is valid but there
    // is nothing to read. This has its own code, unlike the 87 for null texts.
    EXPECT_EQ(NVQ_GetDibHandle(image, nullptr, nullptr, 0), NVQ_BAD_DIB);
    EXPECT_EQ(platform::GetLastError(), 0xF00Du);
    EXPECT_EQ(NVQ_SetCaption(image, nullptr), 0);
    EXPECT_EQ(platform::GetLastError(), 87u);
    EXPECT_EQ(NVQ_SetRollInfo(image, "1", nullptr), 0);
    EXPECT_EQ(platform::GetLastError(), 87u);
    EXPECT_EQ(NVQ_CloseImage(image), 1);
}

TEST(NvqFlat, CaptionsAreCutToTheBuffer)
{
    std::string caption(300, 'c');
    HNVQIMAGE image = NVQ_OpenImage(MakePicture("caption.nvq", caption.c_str()).c_str(), 0);
    ASSERT_NE(image, nullptr);
    char one[1] = {'x'};
    // A buffer of one byte has room for the terminator only, and that still counts as success.
    // With 256 bytes, 255 characters of the 300 are kept. Size 0 is an error, since not even the
    // terminator fits.
    EXPECT_EQ(NVQ_GetCaption(image, one, 1), 1);
    EXPECT_EQ(one[0], '\0');
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(NVQ_GetCaption(image, buffer, 256), 1);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(NVQ_GetCaption(image, buffer, 0), 0);
    EXPECT_EQ(platform::GetLastError(), 87u);
    EXPECT_EQ(NVQ_CloseImage(image), 1);
}

TEST(NvqFlat, ReadsPicturesThroughEveryOpenForm)
{
    std::string path = MakePicture("forms.nvq");
    std::string bytes = zvtest::ReadFile(path);
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The same picture by path, by descriptor and from memory. The byte string stays in scope
    // until all three handles are closed.
    HNVQIMAGE images[] = {NVQ_OpenImage(path.c_str(), 0), NVQ_OpenImageFromFile(fd, 0),
                          NVQ_OpenImageFromMem(reinterpret_cast<std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()))};
    for (HNVQIMAGE image : images) {
        ASSERT_NE(image, nullptr);
        BitmapInfo* header = nullptr;
        std::uint8_t* bits = nullptr;
        ASSERT_EQ(NVQ_GetBitsAndHeader(image, &header, &bits, nullptr, nullptr, 0), 1);
        EXPECT_EQ(header->bmiHeader.biWidth, 48);
        // Header and bits come from one call, and freeing the header is the only release the test
        // makes for them.
        EXPECT_EQ(NVQ_FreeMem(nullptr, header), 1);
        ASSERT_EQ(NVQ_GetThumbnail(image, &header, &bits, 1), 1);
        EXPECT_EQ(header->bmiHeader.biWidth, 48);
        NVQ_FreeMem(nullptr, header);
        char caption[32];
        ASSERT_EQ(NVQ_GetCaption(image, caption, sizeof caption), 1);
        EXPECT_STREQ(caption, "caption");
        // Starting from -1 shows that the 0 expected below was really written by the call.
        int sharpening = -1;
        EXPECT_EQ(NVQ_GetSharpening(image, &sharpening), 1);
        EXPECT_EQ(sharpening, 0);
        EXPECT_EQ(NVQ_CloseImage(image), 1);
    }
    // The caller's descriptor stays open.
    EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    ::close(fd);
}

TEST(NvqFlat, WritesThroughAHandle)
{
    HNVQIMAGE image = NVQ_OpenImage(PathOf("write.nvq").c_str(), 0x1001);
    ASSERT_NE(image, nullptr);
    BitmapInfo* dib = MakeDib(20, 10);
    // Method 7 is refused with its own code, and the same handle must still accept the save with
    // method 3 that follows.
    EXPECT_EQ(NVQ_SaveBitsAndHeader(image, dib, nvq::DibBits(dib), nullptr, nullptr, 7, 75, 0, 0), 0);
    EXPECT_EQ(platform::GetLastError(), 0xF009u);
    EXPECT_EQ(NVQ_SaveBitsAndHeader(image, dib, nvq::DibBits(dib), nullptr, nullptr, 3, 75, 0, 0), 1);
    EXPECT_EQ(NVQ_SetDescription(image, "described"), 1);
    // On success this returns the rotation, here 90, where the neighbouring calls return 1.
    EXPECT_EQ(NVQ_AddRotation(image, 90), 90);
    EXPECT_EQ(NVQ_SetRollInfo(image, "7", "8"), 1);
    EXPECT_EQ(NVQ_SetSoundData(image, "wave", 4), 1);
    EXPECT_EQ(NVQ_SetThumbnailAsDib(image, nvq::BlockOf(dib), 2), 1);
    EXPECT_EQ(NVQ_CloseImage(image), 1);
    // The thumbnail call took only the block of this DIB and not its ownership, so the test frees
    // it once, after its last use.
    CNvqFormat::Free(dib);
    // The result is read back through a new object after the close, so it shows what reached the
    // file and not what the handle remembered.
    CNvqFormat picture(PathOf("write.nvq").c_str(), 0);
    EXPECT_EQ(picture.GetDescription(), "described");
    EXPECT_EQ(picture.WhichThumbnailsStored(), 2u);
}

TEST(NvqFlat, TwoThreadsUseTheInterfaceAtOnce)
{
    std::string path = MakePicture("shared.nvq");
    auto work = [&](int rounds, bool* ok) {
        *ok = true;
        for (int i = 0; i < rounds; ++i) {
            HNVQIMAGE image = NVQ_OpenImage(path.c_str(), 0);
            // Starts as null because a failed open skips the read; the free below then gets null
            // instead of a stray pointer.
            BitmapInfo* header = nullptr;
            std::uint8_t* bits = nullptr;
            char caption[16];
            *ok &= image && NVQ_GetBitsAndHeader(image, &header, &bits, nullptr, nullptr, 0) == 1 &&
                   NVQ_GetCaption(image, caption, sizeof caption) == 1 && std::strcmp(caption, "caption") == 0;
            NVQ_FreeMem(nullptr, header);
            *ok &= NVQ_CloseImage(image) == 1;
        }
    };
    // Each thread has its own flag and its own handles and shares only the path. The flags are
    // read after both joins, so they need no lock.
    bool a = false, b = false;
    std::thread t1(work, 20, &a), t2(work, 20, &b);
    t1.join();
    t2.join();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}
