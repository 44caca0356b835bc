#pragma once
// What the engine tests share: the string table, a fixed clock in UTC, a
// recording host, the settings and order folders under the test home.
#include "orderlogfile.h"
#include "recordinghost.h"
#include "uploadengine.h"

#include "framework/settings/gqxprofile.h"
#include "framework/settings/scramblekey.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

const platform::StringTable& uplinker_strings();

namespace zvtest {

class UploadEngineTestBase : public ::testing::Test {
public:
    // 2024-01-10 10:00:00 UTC.
    static constexpr std::time_t kNow = 1704880800;

protected:
    UploadEngineTestBase() : clock(kNow), settings("Software", "Zentova", "Quelvar", nullptr, nullptr)
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        platform::SetCurrentStringTable(&uplinker_strings());
        // A folder of its own for each test, also when one process runs them all.
        orders = TestHome() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ::mkdir(orders.c_str(), 0700);
        settings.SetString("Order Folder", orders.c_str());
        settings.SetDWORD("Upload Delay", 0);
        settings.SetDWORD("Upload Dial Mode", 0);
    }
    ~UploadEngineTestBase() override { platform::SetCurrentStringTable(nullptr); }

    void SetCredentials(const char* user, const char* password)
    {
        GQString key = SettingsScrambleKey();
        GQString u(user), p(password);
        u.ScrambleWithKey(key.CStr());
        p.ScrambleWithKey(key.CStr());
        settings.SetBinaryString("TWAIN Settings", u.CStr());
        settings.SetBinaryString("Print Settings", p.CStr());
    }

    // An order folder with an order.dat (and the given pictures); its path with '/'.
    std::string MakeOrder(const std::string& name, int pictures = 0)
    {
        std::string folder = orders + name + "/";
        ::mkdir(folder.c_str(), 0700);
        WriteFile(folder + "order.dat", "order of " + name);
        for (int n = 1; n <= pictures; ++n) {
            char pic[32];
            std::snprintf(pic, sizeof pic, "PIC%02d.NVQ", n);
            WriteFile(folder + pic, "picture " + std::to_string(n));
        }
        return folder;
    }

    static std::vector<OrderLogEntry> OrderLog(const std::string& folder, std::vector<std::string>* texts = nullptr)
    {
        CNVQLogFile log(folder + "order.log");
        std::vector<OrderLogEntry> entries;
        OrderLogEntry e;
        std::string text;
        for (bool ok = log.ReadFirst(e, text); ok; ok = log.ReadNext(e, text)) {
            entries.push_back(e);
            if (texts)
                texts->push_back(text);
        }
        log.Close();
        return entries;
    }

    static std::string Text(unsigned id)
    {
        const char* text = platform::LoadResourceString(id);
        return text ? text : "";
    }

    FakeClock clock;
    GQXProfile settings;
    RecordingHost host;
    std::string orders;
};

} // namespace zvtest
