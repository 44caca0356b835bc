/*
 * Checks how the order settings are loaded from and saved to the registry store, including
 * defaults, values moved from older entries and the column lists. The tests write raw values
 * through GQXProfile or the registry functions, call Load, and look at both the fields and what
 * Load and Save left in the store. The last test reads saved settings back through the upload
 * engine, which shares only the store with the configuration.
 */
#include "gqxquelvarconfig.h"
#include "ordertesting.h"

#include "platform/files/folders.h"
#include "platform/system/registry.h"
#include "uplinker/tests/recordinghost.h"
#include "uplinker/uploadengine.h"

#include <gtest/gtest.h>

const platform::StringTable& uplinker_strings();

namespace {

using platform::registry::Hive;
constexpr char kKey[] = "Software\\Zentova\\Quelvar";

// A missing value gives nullopt, a stored empty one an empty string. Callers use value_or("?") so
// that the two cannot be confused.
std::optional<std::string> Binary(const char* name)
{
    auto bytes = platform::registry::GetBinary(Hive::CurrentUser, kKey, name);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool Has(const char* name) { return platform::registry::QueryValue(Hive::CurrentUser, kKey, name).has_value(); }

class QuelvarConfigTest : public ordertest::OrderTest {};

TEST_F(QuelvarConfigTest, DefaultsOfAnEmptyStore)
{
    GQXQuelvarConfig config;
    config.Load();
    EXPECT_EQ(config.defaultItemSize, 1);
    EXPECT_EQ(config.cameraDownloadBackup, 1);
    EXPECT_EQ(config.showPricingAtStartup, 1);
    EXPECT_STREQ(config.uploadTime.CStr(), "02:00");
    EXPECT_EQ(config.orderFolder.CStr(), platform::DataFolder() + "Order Folder/");
    EXPECT_STREQ(config.uploadConnection.CStr(), "");
    EXPECT_STREQ(config.GetDiskDetails().CStr(), "Name@Size@Created Date@Comment@");
    // The ids follow the order of the names in the text: Name 10, Size 3, Created Date 5, Comment
    // 9. The camera default has the first three only.
    EXPECT_EQ(config.DiskColumnIds(), (std::vector<int> {10, 3, 5, 9}));
    EXPECT_EQ(config.CameraColumnIds(), (std::vector<int> {10, 3, 5}));
    // The load wrote the upload values at once, for Uplinker to read.
    EXPECT_EQ(platform::registry::GetDword(Hive::CurrentUser, kKey, "Upload Dial Mode"), 0u);
    EXPECT_TRUE(config.IsModified());
}

TEST_F(QuelvarConfigTest, EmptyOrderFolderAndDefaultConnection)
{
    GQXProfile store("Software", "Zentova", "Quelvar", nullptr, nullptr);
    // An empty stored folder counts as missing and gets the default. The connection name was never
    // stored, so it comes from the system's default dial-up entry.
    store.SetString("Order Folder", "");
    platform::registry::SetString(Hive::CurrentUser, "RemoteAccess", "Default", "Office line");
    GQXQuelvarConfig config;
    config.Load();
    EXPECT_EQ(config.orderFolder.CStr(), platform::DataFolder() + "Order Folder/");
    EXPECT_STREQ(config.uploadConnection.CStr(), "Office line");
}

TEST_F(QuelvarConfigTest, LegacyCredentials)
{
    struct Case {
        const char* legacyUser;
        const char* legacyPassword;
        const char* twain;
        const char* print;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        // A legacy user name wins, even with an empty legacy password.
        {"old user", "old secret", "new user", "new secret", "old user", "old secret"},
        {"old user", "", "new user", "new secret", "old user", ""},
        // An empty legacy user name: both come from the binary values.
        {"", "old secret", "new user", "new secret", "new user", "new secret"},
    };
    for (const Case& c : cases) {
        // Clears what the round before left, since Load itself writes the binary values and would
        // otherwise influence the next case.
        platform::registry::DeleteKey(Hive::CurrentUser, kKey);
        GQXProfile store("Software", "Zentova", "Quelvar", nullptr, nullptr);
        store.SetString("Upload User Name", c.legacyUser);
        store.SetString("Upload Password", c.legacyPassword);
        store.SetBinaryString("TWAIN Settings", c.twain);
        store.SetBinaryString("Print Settings", c.print);
        GQXQuelvarConfig config;
        config.Load();
        EXPECT_STREQ(config.dialUserName.CStr(), c.user);
        // "TWAIN Settings" carries the user name and "Print Settings" the password. Load moves the
        // winning pair there at once and deletes the readable entries, without waiting for Save.
        EXPECT_EQ(Binary("TWAIN Settings").value_or("?"), c.user);
        EXPECT_EQ(Binary("Print Settings").value_or("?"), c.password);
        EXPECT_FALSE(Has("Upload User Name"));
        EXPECT_FALSE(Has("Upload Password"));
    }
}

TEST_F(QuelvarConfigTest, CardNumberMovesOutOfItsFormerPlace)
{
    GQXProfile store("Software", "Zentova", "Quelvar", nullptr, nullptr);
    store.SetString("Payment CC#", "scrambled-old");
    store.SetBinaryString("Camera Settings", "scrambled-new");
    GQXQuelvarConfig config;
    config.Load();
    // With both entries present the former one wins. After Save it has replaced the newer value
    // and its old entry is gone.
    EXPECT_STREQ(config.cardNumber.CStr(), "scrambled-old");
    config.Save();
    EXPECT_FALSE(Has("Payment CC#"));
    EXPECT_EQ(Binary("Camera Settings").value_or("?"), "scrambled-old");
}

TEST_F(QuelvarConfigTest, ColumnLists)
{
    GQXQuelvarConfig config;
    // Unknown and empty names are skipped and case is ignored, so Size and name remain as 3 and
    // 10.
    config.SetDiskDetails("Size@Nonsense@@name@");
    EXPECT_EQ(config.DiskColumnIds(), (std::vector<int> {3, 10}));
    // A camera list skips the disk-only names; a last name may lack its '@'.
    config.SetCameraDetails("Format@Protection@Image");
    EXPECT_EQ(config.CameraColumnIds(), (std::vector<int> {17, 18}));
    // Repeated names are kept, so thirty entries test the limits of 25 disk and 15 camera columns.
    // Only the ids are cut; the text stays as given.
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += "Size@";
    config.SetDiskDetails(thirty.c_str());
    config.SetCameraDetails(thirty.c_str());
    EXPECT_EQ(config.DiskColumnIds().size(), 25u);
    EXPECT_EQ(config.CameraColumnIds().size(), 15u);
    EXPECT_STREQ(config.GetDiskDetails().CStr(), thirty.c_str());
}

TEST_F(QuelvarConfigTest, SavedValuesReadBackByTheUploadEngine)
{
    {
        // The block ends this object's life before the next one loads, so the values can only
        // arrive by way of the store.
        GQXQuelvarConfig config;
        config.Load();
        config.orderFolder = folder.c_str();
        config.uploadDelay = 1;
        config.dialMode = 2;
        config.uploadConnection = "Office line";
        config.uploadTime = "23:30";
        config.billFirstName = "Ada";
        config.ordersProcessed = 4;
        config.Save();
    }
    GQXQuelvarConfig again;
    again.Load();
    EXPECT_STREQ(again.billFirstName.CStr(), "Ada");
    EXPECT_EQ(again.ordersProcessed, 4);
    EXPECT_STREQ(again.uploadTime.CStr(), "23:30");

    // Uplinker reads them with its own texts.
    platform::SetCurrentStringTable(&uplinker_strings());
    // Declared before the engine, which holds a pointer to it and so must be destroyed first.
    zvtest::RecordingHost host;
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_STREQ(engine.OrderFolder().CStr(), folder.c_str());
    EXPECT_TRUE(engine.UploadDelay());
    EXPECT_EQ(engine.DialMode(), 2);
    EXPECT_STREQ(engine.ConnectionName().CStr(), "Office line");
}

} // namespace
