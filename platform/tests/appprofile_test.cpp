/*
 * Checks how AppProfile stores entries, by writing through it and reading back both through it and
 * directly from the registry. The cases cover the key layout, defaults for missing or differently
 * typed entries, and deletion.
 */
#include "appprofile.h"

#include "registry.h"

#include <gtest/gtest.h>

namespace reg = platform::registry;

TEST(AppProfile, EntriesLiveInTheApplicationsSectionKeys)
{
    platform::AppProfile profile("Zentova", "Quelvar");
    const char* placement = "44 0 1 65535 65535 65535 65535 10 20 810 620 0";
    ASSERT_TRUE(profile.WriteProfileString("Settings", "WindowPos", placement));
    ASSERT_TRUE(profile.WriteProfileInt("Configuration", "Toolbar", -1));
    EXPECT_EQ(reg::GetString(reg::Hive::CurrentUser, "Software\\Zentova\\Quelvar\\Settings", "WindowPos"), placement);
    // Section and entry names are found whatever their case.
    EXPECT_EQ(profile.GetProfileString("settings", "windowpos"), placement);
    // The value comes back unsigned, so -1 needs the cast to compare equal.
    EXPECT_EQ(static_cast<int>(profile.GetProfileInt("Configuration", "Toolbar", 7)), -1);
}

TEST(AppProfile, MissingOrOtherTypedEntriesGiveTheDefault)
{
    platform::AppProfile profile("Zentova", "Quelvar");
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "SplitInfo", 5));
    ASSERT_TRUE(profile.WriteProfileString("Settings", "Text", "5"));
    // The number 5 is not turned into text, nor the text "5" into a number.
    EXPECT_EQ(profile.GetProfileString("Settings", "SplitInfo", "none"), "none");
    EXPECT_EQ(profile.GetProfileInt("Settings", "Text", 9), 9u);
    EXPECT_EQ(profile.GetProfileInt("Nowhere", "Nothing", 3), 3u);

    // Writing a null string removes the entry, so the next read gives its default.
    ASSERT_TRUE(profile.WriteProfileString("Settings", "Text", nullptr));
    EXPECT_EQ(profile.GetProfileString("Settings", "Text", "gone"), "gone");
    ASSERT_TRUE(profile.DeleteSection("Settings"));
    EXPECT_EQ(profile.GetProfileInt("Settings", "SplitInfo", 0), 0u);
}
