/*
 * Checks settings kept in the registry at three levels: single typed values through GQXProfile,
 * the group of user settings that GQXBasicConfig loads and saves, and a generated key stored as a
 * setting. Many checks go round the class under test and look at the registry directly, or through
 * a second process. The tests write under one product key, so those that expect defaults or
 * missing values need a store that starts empty.
 */
#include "gqxbasicconfig.h"
#include "gqxprofile.h"
#include "scramblekey.h"

#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/registry.h"
#include "platform/testing/runprogram.h"

#include <gtest/gtest.h>

#include <vector>

namespace reg = platform::registry;

const platform::StringTable& quelvar_strings();

namespace {
// Spells out the path that Settings() builds from its parts, for looking at the registry directly;
// the two have to be changed together.
const std::string kProductKey = "Software\\Zentova\\Quelvar";

// Without a version or a section, values lie directly under the product key.
GQXProfile Settings() { return GQXProfile("Software", "Zentova", "Quelvar", nullptr, nullptr); }

// Lives outside the tests because the hook is a plain function pointer and cannot carry a place to
// record into. It keeps its content between tests, so a test clears it first.
std::vector<uint16_t> qualities;
void RecordQuality(uint16_t q) { qualities.push_back(q); }

// Stands in for the user's settings class: extends Load and Save.
class FakeUserConfig : public GQXBasicConfig {
public:
    FakeUserConfig() : GQXBasicConfig("Software", "Zentova", "Quelvar", nullptr, nullptr) {}
    void Save() override
    {
        // The base class writes first, so the two values added here come last in the key. They are
        // written on every call, whether or not anything changed.
        GQXBasicConfig::Save();
        SetDWORD("Baud Rate", static_cast<uint32_t>(GetBaudRate()));
        SetDWORD("Com Port", static_cast<uint32_t>(GetComPort()));
    }
    void Load() override
    {
        GQXBasicConfig::Load();
        loaded = true;
    }
    bool loaded = false;
};

class Config : public ::testing::Test {
protected:
    void SetUp() override { platform::SetCurrentStringTable(&quelvar_strings()); }
    void TearDown() override
    {
        platform::SetCurrentStringTable(nullptr);
        // The hook is static and would otherwise stay set for the tests that follow.
        GQXBasicConfig::SetJPEGQualityHook(nullptr);
    }
};
} // namespace

TEST(GQXProfile, MissingOrOtherTypedValuesGiveTheDefault)
{
    GQXProfile p = Settings();
    ASSERT_TRUE(p.SetString("ThumbNail Size", "3"));
    ASSERT_TRUE(p.SetDWORD("Name Setting", 4));
    // Values are not converted between types: the string "3" is not read as the number 3, nor the
    // number 4 as text. A value of another type counts as missing.
    EXPECT_EQ(p.GetDWORD("ThumbNail Size", 1), 1u);
    EXPECT_EQ(p.GetDWORD("Missing", 7), 7u);
    EXPECT_STREQ(p.GetString("Name Setting", "def").CStr(), "def");
    EXPECT_STREQ(p.GetBinaryString("ThumbNail Size", "def").CStr(), "def");
    EXPECT_EQ(p.GetDWORD("Name Setting", 0), 4u);
}

TEST(GQXProfile, BinaryStringsAreBinaryValues)
{
    GQXProfile p = Settings();
    ASSERT_TRUE(p.SetBinaryString("Card", "N!xNN"));
    EXPECT_STREQ(p.GetBinaryString("Card", "").CStr(), "N!xNN");
    // A binary value is not a string value, even when its bytes are text, so GetString falls back
    // to its default.
    EXPECT_STREQ(p.GetString("Card", "default").CStr(), "default");
    auto stored = reg::GetBinary(reg::Hive::CurrentUser, kProductKey, "Card");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 5u) << "stored without the NUL";
}

