#include "rollstatefile.h"

#include "testhome.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
    ASSERT_TRUE(rollstatefile::Write(path, s));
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
    for (const Step& step : steps) {
        ino_t was = inode();
        s.headerSent = step.headerSent;
        s.numUploaded = step.numUploaded;
        ASSERT_TRUE(rollstatefile::Write(path, s)) << step.numUploaded;
        EXPECT_EQ(zvtest::ReadFile(target), rollstatefile::Format(s)) << step.numUploaded;
        EXPECT_EQ(inode() == was, step.inPlace) << step.numUploaded;
    }
    struct stat link {};
    ASSERT_EQ(::lstat(path.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));

    // A file that no one may write stays as it is, also for the superuser.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    std::string kept = zvtest::ReadFile(target);
    s.numUploaded = 12;
    EXPECT_FALSE(rollstatefile::Write(path, s));
    EXPECT_EQ(zvtest::ReadFile(target), kept);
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
