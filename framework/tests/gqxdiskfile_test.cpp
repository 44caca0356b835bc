/*
 * Drives GQXDiskFile against real files in the test home folder: opening and its error codes,
 * saves that go through a temporary file, refusal of locked targets, seeking, name lookup, rename,
 * copy and delete. Most tests put a target on disk, act through the object and then read the
 * target back with zvtest::ReadFile, so they judge what is on disk and not what the object
 * reports. TempFiles is the second witness, showing whether a save has left a temporary behind. A
 * save runs as Open, Write, Close, and the argument of Close decides its end: 0 puts the new
 * content in place, 1 throws it away.
 */
#include "gqxdiskfile.h"

#include "gqxmemoryfile.h"

#include "platform/files/filenames.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The name is appended as it is, so TestHome() has to end in a separator.
std::string Path(const std::string& name) { return zvtest::TestHome() + name; }

// Temporaries are recognised by their GQX prefix alone. A test file whose name began with these
// letters would be counted too and upset the size checks.
std::vector<std::string> TempFiles() { return platform::ListFolder(zvtest::TestHome(), "GQX*"); }

// Asks the system directly with the spelling given, without the case-insensitive lookup that
// GQXDiskFile does. Anything stat can reach counts, a folder included.
bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(GQXDiskFile, MissingFileKeepsItsErrorUntilTheTextIsTaken)
{
    GQXDiskFile f(GQPathString(Path("missing.jpg").c_str()));
    EXPECT_EQ(f.Open(GQXFile::kRead), 0);
    EXPECT_EQ(f.GetError(), uint32_t(ENOENT));
    GQString text;
    EXPECT_EQ(f.GetErrorText(text), 1);
    EXPECT_STREQ(text.CStr(), "No such file or directory");
    // Taking the text clears the error, so the second call has nothing to give and returns 0.
    EXPECT_EQ(f.GetErrorText(text), 0);
    EXPECT_EQ(f.Open(GQXFile::kReplace | GQXFile::kWrite), 0) << "replace never creates";
    EXPECT_EQ(f.GetError(), uint32_t(ENOENT));
    // Size and time of a missing file come back as 0, so a caller has to ask Exists or GetError to
    // tell it from an empty file.
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.GetModifiedTime(), 0);
}

TEST(GQXDiskFile, SafeSaveKeepsTheOldContentUntilCommit)
{
    std::string target = Path("order.dat");
    ASSERT_TRUE(zvtest::WriteFile(target, "old content"));
    GQXDiskFile f(GQPathString(target.c_str()));
    ASSERT_EQ(f.Open(GQXFile::kCreate | GQXFile::kWrite), 1);
    // An assertion and not an expectation, because the next line indexes element 0 of the list.
    ASSERT_EQ(TempFiles().size(), 1u);
    // While the save is open, GetPath names the temporary. After Close it names the target again,
    // as the last check shows.
    EXPECT_EQ(std::string(f.GetPath()), Path(TempFiles()[0]));
    EXPECT_EQ(f.Write("new", 3), 3);
    EXPECT_EQ(zvtest::ReadFile(target), "old content") << "readable by others until commit";
    EXPECT_EQ(f.Close(0), 1);
    EXPECT_EQ(zvtest::ReadFile(target), "new");
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(std::string(f.GetPath()), target);
}

TEST(GQXDiskFile, DiscardLeavesTheOldFileAndNoTemporary)
{
    std::string target = Path("order.dat");
    ASSERT_TRUE(zvtest::WriteFile(target, "old content"));
    GQXDiskFile f(GQPathString(target.c_str()));
    ASSERT_EQ(f.Open(GQXFile::kReplace | GQXFile::kWrite), 1);
    f.Write("new", 3);
    // Discarding is a successful close and returns 1 as well.
    EXPECT_EQ(f.Close(1), 1);
    EXPECT_EQ(zvtest::ReadFile(target), "old content");
    EXPECT_TRUE(TempFiles().empty());

    // A file this open created goes away on discard; one that existed never does.
    std::string fresh = Path("fresh.dat");
    GQXDiskFile g(GQPathString(fresh.c_str()));
    ASSERT_EQ(g.Open(GQXFile::kCreate | GQXFile::kWrite), 1);
    EXPECT_TRUE(TempFiles().empty()) << "a new file is written directly";
    g.Close(1);
    EXPECT_FALSE(IsFile(fresh));
    // The discard flag must not delete a file that was only opened for reading.
    GQXDiskFile reader(GQPathString(target.c_str()));
    ASSERT_EQ(reader.Open(GQXFile::kRead), 1);
    reader.Close(1);
    EXPECT_EQ(zvtest::ReadFile(target), "old content");
}

