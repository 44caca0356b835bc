/*
 * Tests CUploadEngine from scheduling and order selection through to connecting and hanging up.
 * The fixture supplies a fixed UTC clock, a host that records log entries, and an order folder of
 * its own for each test. A test first writes settings and order folders and sets up a fake link or
 * dialler where it needs one, then creates an engine and calls Init, so the settings must be in
 * place before that call. Results are read back from the engine, the host's entries, the dialler's
 * counters and the log in each order folder. Waits are measured on the fake clock.
 */
#include "uploadenginetestbase.h"
#include "uploadtime.h"

#include "resources/uplinkerstrings.h"

#include "platform/testing/fakedialler.h"
#include "platform/testing/fakelink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace uplinkerstrings;

namespace {

using zvtest::UploadEngineTestBase;
constexpr std::time_t kNow = UploadEngineTestBase::kNow;
// 1704880800 - 36000 = 1704844800, a whole multiple of 86400, so the expected times below can be
// written as midnight plus hours, minutes and days.
constexpr std::time_t kToday = kNow - 10 * 3600; // 2024-01-10 00:00 UTC

class UploadEngine : public UploadEngineTestBase {
protected:
    // Dial the entry "Home" as "ann" when no connection is up.
    void SetDialling()
    {
        settings.SetDWORD("Upload Dial Mode", 1);
        settings.SetString("Upload Connection", "Home");
        // Init warns when dialling is set without a user name and password, so both are stored
        // here, scrambled as the engine expects them.
        SetCredentials("ann", "pw");
    }
};

TEST_F(UploadEngine, UploadTimeForms)
{
    // A time equal to now still counts as today; only an earlier one moves to tomorrow. "25:00" is
    // 25 hours after today's midnight, that is 01:00 tomorrow, which already lies ahead and gets
    // no further day. "12:5x" reads as 12:05.
    struct Case {
        const char* text;
        std::time_t next;
    } cases[] = {
        {"02:00", kToday + 86400 + 2 * 3600}, // past: tomorrow
        {"23:30", kToday + 23 * 3600 + 1800}, // still ahead: today
        {"10:00", kNow},                      // this very second: today
        {"2:00", kToday + 86400 + 2 * 3600},  // four characters: 02:00
        {"02-00", kToday + 86400 + 2 * 3600}, // other separator: 02:00
        {"", kToday + 86400 + 2 * 3600},
        {"25:00", kToday + 86400 + 3600},      // the calendar's normalisation
        {"ab:cd", kToday + 86400},             // no digits: 00:00
        {"12:5x", kToday + 12 * 3600 + 5 * 60}, // leading digits only
    };
    // Each text is checked twice: straight through uploadtime::Next, then through the "Upload
    // Time" setting and a new engine, so that both ways must agree.
    for (const Case& c : cases) {
        EXPECT_EQ(uploadtime::Next(c.text, kNow), c.next) << c.text;
        settings.SetString("Upload Time", c.text);
        settings.SetDWORD("Upload Delay", 1);
        CUploadEngine engine(&host);
        ASSERT_TRUE(engine.Init());
        EXPECT_EQ(engine.NextUploadTime(), c.next) << c.text;
    }
    // A missing value counts as 02:00.
    settings.DeleteValue("Upload Time");
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(engine.NextUploadTime(), kToday + 86400 + 2 * 3600);
}

// With a delay of 1 the answer from IsUploadTime is not a plain query: the call that finds the
// time reached also moves the schedule on by a day, so a second call at the same moment returns
// false.
TEST_F(UploadEngine, DailyScheduleMovesOnByADay)
{
    settings.SetDWORD("Upload Delay", 1);
    settings.SetString("Upload Time", "09:00"); // already past: tomorrow
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(engine.NextUploadTime(), kToday + 86400 + 9 * 3600);
    EXPECT_FALSE(engine.IsUploadTime());
    // One second past the due time. The next slot is then 09:00 on 12 January, a full day after
    // the slot just used and not after the moment of the call.
    clock.SetNow(kToday + 86400 + 9 * 3600 + 1);
    EXPECT_TRUE(engine.IsUploadTime());
    EXPECT_EQ(engine.NextUploadTime(), kToday + 2 * 86400 + 9 * 3600);
    EXPECT_FALSE(engine.IsUploadTime());
}

TEST_F(UploadEngine, DelayZeroIsDueAtOnceUntilAFailureAddsAnHour)
{
    zvtest::FakeLink link(false);
    MakeOrder("ORDER.20240110.0001", 1);
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_TRUE(engine.IsUploadTime());
    EXPECT_TRUE(engine.IsUploadTime());

    EXPECT_EQ(engine.RunSession(nullptr), CUploadEngine::kFailed);
    // The time is read after the session because the waits between its tries move the fake clock;
    // the hour until the retry counts from the end of the session, not from its start.
    std::time_t after = clock.Now();
    EXPECT_TRUE(engine.RetryPending());
    EXPECT_EQ(engine.NextUploadTime(), after + 3600);
    EXPECT_FALSE(engine.IsUploadTime());
    clock.SetNow(after + 3601);
    EXPECT_TRUE(engine.IsUploadTime());
    // Asking once the retry is due clears the pending flag but leaves the next time where it was.
    // As that time is now past, further calls keep returning true.
    EXPECT_FALSE(engine.RetryPending());
    EXPECT_EQ(engine.NextUploadTime(), after + 3600); // a retry does not move the schedule
    EXPECT_TRUE(engine.IsUploadTime());
}

TEST_F(UploadEngine, CountsReadyFoldersOnly)
{
    MakeOrder("ORDER.20240110.0001");
    std::string aborted = MakeOrder("ORDER.20240110.0002");
    zvtest::WriteFile(aborted + "Order.Aborted", "");
    std::string locked = MakeOrder("ORDER.20240110.0003");
    ::mkdir((orders + "ORDER.20240110.0004").c_str(), 0700); // no order.dat
    zvtest::WriteFile(orders + "ORDER.20240110.0005", "a file, not a folder");
    MakeOrder("order.20240110.0006");                       // names ignore case
    MakeOrder("ORDER.2024011.0007");                        // not the pattern
    std::string upper = MakeOrder("ORDER.20240110.0008");
    ::rename((upper + "order.dat").c_str(), (upper + "ORDER.DAT").c_str());

    // Quelvar still writing: the file is held without sharing.
    int fd = ::open((locked + "order.dat").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // An flock belongs to the open file description, so it also holds against a second open of the
    // file in this same process. Closing the descriptor releases it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    // The four are 0001, the aborted 0002, 0006 and 0008. Folder 0003 is locked, 0004 has no
    // order.dat, 0005 is a file, and 0007 has only seven digits in its date.
    EXPECT_EQ(engine.CountOrders(), 4);
    EXPECT_EQ(engine.AbortedCount(), 1);

    GQList list;
    engine.CollectPendingOrders(list);
    ASSERT_EQ(list.Count(), 3); // the aborted one waits for a manual send
    EXPECT_STREQ(static_cast<GQString*>(list.GetAt(0))->CStr(), (orders + "ORDER.20240110.0001/").c_str());
    // The collected paths are released before the same list is filled again; the next collection
    // must hold 4 entries, not 3 + 4.
    CUploadEngine::DeleteAllItems(list);

    engine.SetManualSend(true);
    engine.CollectPendingOrders(list);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_FALSE(CUploadEngine::IsOrderAborted(aborted.c_str())); // a manual send takes the marker away
    CUploadEngine::DeleteAllItems(list);

    ::close(fd);
    // With the lock gone, 0003 joins the four counted before.
    EXPECT_EQ(engine.CountOrders(), 5);

    // Without an order folder setting nothing is found.
    settings.DeleteValue("Order Folder");
    engine.LoadSettings();
    EXPECT_EQ(engine.CountOrders(), 0);
}

TEST_F(UploadEngine, SendsOnlySelectedOrderFoldersOfItsOwn)
{
    std::string a = MakeOrder("ORDER.20240110.0001");
    std::string b = MakeOrder("ORDER.20240110.0002");
    std::string elsewhere = orders + "Pictures/ORDER.20240110.0003/";
    ::mkdir((orders + "Pictures").c_str(), 0700);
    ::mkdir(elsewhere.c_str(), 0700);
    ::symlink(elsewhere.c_str(), (orders + "ORDER.20240110.0004").c_str());
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());

    // Returns the accepted paths as plain strings and frees the list, so that each check below is
    // independent of the one before.
    auto collect = [&](const std::string& text) {
        GQString selected(text.c_str());
        GQList list;
        engine.CollectSelectedOrders(list, &selected);
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(static_cast<GQString*>(list.GetAt(i))->CStr());
        CUploadEngine::DeleteAllItems(list);
        return out;
    };
    using V = std::vector<std::string>;
    // Every path has to end with a bar. Without the last one b is dropped, and only a is
    // collected.
    EXPECT_EQ(collect(a + "|" + b), V{a});
    EXPECT_EQ(collect(a + "|" + b + "|"), (V{a, b}));
    // A path without its closing slash is accepted and comes back with the slash added.
    EXPECT_EQ(collect(a.substr(0, a.size() - 1) + "|"), V{a});
    EXPECT_EQ(collect(elsewhere + "|"), V{});
    EXPECT_EQ(collect(orders + "Pictures|"), V{});
    // The name fits and lies directly in the order folder, but it is a symbolic link to a folder
    // elsewhere, so it is refused.
    EXPECT_EQ(collect(orders + "ORDER.20240110.0004|"), V{});
    // This path starts with the order folder and ends in a fitting name, yet ".." leads it into
    // Pictures, so comparing its beginning alone would not be enough.
    EXPECT_EQ(collect(orders + "ORDER.20240110.0001/../Pictures/ORDER.20240110.0003|"), V{});
    EXPECT_EQ(collect(orders + "|/|" + orders + "ORDER.20240110.0009|"), V{});
    GQList list;
    engine.CollectSelectedOrders(list, nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(UploadEngine, ThreeConnectionTriesThenEveryOrderLogsTheFailure)
{
    zvtest::FakeLink link(false);
    std::string a = MakeOrder("ORDER.20240110.0001", 1);
    std::string b = MakeOrder("ORDER.20240110.0002", 1);
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    uint64_t before = clock.TickMs();
    EXPECT_EQ(engine.RunSession(nullptr), CUploadEngine::kFailed);
    // Three tries have two waits between them; no wait follows the last one.
    EXPECT_EQ(clock.TickMs() - before, 2 * CUploadEngine::kRetryWaitMs);

    std::string direct = Text(kDirectNotAvailable);
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{Text(kBeginSession), direct, "Attempt 1 to connect failed.  Will retry.",
                                                      direct, "Attempt 2 to connect failed.  Will retry.", direct,
                                                      "Attempt 3 to connect failed.  Maximum retries attempted.",
                                                      Text(kEndSession)}));
    EXPECT_EQ(host.entries[2].level, 1);
    // Entry 2 is the first failed attempt, a warning that a retry follows; entry 6 is the third
    // and final one, logged at the higher level.
    EXPECT_EQ(host.entries[6].level, 2);
    for (const std::string& folder : {a, b}) {
        std::vector<std::string> texts;
        auto entries = OrderLog(folder, &texts);
        // The first two attempts appear only in the host's log. Each waiting order gets the final
        // failure alone, with roll number 0.
        ASSERT_EQ(entries.size(), 1u) << folder;
        EXPECT_EQ(texts[0], "Attempt 3 to connect failed.  Maximum retries attempted.");
        EXPECT_EQ(entries[0].level, 2u);
        EXPECT_EQ(entries[0].rollNumber, 0u);
    }
    EXPECT_EQ(engine.State(), CUploadEngine::kIdle);
    EXPECT_TRUE(engine.LastSessionFailed());
    // The attempt messages do not replace the last error text, which keeps the actual cause.
    EXPECT_EQ(engine.LastErrorText().CStr(), direct);
}

TEST_F(UploadEngine, WarnsAboutMissingCredentialsWhenDialling)
{
    settings.SetDWORD("Upload Dial Mode", 1);
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{Text(kUserNameRequired), Text(kPasswordRequired)}));
    EXPECT_EQ(host.entries[0].level, 1);
    // The tray alerts the user; the last error text stays.
    EXPECT_TRUE(engine.LastSessionFailed());
    EXPECT_EQ(engine.LastErrorText().CStr(), Text(kNoError));
}

