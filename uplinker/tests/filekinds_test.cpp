// Every reader and rewriter of picture and order files over the kinds of path
// a user may hand them: regular files open, links lead to their file, and
// nothing else (folders, devices, pipes, sockets, dangling links) blocks,
// reads without end or changes anything.
#include "wholefile.h"

#include "framework/files/gqxdiskfile.h"
#include "nvqlib/codec/jpcodec.h"
#include "nvqlib/exports/dibblock.h"
#include "nvqlib/exports/nvqflat.h"
#include "nvqlib/picture/nvqformat.h"
#include "nvqlib/tests/codectesting.h"

#include "platform/files/file.h"
#include "platform/files/fileexception.h"
#include "platform/files/fileio.h"
#include "platform/testing/pathkinds.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zvtest::PathKind;

// An operation's answer: 0 when it did its work, else the error it gives
// (an errno value), or kNoErrorGiven when its interface has none to give.
constexpr int kNoErrorGiven = -1;

// One row of the table that the test crosses with every kind of path. The result of content() is
// what the path is made to hold, so it must be something run can work on. The rewrites flag picks
// the checks that follow a successful run: an unchanged folder for a reader, new content in the
// link's target for a rewriter.
struct Operation {
    const char* name;
    bool rewrites;
    std::string (*content)(); // what the regular file holds
    std::function<int(const std::string&)> run;
};

std::string NvqPicture()
{
    // The static is filled by the lambda on the first call, so the picture is encoded once and
    // later calls return the same bytes.
    static const std::string bytes = [] {
        std::string path = zvtest::TestHome() + "made.nvq";
        BitmapInfo* dib = nvq::AllocateDib(48, 32, 24, 2835, 2835);
        // A row of 48 pixels at 24 bits takes 144 bytes, already a multiple of 4, so a bitmap row
        // needs no padding and the pixels can be copied in one block.
        codectest::Picture p = codectest::PhotoLike(48, 32);
        std::memcpy(nvq::DibBits(dib), p.bytes.data(), p.bytes.size());
        {
            // The inner block ends the life of picture before the file is read back below.
            CNvqFormat picture(path.c_str(), 0x1001);
            picture.SaveBitsAndHeader(dib, nvq::DibBits(dib), nullptr, nullptr, 3, 85, 0, 0);
        }
        CNvqFormat::Free(dib);
        return zvtest::ReadFile(path);
    }();
    return bytes;
}

std::string JpegPicture()
{
    int q[3] = {85, 85, 85};
    return codectest::Encode(codectest::PhotoLike(48, 32), codectest::EncodeParams(q, 0));
}

std::string OrderText() { return "<Order/>"; }

// A failure without a positive system error becomes kNoErrorGiven, so that an m_lOsError of 0 is
// not taken for success.
int ErrorOf(const platform::FileException& e) { return e.m_lOsError > 0 ? int(e.m_lOsError) : kNoErrorGiven; }

// Brings calls that throw to the common answer: true gives 0, false gives kNoErrorGiven, and a
// FileException gives its error. Any other exception passes through.
template <typename Op> int Thrown(Op op)
{
    try {
        return op() ? 0 : kNoErrorGiven;
    } catch (const platform::FileException& e) {
        return ErrorOf(e);
    }
}

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {"file open", false, OrderText,
         [](const std::string& path) {
             platform::File file;
             platform::FileException error;
             return file.Open(path, platform::File::modeRead | platform::File::shareDenyWrite, &error) ? 0
                                                                                                       : ErrorOf(error);
         }},
        {"NVQ_IsNvqFile", false, NvqPicture,
         [](const std::string& path) { return NVQ_IsNvqFile(path.c_str()) == 1 ? 0 : kNoErrorGiven; }},
        {"JPEG to NVQ", false, JpegPicture,
         [](const std::string& path) {
             int width = 0, height = 0;
             std::FILE* stream = nullptr;
             // The stream is closed whatever the result, since the call may hand one back through
             // its last argument. The width of 48 shows that the picture made by JpegPicture was
             // really read.
             int result = JP_ConvertJPGFormatToNVQ(path.c_str(), &width, &height, &stream);
             if (stream)
                 std::fclose(stream);
             return result == 1 && width == 48 ? 0 : kNoErrorGiven;
         }},
        {"order file read", false, OrderText,
         [](const std::string& path) {
             std::string bytes;
             return ReadWholeFile(path, bytes, 1000) && bytes == OrderText() ? 0 : kNoErrorGiven;
         }},
        {"RotateNvq in place", true, NvqPicture,
         [](const std::string& path) {
             return Thrown([&] { return CNvqFormat::RotateNvq(path.c_str(), CNvqFormat::kRotate90, nullptr); });
         }},
        {"RotateJpeg in place", true, JpegPicture,
         [](const std::string& path) {
             return Thrown([&] { return CNvqFormat::RotateJpeg(path.c_str(), CNvqFormat::kRotate90, nullptr); });
         }},
        {"safe save", true, OrderText,
         [](const std::string& path) {
             // "<Saved/>" is as long as "<Order/>", 8 bytes, but differs from it, so the test sees
             // the rewrite by content and not by size. The answer is 0 only when Close succeeds.
             GQXDiskFile file(path.c_str());
             if (!file.Open(GQXFile::kCreate | GQXFile::kWrite))
                 return int(file.GetError());
             file.Write("<Saved/>", 8);
             return file.Close() ? 0 : int(file.GetError());
         }},
    };
    return operations;
}

