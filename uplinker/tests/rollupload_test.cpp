// The engine end to end against the local service peer over loopback.
#include "uploadenginetestbase.h"

#include "rollstatefile.h"

#include "framework/progress/gqxbasicuicontext.h"
#include "framework/progress/gqxprogressdialog.h"
#include "platform/files/file.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/fakelink.h"
#include "platform/testing/nextdefinition.h"
#include "platform/testing/pathkinds.h"
#include "resources/uplinkerstrings.h"
#include "tools/servicepeer/servicepeer.h"

#include <dirent.h>
#include <csignal>
#include <functional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uplinkerstrings;

namespace {
// Set in a child process: it dies at the n-th deletion of a file in this folder.
std::string gDieInFolder;
int gDieAtDeletion = 0;
// Set in a child process: it dies at the n-th rewrite of a "roll.dat", before
// the new state reaches the file or once it is in the file.
int gDieAtRollWrite = 0;
bool gDieOnceWritten = false;

bool IsRollState(const std::string& path)
{
    return path.size() >= 9 && path.compare(path.size() - 9, 9, "/roll.dat") == 0;
}

bool IsRollState(int fd)
{
    char path[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return n > 0 && IsRollState(std::string(path, static_cast<std::size_t>(n)));
}

// A rewrite of roll.dat is one in-place write (a pwrite, its flush left to
// run behind) or one safe save's rename: the count is taken where each
// begins, the kill happens there or where it ends. A kill cannot tell a
// flushed state from one still on its way to the disk: both are in the file.
void RollWriteBegins()
{
    if (gDieAtRollWrite > 0 && --gDieAtRollWrite == 0 && !gDieOnceWritten)
        ::raise(SIGKILL);
}

void RollWriteEnded()
{
    if (gDieAtRollWrite == 0 && gDieOnceWritten)
        ::raise(SIGKILL);
}
} // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static auto next = zvtest::NextDefinition<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    bool roll = gDieOnceWritten || gDieAtRollWrite > 0 ? IsRollState(fd) : false;
    if (roll)
        RollWriteBegins();
    ssize_t result = next(fd, buffer, count, offset);
    if (roll)
        RollWriteEnded();
    return result;
}

extern "C" int rename(const char* from, const char* to)
{
    static auto next = zvtest::NextDefinition<int (*)(const char*, const char*)>("rename");
    bool roll = gDieOnceWritten || gDieAtRollWrite > 0 ? IsRollState(to) : false;
    if (roll)
        RollWriteBegins();
    int result = next(from, to);
    if (roll)
        RollWriteEnded();
    return result;
}

// Every deletion passes here first, so a test can end the process between two of them.
extern "C" int unlink(const char* path)
{
    using Unlink = int (*)(const char*);
    static Unlink next = zvtest::NextDefinition<Unlink>("unlink");
    if (gDieAtDeletion > 0 && std::string(path).rfind(gDieInFolder, 0) == 0 && --gDieAtDeletion == 0)
        ::raise(SIGKILL);
    return next(path);
}

namespace {

// A progress dialog whose user cancels, whose program starts ending, or whose
// process dies, once a given text is shown.
struct Script {
    std::string cancelAt;
    std::string killAt;
    std::string endAt;
    zvtest::RecordingHost* host = nullptr;
    std::string text;
    // Called with every text shown.
    std::function<void(const std::string&)> shown;
};

class ScriptedDialog final : public GQXProgressDialog {
public:
    explicit ScriptedDialog(Script& s) : s_(s) {}
    bool Create() override { return true; }
    bool IsCancelled() override
    {
        if (!s_.killAt.empty() && s_.text == s_.killAt)
            ::raise(SIGKILL);
        // The program's progress answers cancelled while it ends.
        if (!s_.endAt.empty() && s_.text == s_.endAt)
            s_.host->ending = true;
        return (!s_.cancelAt.empty() && s_.text == s_.cancelAt) || (s_.host && s_.host->ending);
    }
    void SetText(int, const char* text) override
    {
        s_.text = text;
        if (s_.shown)
            s_.shown(s_.text);
    }
    void SetLevelPercent(int, int) override {}
    void SetPercent(int) override {}
    void SetBusy(int) override {}
    void BusyTick(int) override {}
    void Show() override {}
    void Hide() override {}

private:
    Script& s_;
};

struct Order {
    std::string folder;
    std::string header;
    std::vector<std::string> pictures;
};

class RollUpload : public zvtest::UploadEngineTestBase {
protected:
    RollUpload()
    {
        settings.SetString("Service Address", peer.BaseAddress().c_str());
        settings.SetString("Service Authority", peer.AuthorityFile().c_str());
        GQXBasicUIContext::SetDialogFactory([this] { return new ScriptedDialog(script); });
    }
    ~RollUpload() override { GQXBasicUIContext::SetDialogFactory(nullptr); }

    void SetUp() override { ASSERT_TRUE(peer.Ready()); }