TEST(GQXProfile, VersionAndSectionLevels)
{
    GQXProfile versioned("Software", "Zentova", "Quelvar", "1.0", "Prefs");
    ASSERT_TRUE(versioned.SetDWORD("x", 5));
    EXPECT_EQ(reg::GetDword(reg::Hive::CurrentUser, kProductKey + "\\1.0\\Prefs", "x"), 5u);
    // The last argument picks the hive: 1 writes for the whole machine, and leaving it out writes
    // for the current user.
    ASSERT_TRUE(versioned.SetDWORD("y", 6, 1));
    EXPECT_EQ(reg::GetDword(reg::Hive::LocalMachine, kProductKey + "\\1.0\\Prefs", "y"), 5u + 1);

    versioned.DeleteSectionBothHives();
    EXPECT_FALSE(reg::KeyExists(reg::Hive::CurrentUser, kProductKey + "\\1.0\\Prefs"));
    EXPECT_FALSE(reg::KeyExists(reg::Hive::LocalMachine, kProductKey + "\\1.0\\Prefs"));
    // Only the section's own key goes; the version key above it stays.
    EXPECT_TRUE(reg::KeyExists(reg::Hive::CurrentUser, kProductKey + "\\1.0"));

    GQXProfile plain = Settings();
    ASSERT_TRUE(plain.SetDWORD("z", 1));
    // Deleting here would hit the product key itself and all settings in it, so the call is
    // refused and "z" survives.
    EXPECT_FALSE(plain.DeleteSection(0)) << "no version: nothing to delete";
    EXPECT_EQ(plain.GetDWORD("z", 0), 1u);
    EXPECT_TRUE(plain.DeleteValue("z"));
    // The second call finds nothing to delete and says so.
    EXPECT_FALSE(plain.DeleteValue("z"));
}

TEST(GQXProfile, ValueWrittenByAnotherProcessIsRead)
{
    GQXProfile p = Settings();
    EXPECT_EQ(p.GetDWORD("Upload Delay", 9), 9u);
    auto r = zvtest::RunProgram(REGISTRY_PEER, {"set-dword", kProductKey, "Upload Delay", "0"});
    ASSERT_EQ(r.exitCode, 0);
    // The same object gave the default of 9 before, so it does not hold on to an earlier answer.
    // The stored 0 is a real value and must not be taken for a missing one.
    EXPECT_EQ(p.GetDWORD("Upload Delay", 9), 0u);
    ASSERT_TRUE(p.SetString("Order Folder", "/srv/orders"));
    r = zvtest::RunProgram(REGISTRY_PEER, {"get-string", kProductKey, "Order Folder"});
    EXPECT_EQ(r.output, "/srv/orders");
}

TEST_F(Config, LoadOnAnEmptyStoreGivesTheDefaults)
{
    FakeUserConfig config;
    config.Load();
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.GetThumbnailSize(), 1);
    EXPECT_EQ(config.GetThumbnailDisplay(), 0);
    EXPECT_EQ(config.GetThumbnailSort(), 2);
    EXPECT_EQ(config.GetNameSetting(), 0);
    EXPECT_EQ(config.GetJPEGCompression(), 1);
    EXPECT_EQ(config.GetInstalledCameraOcx(), 0);
    EXPECT_EQ(config.GetBaudRate(), 0);
    EXPECT_EQ(config.GetComPort(), 0);
    EXPECT_STREQ(config.GetLastCamera().CStr(), "Digital Camera");
    EXPECT_EQ(config.GetLastFolder().CStr(), platform::ProgramFolder() + "SAMPLES");
    std::string documents = platform::DocumentsFolder();
    // The platform's folder name ends in a slash and the setting's does not, so one is added to
    // compare them.
    EXPECT_EQ(std::string(config.GetDownloadFolder().CStr()) + "/", documents);
    // Filling in defaults is not a change, although Load does create the product key.
    EXPECT_FALSE(config.IsModified());
    EXPECT_TRUE(reg::KeyExists(reg::Hive::CurrentUser, kProductKey));
}