int ErrorFor(PathKind::Refusal refusal)
{
    // A refusal not listed here gives 0, which no refused path may answer, so a new kind fails the
    // test until its error is added, unless the operation gives no error at all.
    switch (refusal) {
    case PathKind::kFolder:
        return EISDIR;
    case PathKind::kMissing:
        return ENOENT;
    case PathKind::kNotRegular:
        return platform::kNotRegularFile;
    default:
        return 0;
    }
}

std::string LinkText(const std::string& path)
{
    // readlink does not end its text with a zero byte. The zeroed buffer and the one byte held
    // back do that, and a path that is no link gives "".
    char to[4096] = {};
    return ::readlink(path.c_str(), to, sizeof to - 1) > 0 ? to : "";
}

bool IsRegular(const std::string& path)
{
    struct stat st {};
    // lstat looks at the path itself; stat would follow a link and call it regular whenever its
    // target is.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

TEST(FileKinds, EveryOpenAndSaveHandlesEveryKindOfPath)
{
    for (const Operation& op : Operations()) {
        for (const PathKind& kind : zvtest::PathKinds()) {
            SCOPED_TRACE(std::string(op.name) + " on a " + kind.name);
            const std::string content = op.content();
            // Each pairing gets a newly made path, because a rewriter changes the content that the
            // next operation relies on.
            zvtest::MadePath made = zvtest::MakePath(kind, content);
            const std::string before = zvtest::Snapshot(made.folder);
            const std::string link = LinkText(made.path);
            int error = 0;
            // Opening a pipe or reading a device could hang, hence the time limit. The answer in
            // error counts only once the operation has finished, so a time-out ends the test.
            ASSERT_TRUE(zvtest::FinishesWithin(1.0, [&] { error = op.run(made.path); })) << "still running after 1 s";
            if (!kind.Opens()) {
                EXPECT_NE(error, 0);
                if (error != kNoErrorGiven) {
                    EXPECT_EQ(error, ErrorFor(kind.refusal)) << platform::OsErrorText(error);
                }
                EXPECT_EQ(zvtest::Snapshot(made.folder), before) << "a refused path changes nothing";
                continue;
            }
            EXPECT_EQ(error, 0);
            if (!op.rewrites) {
                EXPECT_EQ(zvtest::Snapshot(made.folder), before) << "a reader changes nothing";
                continue;
            }
            // The file the path leads to gets the new content; links stay links.
            EXPECT_TRUE(IsRegular(made.target));
            EXPECT_NE(zvtest::ReadFile(made.target), content);
            EXPECT_EQ(zvtest::ReadFile(made.path), zvtest::ReadFile(made.target));
            EXPECT_EQ(LinkText(made.path), link);
            // A save that renames its temporary file over the path itself would leave a regular
            // file where the link was.
            if (kind.link) {
                EXPECT_FALSE(IsRegular(made.path)) << "the link was replaced by a file";
            }
        }
    }
}
