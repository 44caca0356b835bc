#include "rollstatefile.h"

#include "platform/testing/nextdefinition.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Set by a test: a write to a file is cut short after this many bytes (-1: whole).
long gWriteOnly = -1;
// Set by a test: renames fail, so a safe save cannot finish.
bool gRenameFails = false;
} // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static auto next = zvtest::NextDefinition<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (gWriteOnly >= 0 && count > static_cast<size_t>(gWriteOnly))
        count = static_cast<size_t>(gWriteOnly);
    return next(fd, buffer, count, offset);
}

extern "C" int rename(const char* from, const char* to)
{
    static auto next = zvtest::NextDefinition<int (*)(const char*, const char*)>("rename");
    if (gRenameFails) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}

namespace {

TEST(RollStateFile, RoundTripsByteForByte)
{
    std::string path = zvtest::TestHome() + "roll.dat";
    RollState s;
    s.headerSent = true;
    s.guid = "0E3A5C1B-1111-2222-3333-444455556666";
    s.rollId = -17;
    s.numImages = 5;
    s.numUploaded = 2;
    {
        rollstatefile::Writer writer(path);
        ASSERT_TRUE(writer.Write(s));
        ASSERT_TRUE(writer.Settle());
    }
    EXPECT_EQ(zvtest::ReadFile(path),
              "<?xml version=\"1.0\"?><RollData><Version>1.0</Version><HeaderSent>1</HeaderSent>"
              "<OrderComplete>0</OrderComplete><GUID>0E3A5C1B-1111-2222-3333-444455556666</GUID>"
              "<RollID>-17</RollID><NumImages>5</NumImages><NumUploaded>2</NumUploaded></RollData>");
    RollState r;
    ASSERT_TRUE(rollstatefile::Read(path, r));
    EXPECT_EQ(r.headerSent, true);
    EXPECT_EQ(r.orderComplete, false);
    EXPECT_EQ(r.guid, s.guid);
    EXPECT_EQ(r.rollId, -17);
    EXPECT_EQ(r.numImages, 5);
    EXPECT_EQ(r.numUploaded, 2);

    // No temporary file is left beside it.
    int entries = 0;
    DIR* d = ::opendir(zvtest::TestHome().c_str());
    while (dirent* e = ::readdir(d))
        entries += std::string(e->d_name).rfind("GQX", 0) == 0;
    ::closedir(d);
    EXPECT_EQ(entries, 0);
}

// A rewrite that keeps the record's length goes into the file where it is (its
// inode stays); one that changes it, or meets a file of another length,
// replaces the file whole. Either way the file then holds exactly the new state,
// through a symbolic link too.
TEST(RollStateFile, RewritesInPlaceOnlyWhatKeepsItsLength)
{
    std::string target = zvtest::TestHome() + "kept.dat";
    std::string path = zvtest::TestHome() + "roll.dat";
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    RollState s;
    s.guid = "0E3A5C1B-1111-2222-3333-444455556666";
    s.rollId = 1001;
    s.numImages = 12;
    ASSERT_TRUE(zvtest::WriteFile(target, "longer than any roll state " + std::string(400, 'x')));
    struct Step {
        bool headerSent;
        int16_t numUploaded;
        bool inPlace;
    } steps[] = {{false, 0, false}, {true, 0, true}, {true, 1, true}, {true, 9, true}, {true, 10, false}, {true, 11, true}};
    rollstatefile::Writer writer(path);
    for (const Step& step : steps) {
        ino_t was = inode();
        s.headerSent = step.headerSent;
        s.numUploaded = step.numUploaded;
        ASSERT_TRUE(writer.Write(s)) << step.numUploaded;
        EXPECT_EQ(zvtest::ReadFile(target), rollstatefile::Format(s)) << step.numUploaded;
        EXPECT_EQ(inode() == was, step.inPlace) << step.numUploaded;
    }
    struct stat link {};
    ASSERT_EQ(::lstat(path.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));

    // A first file, whose flush may still run, takes the next state in place too.
    std::string fresh = zvtest::TestHome() + "fresh.dat";
    rollstatefile::Writer first(fresh);
    s.headerSent = false;
    ASSERT_TRUE(first.Write(s));
    struct stat made {};
    ASSERT_EQ(::stat(fresh.c_str(), &made), 0);
    s.headerSent = true;
    ASSERT_TRUE(first.Write(s));
    struct stat then {};
    ASSERT_EQ(::stat(fresh.c_str(), &then), 0);
    EXPECT_EQ(then.st_ino, made.st_ino);
    EXPECT_TRUE(first.Settle());
    EXPECT_EQ(zvtest::ReadFile(fresh), rollstatefile::Format(s));

    // A file that no one may write stays as it is, also for the superuser.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    std::string kept = zvtest::ReadFile(target);
    s.numUploaded = 12;
    EXPECT_FALSE(writer.Write(s));
    EXPECT_TRUE(writer.Settle());
    EXPECT_EQ(zvtest::ReadFile(target), kept);
}

// A rewrite in place cut short, at any byte, with the safe save after it
// failing too: the file still reads as the last good state or the new one, and
// the next write that can finish puts the new state in whole. (A count whose
// digits all change, 19 to 20, may read as either digit's change; the resume
// takes the service's count over it.)
TEST(RollStateFile, AWriteCutShortLeavesTheOldStateOrTheNew)
{
    std::string path = zvtest::TestHome() + "roll.dat";
    RollState first;
    first.guid = "0E3A5C1B-1111-2222-3333-444455556666";
    first.rollId = 1001;
    first.numImages = 30;
    first.numUploaded = 13;
    auto with = [&](bool headerSent, int16_t uploaded, bool complete) {
        RollState s = first;
        s.headerSent = headerSent;
        s.numUploaded = uploaded;
        s.orderComplete = complete;
        return s;
    };
    struct Case {
        const char* what;
        RollState from, to;
    } cases[] = {
        {"header", with(false, 13, false), with(true, 13, false)},
        {"picture", with(true, 13, false), with(true, 14, false)},
        {"closed", with(true, 30, false), with(true, 30, true)},
        {"all digits", with(true, 19, false), with(true, 20, false)},
    };
    for (const Case& c : cases) {
        const std::string from = rollstatefile::Format(c.from), to = rollstatefile::Format(c.to);
        // Cut at the start, around every byte that changes, and at the end.
        std::set<long> cuts = {0, 1, 2, static_cast<long>(to.size()) - 1};
        for (long at = 0; at < static_cast<long>(to.size()); ++at)
            if (from[static_cast<std::size_t>(at)] != to[static_cast<std::size_t>(at)])
                cuts.insert({at - 1, at, at + 1, at + 2});
        for (long cut : cuts) {
            rollstatefile::Writer writer(path);
            ASSERT_TRUE(writer.Write(c.from)) << c.what;
            gWriteOnly = cut;
            gRenameFails = true;
            bool written = writer.Write(c.to);
            gRenameFails = false;
            gWriteOnly = -1;
            std::string left = zvtest::ReadFile(path);
            if (written) {
                EXPECT_EQ(left, to) << c.what << " cut at " << cut;
            } else if (std::string(c.what) != "all digits") {
                EXPECT_TRUE(left == from || left == to) << c.what << " cut at " << cut << ": " << left;
            } else {
                RollState read;
                ASSERT_TRUE(rollstatefile::Read(path, read)) << c.what << " cut at " << cut;
                EXPECT_EQ(rollstatefile::Format(with(true, read.numUploaded, false)), left) << c.what;
            }
            EXPECT_TRUE(writer.Write(c.to)) << c.what;
            EXPECT_EQ(zvtest::ReadFile(path), to) << c.what;
            ASSERT_EQ(::unlink(path.c_str()), 0);
        }
    }
}

TEST(RollStateFile, ReadsAnyTextButZeroAsTrueAndRefusesMissingPieces)
{
    std::string path = zvtest::TestHome() + "roll.dat";
    auto doc = [](const std::string& inner) {
        return "<?xml version=\"1.0\"?><RollData>" + inner + "</RollData>";
    };
    const std::string all = "<Version>1.0</Version><HeaderSent>yes</HeaderSent><OrderComplete>0</OrderComplete>"
                            "<GUID>G</GUID><RollID>42x</RollID><NumImages>3</NumImages><NumUploaded>1</NumUploaded>";
    ASSERT_TRUE(zvtest::WriteFile(path, doc(all)));
    RollState r;
    ASSERT_TRUE(rollstatefile::Read(path, r));
    EXPECT_TRUE(r.headerSent);
    EXPECT_FALSE(r.orderComplete);
    EXPECT_EQ(r.rollId, 42);

    struct Case {
        std::string content;
        const char* why;
    } cases[] = {
        {doc("<Version>2.0</Version>" + all.substr(22)), "other version"},
        {doc(all.substr(0, all.find("<GUID>")) + "<GUID></GUID>" + all.substr(all.find("<RollID>"))), "empty GUID"},
        {doc(all.substr(0, all.find("<NumUploaded>"))), "no NumUploaded"},
        {"<?xml version=\"1.0\"?><Other>" + all + "</Other>", "other root"},
        {doc(all).substr(0, 60), "cut short"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(zvtest::WriteFile(path, c.content));
        EXPECT_FALSE(rollstatefile::Read(path, r)) << c.why;
    }
    EXPECT_FALSE(rollstatefile::Read(zvtest::TestHome() + "missing.dat", r));
}

} // namespace
