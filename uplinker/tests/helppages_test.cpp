// The help-page update: the manifest's reading, and the update against the
// local service peer.
#include "uploadenginetestbase.h"

#include "updatemanifest.h"

#include "framework/progress/gqxbasicuicontext.h"
#include "framework/testing/recordingprogressdialog.h"
#include "platform/files/folders.h"
#include "resources/uplinkerstrings.h"
#include "tools/servicepeer/servicepeer.h"

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <sstream>

using namespace uplinkerstrings;

namespace {

using updatemanifest::Entry;

// 2024-01-02 03:04:05 UTC and 2024-03-04 05:06:07 UTC.
constexpr std::time_t kFirst = 1704164645;
constexpr std::time_t kSecond = 1709528767;

// Puts all entries into one string, such as "a.htm@1704164645#120;", so that a single comparison
// covers their number, order and fields.
std::string Describe(const std::vector<Entry>& entries)
{
    std::ostringstream out;
    for (const Entry& e : entries)
        out << e.name << "@" << e.version << "#" << e.size << ";";
    return out.str();
}

TEST(UpdateManifest, LineBreaksOfEveryKindParseTheSame)
{
    std::string expected = "a.htm@" + std::to_string(kFirst) + "#120;b.gif@" + std::to_string(kSecond) + "#7;";
    const char* a = "a.htm\t20240102\t03:04:05\t120";
    const char* b = "b.gif\t20240304\t05:06:07\t7";
    // The same two lines with LF, with CRLF, with mixed blank lines and no final break, and with
    // breaks before, between and after them.
    for (const std::string& text : {
             std::string(a) + "\n" + b + "\n",
             std::string(a) + "\r\n" + b + "\r\n",
             std::string(a) + "\r\n\r\n\n" + b,
             std::string("\r\n\n") + a + "\n\n" + b + "\n\n",
         })
        EXPECT_EQ(Describe(updatemanifest::Parse(text)), expected) << text;
    EXPECT_TRUE(updatemanifest::Parse("").empty());
    EXPECT_TRUE(updatemanifest::Parse("\r\n\r\n").empty());
}

TEST(UpdateManifest, ShortFieldsCountZeroAndNamelessEntriesAreSkipped)
{
    // 1704067200 is 2024-01-01 00:00:00 UTC. The first line has no day, so it falls on 2023-12-31,
    // and with "03" as its time that gives 1703991600. In the second, "0a" reads as day 0 and "0x"
    // as minute 0, which leaves 03:00:05, or 1703991605.
    struct Case {
        const char* line;
        std::string expected;
    } cases[] = {
        // Missing digits past a short field count 0 (a day of 0 is the last of the month before).
        {"x\t202401\t03\t5", "x@" + std::to_string(1704067200 - 86400 + 3 * 3600) + "#5;"},
        // Leading digits only, as atoi reads them.
        {"x\t2024010a\t03:0x:05\t5", "x@" + std::to_string(1704067200 - 86400 + 3 * 3600 + 5) + "#5;"},
        // No size: 0.
        {"x\t20240102\t03:04:05", "x@" + std::to_string(kFirst) + "#0;"},
        {"\t20240102\t03:04:05\t5", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(updatemanifest::Parse(c.line)), c.expected) << c.line;
}

TEST(UpdateManifest, OnlyPlainNames)
{
    // Dots are refused only when they make up the whole name "." or ".."; as part of a longer name
    // they are fine.
    for (const char* name : {"a.htm", "..htm", "x..y", ".hidden"})
        EXPECT_TRUE(updatemanifest::IsPlainName(name)) << name;
    for (const char* name : {"", ".", "..", "../a", "a/b", "a\\b", "c:a"})
        EXPECT_FALSE(updatemanifest::IsPlainName(name)) << name;
}

// Runs a real engine against a local service. Pages offered by the service lie in served, the
// user's copies in help. A test fills them with Serve and Have, runs DownloadUpdates, then
// compares the files, their times and the requests the service logged.
class HelpPages : public zvtest::UploadEngineTestBase {
protected:
    HelpPages()
    {
        // The engine member already exists when this body runs, but SetUp calls Init only later,
        // so the address and authority are in the settings by then.
        settings.SetString("Service Address", peer.BaseAddress().c_str());
        settings.SetString("Service Authority", peer.AuthorityFile().c_str());
        served = peer.StateFolder() + "/help/";
        ::mkdir(served.c_str(), 0700);
        help = platform::DataFolder() + "HTM Files/";
        progress = &zvtest::RecordingProgressDialog::Install();
    }
    ~HelpPages() override { zvtest::RecordingProgressDialog::Uninstall(); }

    void SetUp() override
    {
        // These checks stand here and not in the constructor because a failed ASSERT in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(peer.Ready());
        ASSERT_TRUE(engine.Init());
    }

    // A page the service offers, listed in its manifest with a version time.
    void Serve(const std::string& name, const std::string& body, const char* date, const char* time)
    {
        zvtest::WriteFile(served + name, body);
        // The manifest text grows with each call and is written out whole each time. The size is
        // taken from the body, so it matches what is served. Serving a name twice lists it twice
        // unless manifest is cleared in between.
        manifest += name + "\t" + date + "\t" + time + "\t" + std::to_string(body.size()) + "\r\n";
        zvtest::WriteFile(served + "manifest.txt", manifest);
    }
    // A page already in "HTM Files" with a version stamp.
    void Have(const std::string& name, const std::string& body, std::time_t version)
    {
        ::mkdir(help.c_str(), 0700);
        zvtest::WriteFile(help + name, body);
        // The time is set after the write, which would otherwise stamp the file with the present
        // moment.
        struct utimbuf times{version, version};
        ::utime((help + name).c_str(), &times);
    }
    // The help pages the peer was asked for, in order ("manifest.txt" first).
    std::vector<std::string> Fetched() const
    {
        std::vector<std::string> names;
        std::istringstream log(peer.RequestLog());
        // A logged "GET /ZTUploader/ver21/index.htm" yields "index.htm"; other requests are passed
        // over. The log is read from its start on each call, so the names of earlier updates in
        // the same test are included.
        const std::string prefix = "GET /ZTUploader/ver21/";
        for (std::string line; std::getline(log, line);)
            if (line.rfind(prefix, 0) == 0)
                names.push_back(line.substr(prefix.size()));
        return names;
    }
    static std::time_t Stamp(const std::string& path)
    {
        // The zeroed struct makes a missing file give time 0, which equals neither version time
        // used here.
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mtime;
    }
    // No staging folder is left in the data folder.
    void ExpectNoStaging()
    {
        for (const std::string& name : zvtest::FilesIn(platform::DataFolder()))
            EXPECT_NE(name.rfind("NVQ", 0), 0u) << name;
    }

    // The peer is declared before the engine, so it is there first and is destroyed after it.
    zvtest::ServicePeer peer;
    GQXBasicUIContext context;
    zvtest::RecordingProgressDialog::Record* progress;
    CUploadEngine engine{&host};
    std::string served, help, manifest;
};

TEST_F(HelpPages, FetchesNewerPagesAndStampsThem)
{
    Serve("index.htm", "<html>index</html>", "20240102", "03:04:05");
    Serve("prices.htm", std::string(20000, 'p'), "20240304", "05:06:07");
    Serve("logo.gif", "GIF89a", "20240102", "03:04:05");
    Have("prices.htm", "old prices", kSecond - 1); // older: fetched
    Have("LOGO.GIF", "same logo", kFirst);         // the same version, found ignoring case: not fetched
    EXPECT_TRUE(engine.DownloadUpdates());
    // Pages are asked for in the manifest's order, and logo.gif is missing because its stamp
    // equals the listed version.
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"manifest.txt", "index.htm", "prices.htm"}));
    // The user's copy keeps its own spelling, LOGO.GIF, and the manifest is stored with a capital
    // M although it is served as "manifest.txt".
    EXPECT_EQ(zvtest::FilesIn(help), (std::vector<std::string>{"LOGO.GIF", "Manifest.txt", "index.htm", "prices.htm"}));
    EXPECT_EQ(zvtest::ReadFile(help + "index.htm"), "<html>index</html>");
    EXPECT_EQ(zvtest::ReadFile(help + "prices.htm"), std::string(20000, 'p'));
    EXPECT_EQ(zvtest::ReadFile(help + "Manifest.txt"), manifest);
    // The file time carries the page's version. It is what lets the second update below find both
    // pages up to date.
    EXPECT_EQ(Stamp(help + "index.htm"), kFirst);
    EXPECT_EQ(Stamp(help + "prices.htm"), kSecond);
    EXPECT_TRUE(host.Has(Text(kDownloadingUpdatesText)));
    EXPECT_FALSE(engine.LastSessionFailed());
    ExpectNoStaging();

    // Once up to date, the next update fetches the manifest alone.
    EXPECT_TRUE(engine.DownloadUpdates());
    // Three requests from the first update and one from the second.
    EXPECT_EQ(Fetched().size(), 4u);
    EXPECT_EQ(Fetched().back(), "manifest.txt");
}

