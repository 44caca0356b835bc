/*
 * Tests the settings store through its public calls: typed values, key names, deletion, the store
 * file on disk, and use by two processes. Values are written and read back under one key, and the
 * raw form is checked with QueryValue. For the tests with a second process, Peer runs a helper
 * program on the same store and hands back what it printed.
 */
#include "registry.h"

#include "folders.h"

#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace reg = platform::registry;
using reg::Hive;

namespace {
const std::string kKey = "Software\\Zentova\\Quelvar";

// Runs the helper to its end and returns its output. A non-zero exit marks the test as failed, but
// the output is still returned.
std::string Peer(const std::vector<std::string>& args)
{
    zvtest::ProgramResult r = zvtest::RunProgram(REGISTRY_PEER, args);
    EXPECT_EQ(r.exitCode, 0);
    return r.output;
}
} // namespace

TEST(Registry, TypedValuesRoundTripAndOtherTypesReadAsMissing)
{
    // The value has its top bit set, so a signed or narrower conversion on the way would show.
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, kKey, "ThumbNail Size", 0xFFFFFFFEu));
    // The path has 16 characters; with its closing NUL the stored data is the 17 bytes checked
    // below.
    ASSERT_TRUE(reg::SetString(Hive::CurrentUser, kKey, "Last Folder", "/home/ann/Bilder"));
    // NULs at both ends show that the given size counts and not a terminator.
    const unsigned char bytes[] = {0, 'N', 0xFF, 0};
    ASSERT_TRUE(reg::SetBinary(Hive::CurrentUser, kKey, "Secret", bytes, sizeof bytes));

    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, kKey, "ThumbNail Size"), 0xFFFFFFFEu);
    EXPECT_EQ(reg::GetString(Hive::CurrentUser, kKey, "Last Folder"), "/home/ann/Bilder");
    EXPECT_EQ(reg::GetBinary(Hive::CurrentUser, kKey, "Secret"), std::vector<uint8_t>(bytes, bytes + 4));
    // Strings keep their NUL, numbers are four little-endian bytes.
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey, "Last Folder")->data.size(), 17u);
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey, "ThumbNail Size")->data,
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));

    EXPECT_FALSE(reg::GetDword(Hive::CurrentUser, kKey, "Last Folder"));
    EXPECT_FALSE(reg::GetString(Hive::CurrentUser, kKey, "Secret"));
    EXPECT_FALSE(reg::GetBinary(Hive::CurrentUser, kKey, "ThumbNail Size"));
    EXPECT_FALSE(reg::GetDword(Hive::CurrentUser, kKey, "Missing"));
    EXPECT_FALSE(reg::GetDword(Hive::LocalMachine, kKey, "ThumbNail Size")) << "hives are apart";
}

TEST(Registry, NamesIgnoreCaseAndKeepTheirSpelling)
{
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, "Software\\Zentova\\Quelvar", "Com Port", 2));
    // Besides the case, the doubled and the trailing backslash are ignored, so this names the same
    // key.
    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, "SOFTWARE\\zentova\\\\quelvar\\", "com port"), 2u);
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, "software\\ZENTOVA\\quelvar", "COM PORT", 3));
    // Writing under another spelling changed the one existing value; the spelling of the first
    // write is kept.
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kKey), std::vector<std::string>{"Com Port"});
    EXPECT_EQ(reg::SubKeys(Hive::CurrentUser, "Software"), std::vector<std::string>{"Zentova"});
}

TEST(Registry, EnumeratesInCreationOrderAndDeletesWholeTrees)
{
    // Only the "deeper" keys are asked for; their parents are made on the way, in the order b, a,
    // c.
    for (const char* name : {"b", "a", "c"})
        ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, kKey + "\\" + name + "\\deeper"));
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, kKey + "\\a\\deeper", "x", 1));
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, kKey + "\\ab", "y", 1));
    EXPECT_EQ(reg::SubKeys(Hive::CurrentUser, kKey), (std::vector<std::string>{"b", "a", "c", "ab"}));

    // Deletes by the other case and takes the subkey and its value along.
    EXPECT_TRUE(reg::DeleteKey(Hive::CurrentUser, kKey + "\\A"));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, kKey + "\\a\\deeper"));
    EXPECT_FALSE(reg::GetDword(Hive::CurrentUser, kKey + "\\a\\deeper", "x"));
    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, kKey + "\\ab", "y"), 1u) << "a sibling with the same prefix stays";
    EXPECT_FALSE(reg::DeleteKey(Hive::CurrentUser, kKey + "\\a")) << "already gone";

    EXPECT_TRUE(reg::DeleteValue(Hive::CurrentUser, kKey + "\\ab", "y"));
    EXPECT_FALSE(reg::DeleteValue(Hive::CurrentUser, kKey + "\\ab", "y"));
}

TEST(Registry, StoreFileIsForTheUserAlone)
{
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, kKey, "x", 1));
    // The two suffixes are the side files of SQLite's write-ahead log, which can hold the same
    // settings as the store. All three must exist right after a write.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((reg::StorePath() + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
}

TEST(Registry, DamagedStoreIsKeptAsideAndANewOneStarted)
{
    // No registry call has run yet in this test, so the folder for the junk file must be made
    // here.
    ASSERT_TRUE(platform::MakeFolders(platform::ConfigFolder()));
    std::string junk(8192, 'x');
    ASSERT_TRUE(zvtest::WriteFile(reg::StorePath(), junk));
    // The first access meets the damaged file and must still succeed, on a new store.
    ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, kKey, "ThumbNail Size", 2));
    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, kKey, "ThumbNail Size"), 2u);
    EXPECT_EQ(zvtest::ReadFile(reg::StorePath() + ".damaged"), junk);
}

TEST(Registry, AnotherProcessReadsWhatThisOneWrote)
{
    ASSERT_TRUE(reg::SetString(Hive::CurrentUser, kKey, "Upload Time", "02:30"));
    // Asks in another case, so the name rule is shown to hold across processes too.
    EXPECT_EQ(Peer({"get-string", kKey, "upload time"}), "02:30");
    Peer({"set-dword", kKey, "Baud Rate", "57600"});
    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, kKey, "Baud Rate"), 57600u);
}

TEST(Registry, TwoProcessesWriteAndReadAtOnce)
{
    constexpr int kWrites = 200;
    std::thread other([] { Peer({"write-series", kKey, "Theirs", std::to_string(kWrites)}); });
    uint32_t lastSeen = 0;
    for (uint32_t i = 1; i <= kWrites; ++i) {
        ASSERT_TRUE(reg::SetDword(Hive::CurrentUser, kKey, "Mine", i));
        // The other process may not have written yet, in which case the missing value counts as 0.
        // The two are not in step, so a number may repeat or jump.
        uint32_t seen = reg::GetDword(Hive::CurrentUser, kKey, "Theirs").value_or(0);
        EXPECT_GE(seen, lastSeen) << "values only move forward";
        lastSeen = seen;
    }
    other.join();
    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, kKey, "Mine"), uint32_t(kWrites));
    // Both series end at 200, so neither writer lost its last value to the other.
    EXPECT_EQ(reg::GetDword(Hive::CurrentUser, kKey, "Theirs"), uint32_t(kWrites));
}