    // An order folder with an order.dat and pictures of random bytes, several transfer blocks each.
    Order MakeRandomOrder(const std::string& name, int pictures = 5)
    {
        Order order;
        order.folder = MakeOrder(name);
        std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(name)));
        auto bytes = [&](std::size_t n) {
            std::string s(n, '\0');
            for (char& c : s)
                c = static_cast<char>(random());
            return s;
        };
        order.header = bytes(3000);
        zvtest::WriteFile(order.folder + "order.dat", order.header);
        for (int n = 1; n <= pictures; ++n) {
            order.pictures.push_back(bytes(140000 + 7919 * static_cast<std::size_t>(n)));
            char pic[32];
            std::snprintf(pic, sizeof pic, "PIC%02d.NVQ", n);
            zvtest::WriteFile(order.folder + pic, order.pictures.back());
        }
        return order;
    }

    // Whether the service holds the whole order byte for byte.
    void ExpectArrived(const Order& order, int rollId)
    {
        EXPECT_TRUE(peer.StoredHeader(rollId) == order.header) << "header of roll " << rollId;
        for (std::size_t i = 0; i < order.pictures.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%d_%02zu.NVQ", rollId, i + 1);
            EXPECT_TRUE(peer.StoredPicture(rollId, name) == order.pictures[i]) << name;
        }
    }

    // Sent orders keep only their log; the roll number is in it.
    int ExpectSentAndCleaned(const Order& order)
    {
        EXPECT_EQ(zvtest::FilesIn(order.folder), std::vector<std::string>{"order.log"});
        std::vector<std::string> texts;
        auto entries = OrderLog(order.folder, &texts);
        if (entries.empty())
            return 0;
        EXPECT_EQ(texts.back(), "Sent order " + orderfolders_name(order.folder));
        EXPECT_EQ(entries.back().level, 0u);
        return static_cast<int>(entries.back().rollNumber);
    }

    static std::string orderfolders_name(const std::string& folder)
    {
        std::string f = folder.substr(0, folder.size() - 1);
        return f.substr(f.rfind('/') + 1);
    }

    // The next order folder name of a test that sends many orders.
    std::string NextOrderName()
    {
        char name[32];
        std::snprintf(name, sizeof name, "ORDER.20240110.%04d", ++serial_);
        return name;
    }

    static GQString Selected(const Order& order) { return GQString((order.folder + "|").c_str()); }

    zvtest::ServicePeer peer;
    zvtest::FakeLink link{true};
    GQXBasicUIContext context;
    Script script;

private:
    int serial_ = 0;
};

TEST_F(RollUpload, OrdersArriveByteIdenticalAndLeaveOnlyTheirLog)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001");
    Order b = MakeRandomOrder("ORDER.20240110.0002", 3);
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    ASSERT_EQ(engine.CountOrders(), 2);
    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    EXPECT_FALSE(engine.LastSessionFailed());
    int rollA = ExpectSentAndCleaned(a);
    int rollB = ExpectSentAndCleaned(b);
    ASSERT_NE(rollA, 0);
    ASSERT_NE(rollB, rollA);
    ExpectArrived(a, rollA);
    ExpectArrived(b, rollB);
    EXPECT_TRUE(host.Has("Starting upload for order ORDER.20240110.0001.  Order ID = " + std::to_string(rollA)));
    EXPECT_TRUE(host.Has("End upload of order ORDER.20240110.0002"));
    EXPECT_EQ(engine.CountOrders(), 0);
}

TEST_F(RollUpload, SendsPicturesOverActiveFtp)
{
    ASSERT_TRUE(peer.SetSwitches(R"({"passive": "0"})"));
    Order a = MakeRandomOrder("ORDER.20240110.0001", 2);
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    ExpectArrived(a, ExpectSentAndCleaned(a));
}

TEST_F(RollUpload, CancelAtPictureThreeLeavesTwoSentAndTheOrderAborted)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001");
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    script.cancelAt = "Uploading image 3";
    EXPECT_EQ(engine.RunSession(nullptr), CUploadEngine::kCancelled);
    RollState state;
    ASSERT_TRUE(rollstatefile::Read(a.folder + "roll.dat", state));
    EXPECT_EQ(state.numUploaded, 2);
    EXPECT_TRUE(state.headerSent);
    EXPECT_TRUE(CUploadEngine::IsOrderAborted(a.folder.c_str()));
    EXPECT_EQ(engine.LastErrorText().CStr(), Text(kAbortedByUser));
    std::vector<std::string> texts;
    auto entries = OrderLog(a.folder, &texts);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(texts[0], Text(kAbortedByUser));
    EXPECT_EQ(entries[0].rollNumber, static_cast<uint32_t>(state.rollId));

    // Scheduled sessions leave it alone; the user's own send finishes it.
    script.cancelAt.clear();
    EXPECT_EQ(engine.CountOrders(), 1);
    EXPECT_EQ(engine.AbortedCount(), 1);
    EXPECT_EQ(engine.UploadOrders(nullptr), CUploadEngine::kFailed);
    engine.SetManualSend(true);
    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    EXPECT_FALSE(CUploadEngine::IsOrderAborted(a.folder.c_str()));
    ExpectArrived(a, state.rollId);
    std::string log = peer.RequestLog();
    EXPECT_NE(log.find("ContinueRoll.asp?ID=" + std::to_string(state.rollId)), std::string::npos);
}

