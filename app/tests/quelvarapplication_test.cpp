#include "folders.h"
#include "memorystatus.h"
#include "quelvarapplication.h"
#include "resourcestrings.h"
#include "tilememorystartup.h"
#include "tmmglue.h"

#include <gtest/gtest.h>

#include <filesystem>

const platform::StringTable& quelvar_strings();

// On the machine it runs on: the budget from its memory, the spill file in the cache folder.
TEST(QuelvarApplication, StartsTileMemoryForThisMachineAndLeavesNoSpillFile)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    int argc = 1;
    char name[] = "quelvar";
    char* argv[] = {name, nullptr};
    QuelvarApplication app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(TmmGetStats().started);
    EXPECT_EQ(TmmGetStats().residentLimit, TileMemoryBudgetKB(platform::UsableMemoryBytes()) / 48);
    EXPECT_EQ(TmmSpillFilePath(), platform::CacheFolder() + "TMMSPILL.TMP");
    EXPECT_TRUE(std::filesystem::exists(TmmSpillFilePath()));

    for (uint32_t id = 1; id <= 5; ++id)
        app.AddRecentFilter(id, id, nullptr);
    EXPECT_EQ(app.GetRecentFilterCount(), QuelvarApplication::kRecentFilterCount);
    app.ExitInstance();
    EXPECT_FALSE(TmmGetStats().started);
    EXPECT_FALSE(std::filesystem::exists(TmmSpillFilePath()));
}
