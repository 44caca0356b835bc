/*
 * Runs copies, moves and deletes on real folders and checks the files, the return code and the
 * messages. The fixture builds a source tree, and Run puts each request in op, where the abort
 * flag can be read afterwards. Scripted answers stand in for the user, and messages.shown collects
 * what would have been displayed, so tests clear it before counting again. The result is 0 or an
 * errno value; an operation the user cancels still returns 0 and is told apart by
 * op.anyOperationsAborted.
 */
#include "fileoperation.h"
#include "shelltesting.h"
#include "trash.h"

#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using zvtest::ReadFile;
using zvtest::WriteFile;

namespace {

// Uses lstat, so a symbolic link counts as existing even if its target is gone.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Returns 0 for a missing path. An unchanged inode number shows that a file was renamed and not
// copied.
ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// src holds a.jpg, b.jpg and a folder "roll" with two pictures and a subfolder; dst is empty.
struct FileOperationTest : ::testing::Test {
    // Parents are listed before their subfolders. Each file's content names its own source path,
    // so a later read shows which file arrived, not just that one did.
    FileOperationTest()
    {
        for (const char* folder : {"src", "src/roll", "src/roll/sub", "dst"})
            shelltest::MakeFolder(home + folder);
        for (const char* file : {"src/a.jpg", "src/b.jpg", "src/roll/r1.jpg", "src/roll/r2.jpg", "src/roll/sub/s.jpg"})
            WriteFile(home + file, std::string("picture ") + file);
    }
    // Replaces op as a whole, so no flag or result from an earlier run in the same test carries
    // over.
    int Run(FileOperationKind kind, std::vector<std::string> from, std::vector<std::string> to, unsigned flags = 0)
    {
        op = FileOperation{kind, std::move(from), std::move(to), flags};
        return RunFileOperation(op);
    }
    ScopedStrings strings;
    const std::string home = zvtest::TestHome();
    zvtest::ScriptedMessages messages;
    FileOperation op;
};

} // namespace