TEST_F(RollUpload, EndingAtPictureThreeStopsWithoutAbortingTheOrder)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001");
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    script.host = &host;
    script.endAt = "Uploading image 3";
    EXPECT_EQ(engine.RunSession(nullptr), CUploadEngine::kCancelled);
    RollState state;
    ASSERT_TRUE(rollstatefile::Read(a.folder + "roll.dat", state));
    EXPECT_EQ(state.numUploaded, 2);
    // Not the user's cancel: no marker, no failure, nothing in the order's log.
    EXPECT_FALSE(CUploadEngine::IsOrderAborted(a.folder.c_str()));
    EXPECT_FALSE(engine.LastSessionFailed());
    EXPECT_TRUE(OrderLog(a.folder).empty());
    EXPECT_TRUE(host.Has("Upload of order ORDER.20240110.0001 stopped because Uplinker is ending; it goes on at the "
                         "next start."));

    // The next start's scheduled session resumes where the service stands.
    host.ending = false;
    script.endAt.clear();
    CUploadEngine next(&host);
    ASSERT_TRUE(next.Init());
    EXPECT_EQ(next.RunSession(nullptr), 0) << next.LastErrorText();
    ExpectArrived(a, state.rollId);
    EXPECT_EQ(ExpectSentAndCleaned(a), state.rollId);
    EXPECT_NE(peer.RequestLog().find("ContinueRoll.asp?ID=" + std::to_string(state.rollId)), std::string::npos);
}

TEST_F(RollUpload, KilledMidRollSendsOnlyTheRestWhenStartedAgain)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        script.killAt = "Uploading image 3";
        CUploadEngine engine(&host);
        engine.Init();
        engine.RunSession(nullptr);
        ::_exit(3); // not reached: the process dies during picture 3
    }
    int status = 0;
    // Signal 0 sends nothing: a wait of at most a minute, then the engine is killed.
    status = zvtest::EndProcess(child, 0, std::chrono::seconds(60));
    ASSERT_NE(status, -1) << "the engine never ended";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    RollState state;
    ASSERT_TRUE(rollstatefile::Read(a.folder + "roll.dat", state));
    // Picture 2's confirmation may have been on its way: roll.dat lags the
    // service by at most that one, and never runs ahead of it.
    EXPECT_GE(state.numUploaded, 1);
    EXPECT_LE(state.numUploaded, 2);
    std::size_t before = peer.RequestLog().size();

    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    ExpectArrived(a, state.rollId);
    EXPECT_EQ(ExpectSentAndCleaned(a), state.rollId);
    std::string again = peer.RequestLog().substr(before);
    std::string id = std::to_string(state.rollId);
    EXPECT_NE(again.find("ContinueRoll.asp?ID=" + id), std::string::npos);
    EXPECT_EQ(again.find("StartOfRoll.asp"), std::string::npos);
    EXPECT_EQ(again.find("PUT /headers"), std::string::npos);
    for (const char* n : {"01", "02"})
        EXPECT_EQ(again.find("STOR " + id + "/" + id + "_" + n), std::string::npos) << n;
    for (const char* n : {"03", "04", "05"})
        EXPECT_NE(again.find("STOR " + id + "/" + id + "_" + n), std::string::npos) << n;
}

TEST_F(RollUpload, KilledWhileEmptyingASentOrderNeverSendsItTwice)
{
    // The order holds five pictures, order.dat and roll.dat when it is emptied:
    // a kill before each of the seven deletions.
    for (int dieAt = 1; dieAt <= 7; ++dieAt) {
        Order a = MakeRandomOrder(NextOrderName());
        std::size_t before = peer.RequestLog().size();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            gDieInFolder = a.folder;
            gDieAtDeletion = dieAt;
            CUploadEngine engine(&host);
            engine.Init();
            GQString selected = Selected(a);
            engine.UploadOrders(&selected);
            ::_exit(3); // not reached: the process dies while the folder is emptied
        }
        int status = 0;
        // Signal 0 sends nothing: a wait of at most a minute, then the engine is killed.
        status = zvtest::EndProcess(child, 0, std::chrono::seconds(60));
        ASSERT_NE(status, -1) << "the engine never ended";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << dieAt << ": " << status;
        std::size_t sent = peer.RequestLog().size();
        ASSERT_NE(peer.RequestLog().find("EndOfRoll.asp", before), std::string::npos) << dieAt;
        std::vector<std::string> texts;
        OrderLog(a.folder, &texts);
        EXPECT_EQ(texts, std::vector<std::string>{"Sent order " + orderfolders_name(a.folder)}) << dieAt;

        // The next scheduled session finishes it, also once order.dat is gone.
        CUploadEngine engine(&host);
        ASSERT_TRUE(engine.Init());
        EXPECT_EQ(engine.UploadOrders(nullptr), 0) << dieAt << ": " << engine.LastErrorText();
        ExpectSentAndCleaned(a);
        texts.clear();
        OrderLog(a.folder, &texts);
        EXPECT_EQ(texts.size(), 1u) << dieAt << ": recorded as sent more than once";
        std::string again = peer.RequestLog().substr(sent);
        EXPECT_EQ(again, "") << dieAt << ": the order went again";
    }
}