// Mode 0 uses the existing link, mode 1 uses it or dials, and mode 2 insists on the named entry,
// compared without regard to case ("HOME" matches "Home"). Where dial-up is not installed, mode 2
// settles for a link that is up.
TEST_F(UploadEngine, ConnectsByDialMode)
{
    struct Case {
        const char* what;
        int mode;
        bool linkUp;
        bool installed;
        std::vector<std::string> active;
        int listError;
        const char* password;
        int dialResult;
        bool halfMade;
        bool connects;
        int dials;
        std::string lastError; // empty: none recorded
    } cases[] = {
        {"direct, link up", 0, true, true, {}, 0, "pw", 0, false, true, 0, ""},
        {"active or dial, link up", 1, true, true, {}, 0, "pw", 0, false, true, 0, ""},
        {"named entry, LAN only", 2, true, true, {}, 0, "pw", 0, false, false, 0, Text(kNotRequestedConnection)},
        {"named entry active", 2, true, true, {"Office", "HOME"}, 0, "pw", 0, false, true, 0, ""},
        {"named entry, listing fails", 2, true, true, {}, 5, "pw", 0, false, false, 0,
         "Unable to determine active connection.  Error code is 5"},
        {"named entry, no dial-up here", 2, true, false, {}, 0, "pw", 0, false, true, 0, ""},
        {"direct, no link", 0, false, true, {}, 0, "pw", 0, false, false, 0, Text(kDirectNotAvailable)},
        {"no password", 1, false, true, {}, 0, "", 0, false, false, 0, Text(kPasswordRequired)},
        {"dials", 1, false, true, {}, 0, "pw", 0, false, true, 1, ""},
        {"busy line", 2, false, true, {}, 0, "pw", 676, true, false, 1, "Unable to connect to Home.  The line is busy."},
        {"no dial-up installed", 1, false, false, {}, 0, "pw", 0, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        zvtest::FakeLink link(c.linkUp);
        zvtest::FakeDialler dialler;
        dialler.installed = c.installed;
        dialler.active = c.active;
        dialler.listError = c.listError;
        dialler.dialResult = c.dialResult;
        dialler.halfMade = c.halfMade;
        settings.SetDWORD("Upload Dial Mode", static_cast<uint32_t>(c.mode));
        settings.SetString("Upload Connection", "Home");
        SetCredentials("ann", c.password);
        CUploadEngine engine(&host);
        ASSERT_TRUE(engine.Init());
        // Init itself can mark a failure, as with the empty password. Clearing it first shows that
        // the error checked below was recorded by Connect.
        engine.ClearLastError(true);
        // Connect is called directly here, so the dialling library is loaded by hand; RunSession
        // needs no such call from its caller.
        engine.LoadRasLibrary();
        EXPECT_EQ(engine.Connect(), c.connects) << c.what;
        EXPECT_EQ(dialler.dials, c.dials) << c.what;
        // An empty lastError does not always mean success: without dial-up and without a link,
        // Connect returns false but records no error.
        EXPECT_EQ(engine.LastSessionFailed(), !c.lastError.empty()) << c.what;
        if (!c.lastError.empty()) {
            EXPECT_EQ(engine.LastErrorText().CStr(), c.lastError) << c.what;
        }
        if (c.dials) {
            EXPECT_EQ(dialler.dialledEntry, "Home");
            EXPECT_EQ(dialler.dialledUser, "ann");
            EXPECT_EQ(dialler.dialledPassword, "pw");
        }
        if (c.halfMade) { // a failed dial leaves no line behind
            EXPECT_FALSE(dialler.connected) << c.what;
        }
    }
}

TEST_F(UploadEngine, HangUpWaitsForTheLineButNotForEver)
{
    zvtest::FakeLink link(false);
    zvtest::FakeDialler dialler;
    SetDialling();
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    engine.LoadRasLibrary();

    // The line stays up for a few polls after the hang-up, so HangUp must keep polling until it
    // has gone before it returns.
    dialler.lingerPolls = 3;
    ASSERT_TRUE(engine.Connect());
    engine.HangUp();
    EXPECT_FALSE(dialler.connected);
    EXPECT_EQ(dialler.hangUps, 1);

    dialler.hungUp = false;
    dialler.lingerPolls = -1; // the line never goes
    ASSERT_TRUE(engine.Connect());
    uint64_t before = clock.TickMs();
    engine.HangUp();
    // If the line never drops, HangUp gives up after exactly kHangUpWaitMs on the fake clock,
    // having asked for the hang-up only once.
    EXPECT_EQ(clock.TickMs() - before, CUploadEngine::kHangUpWaitMs);
    EXPECT_EQ(dialler.hangUps, 2);
}

TEST_F(UploadEngine, SessionHangsUpWhatItDialled)
{
    zvtest::FakeLink link(false);
    zvtest::FakeDialler dialler;
    SetDialling();
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    // Dialled, but nothing to send: three tries, each one dialled and hung up.
    EXPECT_EQ(engine.RunSession(nullptr), CUploadEngine::kFailed);
    EXPECT_EQ(dialler.dials, 3);
    // Hang-ups must match dials one for one, so no try starts while the line of the previous one
    // is still up.
    EXPECT_EQ(dialler.hangUps, 3);
    EXPECT_FALSE(dialler.connected);
}

} // namespace