TEST_F(HelpPages, OnlyPlainNamesAreFetched)
{
    Serve("good.htm", "good", "20240102", "03:04:05");
    // These entries are added by hand because Serve would also write a file for each. Checking
    // Fetched as well as the folder shows that such names are not even requested.
    manifest += "../evil.htm\t20240102\t03:04:05\t4\r\nsub/x.htm\t20240102\t03:04:05\t1\r\n"
                "c:x.htm\t20240102\t03:04:05\t1\r\na\\b.htm\t20240102\t03:04:05\t1\r\n"
                ".\t20240102\t03:04:05\t1\r\n..\t20240102\t03:04:05\t1\r\n";
    zvtest::WriteFile(served + "manifest.txt", manifest);
    EXPECT_TRUE(engine.DownloadUpdates());
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"manifest.txt", "good.htm"}));
    EXPECT_EQ(zvtest::FilesIn(help), (std::vector<std::string>{"Manifest.txt", "good.htm"}));
}

TEST_F(HelpPages, AManifestWithoutEntriesCopiesNothing)
{
    zvtest::WriteFile(served + "manifest.txt", "\r\n\r\n");
    EXPECT_TRUE(engine.DownloadUpdates());
    // Not even the manifest is stored, yet the update counts as successful.
    EXPECT_TRUE(zvtest::FilesIn(help).empty());
    ExpectNoStaging();
}