// A kill at every rewrite of roll.dat, before the new state reaches the file
// and once it is there: the next session sends the rest of the same roll, and
// nothing the service confirmed before the kill goes again.
TEST_F(RollUpload, KilledAtEveryRollStateWriteResumesWithNothingLostOrSentTwice)
{
    // Ten pictures: the count gaining a digit makes one rewrite a safe save, the
    // first is one too (a new file), the others go in place.
    constexpr int kPictures = 10;
    constexpr int kWrites = kPictures + 3; // start, header, each picture, end
    for (int write = 1; write <= kWrites; ++write) {
        for (bool written : {false, true}) {
            std::string at = std::to_string(write) + (written ? " written" : " before");
            Order a = MakeRandomOrder(NextOrderName(), kPictures);
            std::size_t before = peer.RequestLog().size();
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                gDieAtRollWrite = write;
                gDieOnceWritten = written;
                CUploadEngine engine(&host);
                engine.Init();
                GQString selected = Selected(a);
                engine.UploadOrders(&selected);
                ::_exit(3); // not reached: the process dies at the write
            }
            int status = 0;
            // Signal 0 sends nothing: a wait of at most a minute, then the engine is killed.
            status = zvtest::EndProcess(child, 0, std::chrono::seconds(60));
            ASSERT_NE(status, -1) << "the engine never ended";
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at << ": " << status;
            std::string killed = peer.RequestLog().substr(before);

            CUploadEngine engine(&host);
            ASSERT_TRUE(engine.Init());
            EXPECT_EQ(engine.UploadOrders(nullptr), 0) << at << ": " << engine.LastErrorText();
            int roll = ExpectSentAndCleaned(a);
            ExpectArrived(a, roll);
            std::string again = peer.RequestLog().substr(before + killed.size());
            std::string id = std::to_string(roll);
            // Only a kill before the first roll.dat lands starts the order again as a new roll.
            bool lostStart = write == 1 && !written;
            EXPECT_EQ(again.find("StartOfRoll.asp") != std::string::npos, lostStart) << at;
            if (lostStart)
                continue;
            // Once roll.dat records the header, it does not go again.
            if (write > 2 || (write == 2 && written)) {
                EXPECT_EQ(again.find("PUT /headers"), std::string::npos) << at;
            }
            for (int n = 1; n <= kPictures; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "%s_%02d", id.c_str(), n);
                bool confirmed = killed.find(std::string("EndOfImage.asp?File=") + name) != std::string::npos;
                EXPECT_FALSE(confirmed && again.find("STOR " + id + "/" + name) != std::string::npos) << at << ": " << name;
            }
        }
    }
}