TEST_F(FileOperationTest, CopiesAFoldersFilesFlatAndKeepsTimes)
{
    // A time far in the past cannot be mistaken for the moment of copying. The two entries are
    // access and modification time; only the second is checked.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (home + "src/a.jpg").c_str(), old, 0);
    ::chmod((home + "src/b.jpg").c_str(), 0640);
    ASSERT_EQ(Run(FileOperationKind::Copy, {home + "src/a.jpg", home + "src/b.jpg", home + "src/roll/*.*"},
                  {home + "dst/new/"}, kFofSilent | kFofAllowUndo | kFofFilesOnly | kFofNoConfirmMkdir),
              0);
    EXPECT_EQ(zvtest::FilesIn(home + "dst/new"), (std::vector<std::string>{"a.jpg", "b.jpg", "r1.jpg", "r2.jpg"}));
    EXPECT_EQ(ReadFile(home + "dst/new/r2.jpg"), "picture src/roll/r2.jpg");
    struct stat st {};
    ::stat((home + "dst/new/a.jpg").c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    ::stat((home + "dst/new/b.jpg").c_str(), &st);
    // The mask drops the file type bits from st_mode, leaving the permissions set on the source.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(Exists(home + "src/a.jpg"));

    // Without the files-only flag a pattern takes the subfolder too, whole.
    ASSERT_EQ(Run(FileOperationKind::Copy, {home + "src/roll/*"}, {home + "dst/all"}), 0);
    EXPECT_EQ(ReadFile(home + "dst/all/sub/s.jpg"), "picture src/roll/sub/s.jpg");
}

TEST_F(FileOperationTest, NeverOntoItselfNorIntoItself)
{
    // The first two rows put a file into the folder it is already in, and the trailing slash in
    // "src/" must not hide that. The others put a folder into itself or below itself, where a copy
    // would keep meeting its own output. The last row lies two levels down, so checking the direct
    // parent alone would not be enough.
    struct Case {
        FileOperationKind kind;
        std::string from, to;
        int error;
        std::string reason;
    } cases[] = {
        {FileOperationKind::Copy, "src/a.jpg", "src", EINVAL, "The source and destination are the same file."},
        {FileOperationKind::Move, "src/a.jpg", "src/", EINVAL, "The source and destination are the same file."},
        {FileOperationKind::Copy, "src/roll", "src/roll/sub", ELOOP, "The destination folder is inside the source folder."},
        {FileOperationKind::Move, "src/roll", "src/roll", ELOOP, "The destination folder is inside the source folder."},
        {FileOperationKind::Move, "src", "src/roll/sub", ELOOP, "The destination folder is inside the source folder."},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        EXPECT_EQ(Run(c.kind, {home + c.from}, {home + c.to}), c.error) << c.from << " -> " << c.to;
        ASSERT_EQ(messages.shown.size(), 1u) << c.from;
        // The reason is the message's last argument.
        EXPECT_EQ(messages.shown[0].args.back(), c.reason);
    }
    // Opening the destination for writing before comparing the two would already have emptied the
    // source.
    EXPECT_EQ(ReadFile(home + "src/a.jpg"), "picture src/a.jpg") << "a file dropped on its own folder stays whole";
    EXPECT_EQ(zvtest::FilesIn(home + "src/roll"), (std::vector<std::string>{"r1.jpg", "r2.jpg", "sub"}));
    // Errors answered, not shown.
    messages.shown.clear();
    // The flag silences the message only; the caller still gets the error code.
    EXPECT_EQ(Run(FileOperationKind::Copy, {home + "src/a.jpg"}, {home + "src"}, kFofNoErrorUi), EINVAL);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileOperationTest, ReplacingIsAskedYesReplacesNoSkipsCancelStops)
{
    // Only a.jpg exists in dst beforehand, so one question is expected, and b.jpg shows whether
    // the operation went on after the answer. No skips a single file and does not count as an
    // abort; Cancel stops before b.jpg, whose empty string stands for a missing file.
    struct Case {
        MessageAnswer answer;
        std::string a, b;  // dst's a.jpg and b.jpg afterwards
        bool aborted;
    } cases[] = {
        {MessageAnswer::Yes, "picture src/a.jpg", "picture src/b.jpg", false},
        {MessageAnswer::No, "old a", "picture src/b.jpg", false},
        {MessageAnswer::Cancel, "old a", "", true},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh dst: a b.jpg left from the case before would raise a second
        // question.
        std::system(("rm -rf '" + home + "dst'; mkdir '" + home + "dst'").c_str());
        WriteFile(home + "dst/a.jpg", "old a");
        messages.shown.clear();
        messages.Answer(c.answer);
        EXPECT_EQ(Run(FileOperationKind::Copy, {home + "src/a.jpg", home + "src/b.jpg"}, {home + "dst"}), 0);
        EXPECT_EQ(op.anyOperationsAborted, c.aborted);
        EXPECT_EQ(ReadFile(home + "dst/a.jpg"), c.a);
        EXPECT_EQ(ReadFile(home + "dst/b.jpg"), c.b);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].id, 41700u);
        EXPECT_EQ(messages.shown[0].args, std::vector<std::string>{"a.jpg"});
        EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
        // Counting the files also catches a temporary or set-aside copy left behind: two files
        // after Yes or No, one after Cancel.
        EXPECT_EQ(zvtest::FilesIn(home + "dst").size(), c.b.empty() ? 1u : 2u) << "nothing left aside";
    }
    // Without confirmation a file is replaced without a question.
    messages.shown.clear();
    WriteFile(home + "dst/a.jpg", "old a");
    EXPECT_EQ(Run(FileOperationKind::Copy, {home + "src/a.jpg"}, {home + "dst"}, kFofNoConfirmation), 0);
    EXPECT_EQ(ReadFile(home + "dst/a.jpg"), "picture src/a.jpg");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileOperationTest, MovesOneDestinationPerSource)
{
    // Taken before the move, since the source path is gone afterwards.
    ino_t inode = Inode(home + "src/a.jpg");
    // With kFofMultiDestFiles, sources and destinations pair up by position and each destination
    // is the full new name: b.jpg becomes PIC00002.JPG and the folder roll becomes film, contents
    // included.
    ASSERT_EQ(Run(FileOperationKind::Move, {home + "src/a.jpg", home + "src/b.jpg", home + "src/roll"},
                  {home + "dst/PIC00001.JPG", home + "dst/PIC00002.JPG", home + "dst/film"}, kFofMultiDestFiles),
              0);
    EXPECT_EQ(zvtest::FilesIn(home + "dst"), (std::vector<std::string>{"PIC00001.JPG", "PIC00002.JPG", "film"}));
    EXPECT_EQ(Inode(home + "dst/PIC00001.JPG"), inode) << "on one file system a move is a rename";
    EXPECT_EQ(ReadFile(home + "dst/film/sub/s.jpg"), "picture src/roll/sub/s.jpg");
    EXPECT_TRUE(zvtest::FilesIn(home + "src").empty());
    // A count of destinations other than the sources' is refused before anything moves.
    EXPECT_EQ(Run(FileOperationKind::Move, {home + "dst/film", home + "dst/PIC00001.JPG"}, {home + "src/x"},
                  kFofMultiDestFiles | kFofNoErrorUi),
              EINVAL);
    // Two sources met one destination. Checking the counts first keeps the move from stopping
    // halfway with film already gone.
    EXPECT_TRUE(Exists(home + "dst/film"));
}

