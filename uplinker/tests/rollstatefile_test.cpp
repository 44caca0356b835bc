#include "rollstatefile.h"

#include "testhome.h"

#include <gtest/gtest.h>

#include <dirent.h>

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