// Picture 2's confirmation is still on its way (the service answers each one
// late) when picture 3 is cancelled or its transfer fails, or it is refused
// itself: it is settled first, so roll.dat records what the service holds and
// the next session sends the rest of the same roll, nothing confirmed again.
TEST_F(RollUpload, ACancelOrFailureWhileAConfirmationIsOnItsWaySettlesItFirst)
{
    const std::string late = R"({"on": "EndOfImage.asp", "kind": "delay:300"})";
    struct Case {
        const char* what;
        std::string fault; // switched on as picture 3 starts
        bool cancel;
        int result;
        std::string text;
        int recorded; // pictures roll.dat records as held
        int held;     // pictures the service holds
    } cases[] = {
        {"cancel", "", true, CUploadEngine::kCancelled, Text(kAbortedByUser), 2, 2},
        {"transfer cut", R"(, {"on": "ftp-data", "kind": "cut:70000"})", false, 13,
         "Error: The transfer to the server 127.0.0.1:" + std::to_string(peer.FtpPort()) +
             " failed. The connection with the server was ended abnormally. The server replied: 426 Connection "
             "closed; transfer aborted.",
         2, 2},
        // The peer carries the confirmation out and only its answer says refused.
        {"confirmation refused", R"(, {"on": "EndOfImage.asp", "kind": "code-text"})", false, 13,
         "Error: <EndOfImageResponse>  Code = 12  Status = Roll refused by the service", 1, 2},
    };
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    for (const Case& c : cases) {
        Order order = MakeRandomOrder(NextOrderName(), 5);
        std::size_t before = peer.RequestLog().size();
        ASSERT_TRUE(peer.SetSwitches(R"({"faults": [)" + late + "]}"));
        script.cancelAt = c.cancel ? "Uploading image 3" : "";
        script.shown = [&](const std::string& text) {
            if (text == "Uploading image 3") {
                EXPECT_TRUE(peer.SetSwitches(R"({"faults": [)" + late + c.fault + "]}"));
            }
        };
        GQString selected = Selected(order);
        engine.SetManualSend(false);
        EXPECT_EQ(engine.UploadOrders(&selected), c.result) << c.what;
        EXPECT_EQ(engine.LastErrorText().CStr(), c.text) << c.what;
        script.shown = nullptr;
        script.cancelAt.clear();
        RollState state;
        ASSERT_TRUE(rollstatefile::Read(order.folder + "roll.dat", state)) << c.what;
        EXPECT_EQ(state.numUploaded, c.recorded) << c.what;

        ASSERT_TRUE(peer.SetSwitches("{}"));
        std::size_t resumed = peer.RequestLog().size();
        engine.SetManualSend(true); // a cancelled order goes again only by hand
        EXPECT_EQ(engine.UploadOrders(&selected), 0) << c.what << ": " << engine.LastErrorText();
        EXPECT_EQ(ExpectSentAndCleaned(order), state.rollId) << c.what;
        ExpectArrived(order, state.rollId);
        std::string first = peer.RequestLog().substr(before, resumed - before);
        std::string again = peer.RequestLog().substr(resumed);
        std::string id = std::to_string(state.rollId);
        EXPECT_EQ(again.find("StartOfRoll.asp"), std::string::npos) << c.what;
        EXPECT_EQ(first.find("_04.NVQ"), std::string::npos) << c.what << ": went past picture 3";
        for (int n = 1; n <= 5; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "STOR %s/%s_%02d", id.c_str(), id.c_str(), n);
            EXPECT_EQ(again.find(name) != std::string::npos, n > c.held) << c.what << ": " << name;
        }
    }
}

// The header's confirmation is answered while the first picture goes: the
// first picture's confirmation waits for it, and one that is refused stops the
// roll there with the header's text, recorded as unsent, so the next session
// sends the header again and then every picture.
TEST_F(RollUpload, TheHeadersConfirmationSettlesBeforeTheFirstPictures)
{
    struct Case {
        const char* what;
        std::string faults;
        int result;
        std::string text;
    } cases[] = {
        {"late", R"({"on": "EndOfHeader.asp", "kind": "delay:300"})", 0, ""},
        {"refused late",
         R"({"on": "EndOfHeader.asp", "kind": "delay:300"}, {"on": "EndOfHeader.asp", "kind": "code-text"})", 1,
         "Error: <EndOfHeaderResponse>  Code = 12  Status = Roll refused by the service"},
    };
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    for (const Case& c : cases) {
        Order order = MakeRandomOrder(NextOrderName(), 3);
        std::size_t before = peer.RequestLog().size();
        ASSERT_TRUE(peer.SetSwitches(R"({"faults": [)" + c.faults + "]}"));
        GQString selected = Selected(order);
        EXPECT_EQ(engine.UploadOrders(&selected), c.result) << c.what;
        ASSERT_TRUE(peer.SetSwitches("{}"));
        std::string first = peer.RequestLog().substr(before);
        std::size_t header = first.find("EndOfHeader.asp");
        ASSERT_NE(header, std::string::npos) << c.what;
        if (c.result == 0) {
            EXPECT_LT(header, first.find("EndOfImage.asp")) << c.what;
            int roll = ExpectSentAndCleaned(order);
            ExpectArrived(order, roll);
            continue;
        }
        EXPECT_EQ(engine.LastErrorText().CStr(), c.text) << c.what;
        EXPECT_EQ(first.find("EndOfImage.asp"), std::string::npos) << c.what << ": went past the header";
        RollState state;
        ASSERT_TRUE(rollstatefile::Read(order.folder + "roll.dat", state)) << c.what;
        EXPECT_FALSE(state.headerSent) << c.what;
        EXPECT_EQ(state.numUploaded, 0) << c.what;

        std::size_t resumed = peer.RequestLog().size();
        EXPECT_EQ(engine.UploadOrders(&selected), 0) << c.what << ": " << engine.LastErrorText();
        EXPECT_EQ(ExpectSentAndCleaned(order), state.rollId) << c.what;
        ExpectArrived(order, state.rollId);
        std::string again = peer.RequestLog().substr(resumed);
        EXPECT_EQ(again.find("StartOfRoll.asp"), std::string::npos) << c.what;
        EXPECT_LT(again.find("PUT /headers"), again.find("EndOfImage.asp")) << c.what;
    }
}