TEST_F(FileOperationTest, AcrossFileSystemsAMoveCopiesThenDeletesWhatWasCopied)
{
    std::string other = "/dev/shm/zvtest-move-" + std::to_string(::getpid());
    // Where both paths are on one drive, a move would be a plain rename and the copy-then-delete
    // path would not run.
    if (!shelltest::MakeFolder(other) || SameDrive(other, home))
        GTEST_SKIP() << "no second file system to write to";
    shelltest::MakeFolder(other + "/roll");
    // A folder named roll is already at the destination, so the move has to merge into it, and
    // only r1.jpg collides.
    WriteFile(other + "/roll/r1.jpg", "kept");
    messages.Answer(MessageAnswer::No);  // keep the r1.jpg already there
    EXPECT_EQ(Run(FileOperationKind::Move, {home + "src/a.jpg", home + "src/roll"}, {other}), 0);
    EXPECT_EQ(ReadFile(other + "/a.jpg"), "picture src/a.jpg");
    EXPECT_FALSE(Exists(home + "src/a.jpg"));
    EXPECT_EQ(ReadFile(other + "/roll/r1.jpg"), "kept");
    EXPECT_EQ(ReadFile(other + "/roll/sub/s.jpg"), "picture src/roll/sub/s.jpg");
    // The file the user kept at the destination still has its source; the rest has gone.
    EXPECT_EQ(zvtest::FilesIn(home + "src/roll"), std::vector<std::string>{"r1.jpg"});
    // This folder lies outside the scratch home, so the test removes it itself.
    std::system(("rm -rf '" + other + "'").c_str());
}

TEST_F(FileOperationTest, DeletesToTheTrashOrForGoodAfterAsking)
{
    messages.Answer(MessageAnswer::No);
    EXPECT_EQ(Run(FileOperationKind::Delete, {home + "src/roll"}, {}, kFofSilent | kFofAllowUndo), 0);
    // Declining the delete question counts as an abort, unlike No to a replace question, which
    // skips one file and goes on.
    EXPECT_TRUE(op.anyOperationsAborted);
    EXPECT_TRUE(Exists(home + "src/roll"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Are you sure you want to move \"roll\" to the Trash?");

    messages.Answer(MessageAnswer::Yes);
    EXPECT_EQ(Run(FileOperationKind::Delete, {home + "src/roll"}, {}, kFofSilent | kFofAllowUndo), 0);
    EXPECT_FALSE(op.anyOperationsAborted);
    EXPECT_FALSE(Exists(home + "src/roll"));
    // In the freedesktop.org trash layout the content lies under "files". The folder arrives
    // whole, with its subfolder.
    EXPECT_TRUE(Exists(TrashFolderFor(home + "src") + "files/roll/sub/s.jpg"));

    messages.shown.clear();
    // Neither kFofAllowUndo nor a question this time. With roll already in the Trash, these two
    // files were all that src still held.
    EXPECT_EQ(Run(FileOperationKind::Delete, {home + "src/a.jpg", home + "src/b.jpg"}, {}, kFofNoConfirmation), 0);
    EXPECT_TRUE(zvtest::FilesIn(home + "src").empty());
    EXPECT_TRUE(messages.shown.empty());

    // A missing file: the system's text.
    EXPECT_EQ(Run(FileOperationKind::Delete, {home + "src/gone.jpg"}, {}, kFofNoConfirmation), ENOENT);
    // Turning off confirmation drops the questions but not the errors, so the failure is still
    // shown.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot delete gone.jpg: No such file or directory");
}