TEST_F(Config, LoadReadsStoredValues)
{
    GQXProfile p = Settings();
    p.SetDWORD("ThumbNail Size", 2);
    p.SetDWORD("ThumbNail Sort", 0);
    p.SetString("ThumbNail Display", "1"); // wrong type: default
    p.SetString("Last Camera", "Kestrin 200");
    p.SetString("Download Folder", "/media/card");
    // This text is not accepted as a folder: Load puts in the same samples folder as for an empty
    // store.
    p.SetString("Last Folder", "MY computer");
    FakeUserConfig config;
    config.Load();
    EXPECT_EQ(config.GetThumbnailSize(), 2);
    EXPECT_EQ(config.GetThumbnailSort(), 0);
    EXPECT_EQ(config.GetThumbnailDisplay(), 0);
    EXPECT_STREQ(config.GetLastCamera().CStr(), "Kestrin 200");
    EXPECT_STREQ(config.GetDownloadFolder().CStr(), "/media/card");
    EXPECT_EQ(config.GetLastFolder().CStr(), platform::ProgramFolder() + "SAMPLES");
}

TEST_F(Config, SaveWritesOnlyWhenChanged)
{
    GQXBasicConfig basic("Software", "Zentova", "Quelvar", nullptr, nullptr);
    basic.Load();
    basic.Save();
    EXPECT_TRUE(reg::ValueNames(reg::Hive::CurrentUser, kProductKey).empty()) << "nothing changed";

    FakeUserConfig config;
    config.Load();

    config.SetLastFolder(GQString("/home/ann/Pictures"));
    config.SetBaudRate(57600);
    EXPECT_TRUE(config.IsModified());
    config.Save();
    EXPECT_FALSE(config.IsModified());
    // Two settings were changed, but a save writes its whole set of values. The last two names
    // come from FakeUserConfig::Save.
    EXPECT_EQ(reg::ValueNames(reg::Hive::CurrentUser, kProductKey),
              (std::vector<std::string>{"Last Folder", "ThumbNail Size", "ThumbNail Sort", "Last Camera",
                                        "Installed Camera OCX", "Baud Rate", "Com Port"}));

    FakeUserConfig again;
    again.Load();
    EXPECT_STREQ(again.GetLastFolder().CStr(), "/home/ann/Pictures");
    // FakeUserConfig::Load reads no values itself, so it is the base class that brings the baud
    // rate back.
    EXPECT_EQ(again.GetBaudRate(), 57600);
}

TEST_F(Config, JPEGCompressionSetsTheDefaultQuality)
{
    qualities.clear();
    GQXBasicConfig::SetJPEGQualityHook(&RecordQuality);
    FakeUserConfig config;
    for (int choice : {0, 1, 2, 7})
        config.SetJPEGCompression(choice);
    // Choices 0, 1 and 2 give 95, 85 and 75; the unknown choice 7 gets 85, the same as the default
    // choice 1.
    EXPECT_EQ(qualities, (std::vector<uint16_t>{95, 85, 75, 85}));

    // Settings load before the image files register: the hook catches up.
    GQXBasicConfig::SetJPEGQualityHook(nullptr);
    Settings().SetDWORD("JPEG Compression", 0);
    config.Load();
    // Cleared after Load, so the 95 found below can only come from setting the hook, which reports
    // the current quality at once.
    qualities.clear();
    GQXBasicConfig::SetJPEGQualityHook(&RecordQuality);
    EXPECT_EQ(qualities, std::vector<uint16_t>{95});
}

TEST(ScrambleKey, IsASettingWrittenOnFirstUse)
{
    EXPECT_FALSE(reg::GetBinary(reg::Hive::CurrentUser, kProductKey, "Scramble Key"));
    GQString key = SettingsScrambleKey();
    // The key is made by the first call, so its length is checked, along with the stored copy
    // being the same.
    EXPECT_EQ(key.GetLength(), 15);
    EXPECT_STREQ(Settings().GetBinaryString("Scramble Key", "").CStr(), key.CStr());

    Settings().SetBinaryString("Scramble Key", "another key");
    // The stored value is read again on each of these calls, so a changed setting takes effect
    // without a restart.
    EXPECT_STREQ(SettingsScrambleKey().CStr(), "another key");
}