// A roll that the service may already hold is resumed or closed, never sent
// again as a new roll, whichever request goes unanswered.
TEST_F(RollUpload, AnUnansweredRequestNeverLeadsToASecondRoll)
{
    struct Case {
        const char* on;
        const char* kind;
    } cases[] = {
        {"EndOfImage.asp", "lose-answer"}, // picture 1 confirmed, its answer lost
        {"EndOfRoll.asp", "lose-answer"},  // the roll closed, its answer lost
        {"EndOfRoll.asp", "drop"},         // the close never arrived
    };
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    for (const Case& c : cases) {
        Order order = MakeRandomOrder(NextOrderName(), 3);
        // Twice: the network library asks once more on a fresh connection by itself.
        ASSERT_TRUE(peer.SetSwitches(std::string(R"({"faults": [{"on": ")") + c.on + R"(", "kind": ")" + c.kind +
                                     R"(", "times": 2}]})"));
        GQString selected = Selected(order);
        EXPECT_NE(engine.UploadOrders(&selected), 0) << c.kind;
        RollState first;
        ASSERT_TRUE(rollstatefile::Read(order.folder + "roll.dat", first)) << c.on << " " << c.kind;

        // The next session cannot reach the service either: roll.dat stays.
        ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ContinueRoll.asp", "kind": "drop"}]})"));
        EXPECT_EQ(engine.UploadOrders(&selected), CUploadEngine::kFailed) << c.kind;
        RollState kept;
        ASSERT_TRUE(rollstatefile::Read(order.folder + "roll.dat", kept)) << c.on << " " << c.kind;
        EXPECT_EQ(kept.rollId, first.rollId);

        std::size_t before = peer.RequestLog().size();
        std::size_t rolls = peer.StoredRolls().size();
        ASSERT_TRUE(peer.SetSwitches("{}"));
        EXPECT_EQ(engine.UploadOrders(&selected), 0) << c.on << " " << c.kind << ": " << engine.LastErrorText();
        EXPECT_EQ(ExpectSentAndCleaned(order), first.rollId) << c.on << " " << c.kind;
        ExpectArrived(order, first.rollId);
        EXPECT_EQ(peer.RequestLog().find("StartOfRoll.asp", before), std::string::npos) << c.on << " " << c.kind;
        EXPECT_EQ(peer.StoredRolls().size(), rolls) << c.on << " " << c.kind;
    }
}

// A rewrite of roll.dat that a crash cut short leaves its temporary file; the
// next session removes it, and leaves one that a live save still holds.
TEST_F(RollUpload, TemporariesOfAnAbandonedSaveGoAtTheNextSession)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001", 1);
    zvtest::WriteFile(a.folder + "GQXab12Cd.TMP", "<?xml version=\"1.0\"?><RollDa");
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    ExpectArrived(a, ExpectSentAndCleaned(a));

    Order b = MakeRandomOrder("ORDER.20240110.0002", 1);
    std::string held = b.folder + "GQXzz99Yy.TMP";
    zvtest::WriteFile(held, "being written");
    platform::File writer;
    ASSERT_TRUE(writer.Open(held, platform::File::modeReadWrite | platform::File::shareExclusive));
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "StartOfRoll.asp", "kind": "status:500"}]})"));
    GQString selected = Selected(b);
    EXPECT_EQ(engine.UploadOrders(&selected), CUploadEngine::kFailed);
    EXPECT_EQ(zvtest::ReadFile(held), "being written");
}