TEST_F(HelpPages, FailuresAndCancelCopyNothing)
{
    std::string address = "https://127.0.0.1:" + std::to_string(peer.HttpsPort()) + "/ZTUploader/ver21/";
    struct Case {
        const char* what;
        std::string switches;
        bool cancel;
        bool missingPage;
        std::string error;
        int level;
    } cases[] = {
        {"a listed page is missing", "{}", false, true, "Can't download file " + address + "prices.htm", 2},
        {"a page breaks off", R"({"faults": [{"on": "help:index.htm", "kind": "truncated"}]})", false, false,
         "Can't download file " + address + "index.htm", 2},
        {"the user cancels", "{}", true, false, Text(kUpdateAborted), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Serve appends, so without this the pages of the case before would be listed again.
        manifest.clear();
        Serve("index.htm", std::string(30000, 'i'), "20240102", "03:04:05");
        Serve("prices.htm", std::string(50000, 'q'), "20240102", "03:04:05");
        // The page is removed after it was listed, so the manifest still promises it. index.htm
        // comes before it and can be fetched, yet the help folder must stay empty: nothing is
        // copied unless the whole set arrived.
        if (c.missingPage)
            ::unlink((served + "prices.htm").c_str());
        ASSERT_TRUE(peer.SetSwitches(c.switches));
        zvtest::RecordingProgressDialog::SetCancelled(c.cancel);
        // The last entry checked below must come from this case, not from an earlier one.
        host.entries.clear();
        EXPECT_FALSE(engine.DownloadUpdates());
        EXPECT_TRUE(zvtest::FilesIn(help).empty());
        ExpectNoStaging();
        EXPECT_TRUE(engine.LastSessionFailed());
        EXPECT_EQ(engine.LastErrorText().CStr(), c.error);
        ASSERT_FALSE(host.entries.empty());
        EXPECT_EQ(host.entries.back().level, c.level);
        // Clears the failure so that the error and the failed flag seen in the next case are its
        // own.
        engine.ClearLastError(true);
    }
    zvtest::RecordingProgressDialog::SetCancelled(false);
    // The next update starts over and brings everything in.
    ASSERT_TRUE(peer.SetSwitches("{}"));
    zvtest::WriteFile(served + "prices.htm", std::string(50000, 'q'));
    EXPECT_TRUE(engine.DownloadUpdates());
    EXPECT_EQ(zvtest::FilesIn(help), (std::vector<std::string>{"Manifest.txt", "index.htm", "prices.htm"}));
}

TEST_F(HelpPages, PlainHttpIsRefused)
{
    Serve("index.htm", "index", "20240102", "03:04:05");
    // The port is the one the peer really listens on, so only the scheme can be the reason for the
    // refusal, and the empty request list shows that nothing was sent. LoadSettings is needed
    // because Init already ran with the https address.
    settings.SetString("Service Address", ("http://127.0.0.1:" + std::to_string(peer.HttpsPort()) + "/uploader").c_str());
    engine.LoadSettings();
    EXPECT_FALSE(engine.DownloadUpdates());
    EXPECT_EQ(engine.LastErrorText().CStr(), Text(kNotHttps));
    EXPECT_TRUE(Fetched().empty());
    EXPECT_TRUE(zvtest::FilesIn(help).empty());
}

} // namespace