TEST(GQXDiskFile, CopyOfASafeSaveNeitherCommitsNorDropsItsTemporary)
{
    // The temporary file belongs to the open that made it: a copy going away
    // (or closed) must not put half-written content over the target.
    for (int discard : {1, 0}) {
        // Written anew in each pass, so both the discarding and the committing pass start from the
        // old content.
        std::string target = Path("order.dat");
        ASSERT_TRUE(zvtest::WriteFile(target, "old content"));
        GQXDiskFile f(GQPathString(target.c_str()));
        ASSERT_EQ(f.Open(GQXFile::kCreate | GQXFile::kWrite), 1);
        EXPECT_EQ(f.Write("half", 4), 4);
        {
            // Cloned in the middle of the save, so the clone carries the temporary's path. The
            // block closes it with 0, which would commit if it owned the save, and then destroys
            // it, which covers both ways a copy can go away.
            std::unique_ptr<GQXFile> clone(f.Clone());
            EXPECT_STREQ(clone->GetPath(), f.GetPath());
            clone->Close(0);
        }
        EXPECT_EQ(zvtest::ReadFile(target), "old content") << "discard " << discard;
        EXPECT_EQ(TempFiles().size(), 1u);
        // The original must still be able to write after its copy has closed: 4 bytes before and 9
        // now give the 13 of "half and rest".
        EXPECT_EQ(f.Write(" and rest", 9), 9);
        EXPECT_EQ(f.Close(discard), 1);
        EXPECT_EQ(zvtest::ReadFile(target), discard ? "old content" : "half and rest");
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST(GQXDiskFile, ReadOnlyTargetIsRefusedBeforeAnythingIsWritten)
{
    std::string target = Path("locked.jpg");
    ASSERT_TRUE(zvtest::WriteFile(target, "keep"));
    GQXDiskFile f(GQPathString(target.c_str()));
    ASSERT_EQ(f.SetReadOnly(), 1);
    EXPECT_EQ(f.IsReadOnly(), 1);
    // Making a temporary needs permission on the folder only, so the target's own read-only state
    // has to be checked by Open. Otherwise the refusal would come late or not at all.
    EXPECT_EQ(f.Open(GQXFile::kCreate | GQXFile::kWrite), 0);
    EXPECT_EQ(f.GetError(), uint32_t(EACCES));
    EXPECT_TRUE(TempFiles().empty());
    ASSERT_EQ(f.ClearReadOnly(), 1);
    EXPECT_EQ(f.IsReadOnly(), 0);

    // A file another opener holds is refused the same way.
    GQXDiskFile holder(GQPathString(target.c_str()));
    // Opened without kCreate or kReplace and kept open to the end of the test, so both opens of f
    // below meet it, the one for reading included.
    ASSERT_EQ(holder.Open(GQXFile::kReadWrite), 1);
    EXPECT_EQ(f.Open(GQXFile::kCreate | GQXFile::kWrite), 0);
    EXPECT_EQ(f.GetError(), uint32_t(EBUSY));
    EXPECT_EQ(f.Open(GQXFile::kRead), 0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(zvtest::ReadFile(target), "keep");
}

TEST(GQXDiskFile, ProcessKilledBeforeCommitLeavesTheOldFileWhole)
{
    std::string target = Path("PIC01.NVQ");
    // Old and new content differ in letter and in length, 100000 against 50000, so even a partly
    // overwritten target would fail the comparison.
    std::string old(100000, 'o');
    ASSERT_TRUE(zvtest::WriteFile(target, old));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or the remaining tests would run twice. It
    // leaves through _exit(1), which the parent sees as a normal end and fails on, or through
    // SIGKILL, which lets no destructor tidy up the open save.
    if (child == 0) {
        GQXDiskFile f(GQPathString(target.c_str()));
        if (f.Open(GQXFile::kCreate | GQXFile::kWrite) != 1)
            ::_exit(1);
        std::string half(50000, 'n');
        f.Write(half.data(), static_cast<uint32_t>(half.size()));
        ::raise(SIGKILL);
    }
    int status = 0;
    // Waiting for the child makes sure it is dead before the files are examined.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(zvtest::ReadFile(target), old);
    EXPECT_EQ(TempFiles().size(), 1u) << "the unfinished temporary stays beside it";
}

TEST(GQXDiskFile, ReadWriteSeekThroughTheHandle)
{
    GQXDiskFile f(GQPathString(Path("data.bin").c_str()));
    ASSERT_EQ(f.Open(GQXFile::kCreate | GQXFile::kReadWrite), 1);
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    EXPECT_EQ(f.Write("x", 0), 0);
    EXPECT_EQ(f.SeekTo(4), 4u);
    // One byte more than is read and zeroed, so the three characters end in a terminator for the
    // string comparison.
    char buffer[4] = {};
    EXPECT_EQ(f.Read(buffer, 3), 3);
    EXPECT_STREQ(buffer, "456");
    EXPECT_EQ(f.Read(buffer, 0), 0);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    // The origin comes first and the offset second. The position was 10 before, so 3 shows that
    // neither the current position nor the end was used.
    EXPECT_EQ(f.Seek(9, 3), 3u) << "an unknown origin counts from the start";
    EXPECT_EQ(::lseek(static_cast<int>(f.GetHandle()), 0, SEEK_CUR), 3) << "the handle has the position";
    EXPECT_EQ(f.IsOpen(), 1);
    f.Close();
    EXPECT_EQ(f.GetHandle(), -1);
    // Asked after Close, when there is no handle left, so the size has to come from the path.
    EXPECT_EQ(f.GetSize(), 10u);
}

TEST(GQXDiskFile, NamesAreFoundIgnoringCase)
{
    ASSERT_TRUE(zvtest::WriteFile(Path("Photo.JPG"), "jpeg"));
    GQXDiskFile f(GQPathString(Path("photo.jpg").c_str()));
    EXPECT_EQ(f.Exists(), 1);
    EXPECT_EQ(f.GetSize(), 4u);
    ASSERT_EQ(f.Open(GQXFile::kRead), 1);
    f.Close();
    // If creation took the spelling literally, photo.jpg would appear beside Photo.JPG, and the
    // listing below would hold two names.
    ASSERT_EQ(f.Open(GQXFile::kCreate | GQXFile::kWrite), 1) << "writes the existing file";
    f.Write("new", 3);
    f.Close();
    EXPECT_EQ(platform::ListFolder(zvtest::TestHome(), "*.jpg"), std::vector<std::string>{"Photo.JPG"});
    EXPECT_EQ(zvtest::ReadFile(Path("Photo.JPG")), "new");
}

TEST(GQXDiskFile, RenameReplacesAnotherFileButNeverItself)
{
    ASSERT_TRUE(zvtest::WriteFile(Path("a.jpg"), "a"));
    ASSERT_TRUE(zvtest::WriteFile(Path("b.jpg"), "b"));
    GQXDiskFile f(GQPathString(Path("a.jpg").c_str()));
    // B.JPG finds the existing b.jpg and replaces it. The object follows its file, which is why
    // the next Rename can start from b.jpg although a.jpg is gone.
    EXPECT_EQ(f.Rename(GQPathString(Path("B.JPG").c_str())), 1);
    EXPECT_EQ(zvtest::ReadFile(Path("b.jpg")), "a");
    EXPECT_FALSE(IsFile(Path("a.jpg")));

    // The same file under another spelling or another link stays.
    EXPECT_EQ(f.Rename(GQPathString(Path("b.jpg").c_str())), 1);
    EXPECT_EQ(zvtest::ReadFile(Path("b.jpg")), "a");
    // A hard link gives one file two names. A plain POSIX rename between them does nothing and
    // still reports success.
    ASSERT_EQ(::link(Path("b.jpg").c_str(), Path("c.jpg").c_str()), 0);
    EXPECT_EQ(f.Rename(GQPathString(Path("c.jpg").c_str())), 1);
    EXPECT_EQ(zvtest::ReadFile(Path("c.jpg")), "a");
    EXPECT_EQ(f.Rename(GQPathString(Path("C.JPG").c_str())), 1) << "a change of case";
    EXPECT_EQ(zvtest::ReadFile(Path("C.JPG")), "a");

    GQXDiskFile missing(GQPathString(Path("none.jpg").c_str()));
    EXPECT_EQ(missing.Rename(GQPathString(Path("other.jpg").c_str())), 0);
    EXPECT_EQ(missing.GetError(), uint32_t(ENOENT));
}

TEST(GQXDiskFile, DeleteCopyAndClone)
{
    std::string source = Path("src.jpg");
    ASSERT_TRUE(zvtest::WriteFile(source, "picture"));
    GQXDiskFile f(GQPathString(source.c_str()));
    EXPECT_EQ(f.CopyTo(GQPathString(Path("copy.jpg").c_str())), 1);
    EXPECT_EQ(zvtest::ReadFile(Path("copy.jpg")), "picture");
    // Unlike Rename, CopyTo does not replace. COPY.jpg counts as the existing copy.jpg, so the
    // lookup ignores case here too.
    EXPECT_EQ(f.CopyTo(GQPathString(Path("COPY.jpg").c_str())), 0) << "the target exists";
    EXPECT_EQ(f.GetError(), uint32_t(EEXIST));

    std::unique_ptr<GQXFile> clone(f.Clone());
    EXPECT_STREQ(clone->GetPath(), source.c_str());
    EXPECT_EQ(clone->GetHandle(), -1);
    // The clone is a separate object for the same path, so f notices the deletion only because it
    // asks the disk.
    EXPECT_EQ(clone->Delete(), 1);
    EXPECT_EQ(f.Exists(), 0);
    EXPECT_EQ(f.Delete(), 0);
    EXPECT_EQ(f.GetError(), uint32_t(ENOENT));
}

TEST(GQXDiskFile, ExtensionAndAttributes)
{
    // An extension is the last dot and at most three characters, so .jpeg becomes .jpe. A dot that
    // begins the name or stands in a folder gives none, and a backslash separates folders just as
    // a slash does.
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/x/a.b", ".b"},     {"/x/photo.jpeg", ".jpe"}, {".profile", ""},         {"/home/.profile", ""},
        {"/my.dir/file", ""}, {"/x/noext", ""},          {"D:\\my.dir\\file", ""}, {"a.jpg", ".jpg"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GQXDiskFile(GQPathString(c.path)).GetExtension().CStr(), c.extension) << c.path;

    // Neither path is created here: the leading dot of the last part of the name decides.
    EXPECT_EQ(GQXDiskFile(GQPathString("/x/.hidden")).IsHidden(), 1);
    EXPECT_EQ(GQXDiskFile(GQPathString("/x/shown")).IsHidden(), 0);
    std::string path = Path("t.jpg");
    ASSERT_TRUE(zvtest::WriteFile(path, "t"));
    GQXDiskFile f(GQPathString(path.c_str()));
    std::time_t now = std::time(nullptr);
    EXPECT_NEAR(static_cast<double>(f.GetModifiedTime()), static_cast<double>(now), 5);
    EXPECT_NEAR(static_cast<double>(f.GetCreationTime()), static_cast<double>(now), 5);
    struct tm local {};
    ::localtime_r(&now, &local);
    // Local time minus UTC must equal the zone's offset, for example 3600 in a zone one hour
    // ahead.
    EXPECT_NEAR(static_cast<double>(f.GetModifiedTimeLocal() - f.GetModifiedTime()),
                static_cast<double>(local.tm_gmtoff), 1);
}

TEST(GQXDiskFile, CopyFileToDiskCopiesEveryBlockOrNothing)
{
    // 40000 bytes of a 26-letter cycle, ending in l. As 26 does not divide a power of two, blocks
    // of such a size that were swapped or repeated would break the sequence.
    std::string content;
    for (int i = 0; i < 40000; ++i)
        content += static_cast<char>('a' + i % 26);
    GQXMemoryFile source(content.data(), static_cast<uint32_t>(content.size()));
    std::string target = Path("copy.nvq");
    // With a target already there, the copy has old content to preserve if it fails.
    ASSERT_TRUE(zvtest::WriteFile(target, "before"));
    EXPECT_EQ(CopyFileToDisk(source, GQPathString(target.c_str())), 1);
    EXPECT_EQ(zvtest::ReadFile(target), content);
    EXPECT_TRUE(TempFiles().empty());

    GQXMemoryFile empty; // cannot be opened
    EXPECT_EQ(CopyFileToDisk(empty, GQPathString(target.c_str())), 0);
    EXPECT_EQ(zvtest::ReadFile(target), content) << "a failed copy leaves the target";
    EXPECT_TRUE(TempFiles().empty());
}