TEST_F(RollUpload, EachReplyFaultGivesItsOwnText)
{
    struct Case {
        const char* on;
        const char* kind;
        int result;
        std::string text; // empty: any non-empty text
    } cases[] = {
        {"StartOfRoll.asp", "status:401", 1, Text(kAccessDenied)},
        {"StartOfRoll.asp", "status:500", 1, "Error: Tag <StartOfRollResponse> was not found"},
        {"StartOfRoll.asp", "noprolog", 1, "Error: Tag <StartOfRollResponse> was not found"},
        {"StartOfRoll.asp", "redirect-http", 1, Text(kRedirectNotHttps)},
        {"StartOfRoll.asp", "redirect-none", 1, Text(kNoLocation)},
        {"StartOfRoll.asp", "redirect-bad", 1, Text(kRedirectUnparsable)},
        {"StartOfRoll.asp", "redirect-twice", 1, "Error: Got status code 302"},
        {"StartOfRoll.asp", "version", 1, "Error: <StartOfRollResponse> returned an unsported version number"},
        {"StartOfRoll.asp", "code-text", 1,
         "Error: <StartOfRollResponse>  Code = 12  Status = Roll refused by the service"},
        {"StartOfRoll.asp", "code-notext", 1,
         "Error: Unable to obtain status message for <StartOfRollResponse>  Code = 12"},
        {"StartOfRoll.asp", "truncated", 1,
         "Error: Unable to obtain status message for <StartOfRollResponse>  Code = "},
        {"StartOfRoll.asp", "missing:Password", 1, "Error: Unable to get all data for tag <Password>"},
        {"StartOfRoll.asp", "empty:User", 1, "Error: Unable to get all data for tag <User>"},
        {"StartOfRoll.asp", "missing:ID", 1, "Error: Unable to get all data for tag <ID>"},
        {"StartOfRoll.asp", "set:HTTPAddress=http://127.0.0.1/headers", 1, Text(kNotHttps)},
        {"EndOfHeader.asp", "code-text", 1,
         "Error: <EndOfHeaderResponse>  Code = 12  Status = Roll refused by the service"},
        {"EndOfImage.asp", "code-notext", 13,
         "Error: Unable to obtain status message for <EndOfImageResponse>  Code = 12"},
        {"EndOfRoll.asp", "version", 1, "Error: <EndOfRollResponse> returned an unsported version number"},
        {"ftp-login", "refuse-login", 13, ""},
        {"ftp-data", "cut:70000", 13, ""},
        {"StartOfRoll.asp", "refuse-folder", 13, ""},
    };
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    std::set<std::string> texts;
    for (const Case& c : cases) {
        std::string name = NextOrderName();
        Order order = MakeRandomOrder(name, 2);
        ASSERT_TRUE(peer.SetSwitches(std::string(R"({"faults": [{"on": ")") + c.on + R"(", "kind": ")" + c.kind +
                                     R"("}]})"));
        GQString selected = Selected(order);
        EXPECT_EQ(engine.UploadOrders(&selected), c.result) << c.kind;
        std::string text = engine.LastErrorText().CStr();
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text) << c.on << " " << c.kind;
        }
        EXPECT_FALSE(text.empty()) << c.kind;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << c.kind;
        texts.insert(text);
        std::vector<std::string> logged;
        OrderLog(order.folder, &logged);
        ASSERT_FALSE(logged.empty()) << c.kind;
        EXPECT_EQ(logged.back(), text) << c.kind;
        EXPECT_TRUE(host.Has("Unable to upload order " + name)) << c.kind;
        // Nothing sent, nothing cleaned up.
        EXPECT_EQ(zvtest::ReadFile(order.folder + "order.dat"), order.header) << c.kind;
    }
    // Two of the StartOfRoll faults share "not found" on purpose: no reply at all.
    EXPECT_EQ(texts.size(), std::size(cases) - 1);
}

// What the user reads of a failed transfer: which server, what went wrong, and
// the server's own words when it refused.
TEST_F(RollUpload, TransferFailuresReadAsSentencesNamingTheServer)
{
    const std::string ftp = "Error: The transfer to the server 127.0.0.1:" + std::to_string(peer.FtpPort()) + " failed. ";
    struct Case {
        const char* on;
        const char* kind;
        std::string text;
    } cases[] = {
        {"ftp-login", "refuse-login", ftp + "The server returned an extended error. The server replied: 530 Login refused"},
        {"ftp-store", "full",
         ftp + "The server returned an extended error. The server replied: 451 Requested action aborted: no space "
               "left on the device."},
        {"ftp-data", "cut:70000",
         ftp + "The connection with the server was ended abnormally. The server replied: 426 Connection closed; "
               "transfer aborted."},
    };
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    for (const Case& c : cases) {
        Order order = MakeRandomOrder(NextOrderName(), 1);
        ASSERT_TRUE(peer.SetSwitches(std::string(R"({"faults": [{"on": ")") + c.on + R"(", "kind": ")" + c.kind +
                                     R"("}]})"));
        GQString selected = Selected(order);
        EXPECT_EQ(engine.UploadOrders(&selected), 13) << c.kind;
        EXPECT_EQ(engine.LastErrorText().CStr(), c.text) << c.kind;
    }
}

TEST_F(RollUpload, RedirectsDelaysAndTheDebugCommentStillSend)
{
    const char* kinds[] = {"redirect:301", "redirect:302", "redirect:303", "debug-comment", "delay:50"};
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    for (const char* kind : kinds) {
        Order order = MakeRandomOrder(NextOrderName(), 1);
        ASSERT_TRUE(peer.SetSwitches(std::string(R"({"faults": [{"on": "StartOfRoll.asp", "times": 1, "kind": ")") +
                                     kind + R"("}, {"on": "EndOfRoll.asp", "times": 1, "kind": ")" + kind +
                                     R"("}]})"));
        GQString selected = Selected(order);
        EXPECT_EQ(engine.UploadOrders(&selected), 0) << kind << ": " << engine.LastErrorText();
        ExpectArrived(order, ExpectSentAndCleaned(order));
    }
}

TEST_F(RollUpload, ResumeTakesTheServicesCountAndRefusesOneOutsideTheRoll)
{
    struct Case {
        const char* imageNumber;
        bool resumes;
    } cases[] = {
        {" 1 ", true}, {"-1", false}, {"6", false}, {"1x", false}, {"99999", false}, {"", false},
    };
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    for (const Case& c : cases) {
        Order order = MakeRandomOrder(NextOrderName(), 5);
        // First send two pictures and stop.
        engine.SetManualSend(false);
        script.cancelAt = "Uploading image 3";
        ASSERT_TRUE(peer.SetSwitches("{}"));
        GQString selected = Selected(order);
        ASSERT_EQ(engine.UploadOrders(&selected), CUploadEngine::kCancelled) << engine.LastErrorText();
        script.cancelAt.clear();
        RollState first;
        ASSERT_TRUE(rollstatefile::Read(order.folder + "roll.dat", first));

        std::size_t before = peer.RequestLog().size();
        ASSERT_TRUE(peer.SetSwitches(std::string(R"({"faults": [{"on": "ContinueRoll.asp", "kind": "set:ImageNumber=)") +
                                     c.imageNumber + R"("}]})"));
        engine.SetManualSend(true); // the cancelled order goes again only by hand
        EXPECT_EQ(engine.UploadOrders(&selected), 0) << c.imageNumber << ": " << engine.LastErrorText();
        int roll = ExpectSentAndCleaned(order);
        ExpectArrived(order, roll);
        std::string again = peer.RequestLog().substr(before);
        EXPECT_NE(again.find("ContinueRoll.asp"), std::string::npos) << c.imageNumber;
        if (c.resumes) {
            EXPECT_EQ(roll, first.rollId) << c.imageNumber;
            EXPECT_EQ(again.find("StartOfRoll.asp"), std::string::npos) << c.imageNumber;
            EXPECT_NE(again.find("_02.NVQ"), std::string::npos) << c.imageNumber; // from the service's count on
        } else {
            // Refused: a new roll carries the whole order.
            EXPECT_NE(roll, first.rollId) << c.imageNumber;
            EXPECT_NE(again.find("StartOfRoll.asp"), std::string::npos) << c.imageNumber;
        }
    }
}

TEST_F(RollUpload, AFailedPictureIsResumedByTheNextSession)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001", 3);
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "EndOfImage.asp", "kind": "code-text", "times": 5}]})"));
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    // Three attempts in the session, each refused at picture 1.
    EXPECT_EQ(engine.RunSession(nullptr), 13);
    EXPECT_TRUE(engine.RetryPending());
    std::vector<std::string> texts;
    EXPECT_EQ(OrderLog(a.folder, &texts).size(), 3u);
    RollState state;
    ASSERT_TRUE(rollstatefile::Read(a.folder + "roll.dat", state));
    EXPECT_EQ(state.numUploaded, 0);
    EXPECT_TRUE(state.headerSent);

    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    EXPECT_EQ(ExpectSentAndCleaned(a), state.rollId);
    ExpectArrived(a, state.rollId);
}

TEST_F(RollUpload, AnOrderWithoutPicturesIsRefusedBeforeAnyRequest)
{
    std::string folder = MakeOrder("ORDER.20240110.0001");
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    GQString selected((folder + "|").c_str());
    EXPECT_EQ(engine.UploadOrders(&selected), CUploadEngine::kFailed);
    EXPECT_EQ(engine.LastErrorText().CStr(), Text(kNoImages));
    EXPECT_FALSE(zvtest::ReadFile(folder + "roll.dat").size());
    EXPECT_EQ(peer.RequestLog(), "");
}

TEST_F(RollUpload, TrustsTheServiceOnlyThroughTheAuthoritySetting)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001", 1);
    settings.DeleteValue("Service Authority");
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    GQString selected = Selected(a);
    EXPECT_EQ(engine.UploadOrders(&selected), CUploadEngine::kFailed);
    EXPECT_EQ(engine.LastErrorText().CStr(), "Error: The transfer to the server 127.0.0.1:" +
                                                  std::to_string(peer.HttpsPort()) +
                                                  " failed. The certificate authority is not trusted.");
    EXPECT_EQ(peer.RequestLog(), ""); // refused during the handshake: nothing reached the service

    settings.SetString("Service Authority", peer.AuthorityFile().c_str());
    engine.LoadSettings();
    EXPECT_EQ(engine.UploadOrders(&selected), 0) << engine.LastErrorText();
}

} // namespace

// A pipe where a picture should be fails that picture at once with its text,
// and the order goes once a real picture is back.
TEST_F(RollUpload, APipeNamedLikeAPictureFailsTheRollInsteadOfHanging)
{
    Order a = MakeRandomOrder("ORDER.20240110.0001", 3);
    const std::string picture = a.folder + "PIC02.NVQ";
    ASSERT_EQ(::unlink(picture.c_str()), 0);
    ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    CUploadEngine engine(&host);
    ASSERT_TRUE(engine.Init());
    int result = 0;
    ASSERT_TRUE(zvtest::FinishesWithin(60, [&] { result = engine.RunSession(nullptr); })) << "the upload hangs";
    EXPECT_NE(result, 0);
    EXPECT_TRUE(engine.LastSessionFailed());
    EXPECT_EQ(engine.LastErrorText().CStr(), "Unable to read file " + picture);

    ASSERT_EQ(::unlink(picture.c_str()), 0);
    zvtest::WriteFile(picture, a.pictures[1]);
    EXPECT_EQ(engine.RunSession(nullptr), 0) << engine.LastErrorText();
    ExpectArrived(a, ExpectSentAndCleaned(a));
}
