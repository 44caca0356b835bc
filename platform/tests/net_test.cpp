/*
 * Exercises the network layer in two halves: header lookup, error codes and URL parsing on their
 * own, then Session against a local ServicePeer speaking HTTP, HTTPS and FTP. A peer test usually
 * starts a roll over HTTPS, takes the FTP target from the reply, and stores generated bytes there
 * through an FtpSource callback. SetSwitches makes the peer misbehave and "{}" makes it behave
 * again. Results are checked from both ends: the session's return value, LastError and
 * LastResponse, and what the peer stored or logged.
 */
#include "platform/net/interneterror.h"
#include "platform/net/session.h"
#include "platform/net/url.h"
#include "tools/servicepeer/servicepeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <regex>
#include <thread>

using namespace platform::net;

namespace {

TEST(HttpReply, FindsHeadersByWholeNameIgnoringCase)
{
    HttpReply reply;
    // content-location stands first and ends in the wanted name, so a search for the bare text
    // would return the wrong address. The blanks around the second value have to be trimmed from
    // both ends.
    reply.headers = "HTTP/2 302\r\ncontent-location: https://wrong/\r\nlocation:  https://right/x.asp \r\n"
                    "X-Empty:\r\n\r\n";
    std::string value;
    ASSERT_TRUE(reply.Header("Location", value));
    EXPECT_EQ(value, "https://right/x.asp");
    ASSERT_TRUE(reply.Header("CONTENT-LOCATION", value));
    EXPECT_EQ(value, "https://wrong/");
    ASSERT_TRUE(reply.Header("X-Empty", value));
    EXPECT_EQ(value, "");
    // A prefix of a name is no match, and the status line is not taken for a header although it
    // heads the block.
    EXPECT_FALSE(reply.Header("Locat", value));
    EXPECT_FALSE(reply.Header("HTTP/2 302", value));
}

TEST(InternetError, CurlFailuresMapToCodesAndTheNamedCodesHaveTheirNames)
{
    struct {
        // Several curl codes may share one result: 55 and 56, a failed send and a failed receive,
        // both give 12030. The last pair, 1000, is no curl code and shows the fallback, 12004.
        int curl, code;
    } map[] = {{0, 0}, {28, 12002}, {67, 12003}, {6, 12007}, {7, 12029}, {55, 12030}, {56, 12030}, {42, 12017},
               {60, 12045}, {27, 8}, {1000, 12004}};
    for (auto& m : map)
        EXPECT_EQ(InternetErrorOfCurl(m.curl), m.code) << m.curl;
    int named = 0;
    // The sweep covers 210 codes, wider than the named ones at both ends. Counting the names
    // catches an entry dropped or added by mistake, while the text must exist even for codes
    // without a name.
    for (int code = 11990; code < 12200; ++code) {
        if (const char* name = InternetErrorName(code)) {
            ++named;
            // rfind with start position 0 can match only at the very front, so this is a prefix
            // test.
            EXPECT_EQ(std::string(name).rfind("ERROR_", 0), 0u) << code;
        }
        EXPECT_NE(InternetErrorText(code), nullptr);
    }
    EXPECT_EQ(named, 69);
    EXPECT_STREQ(InternetErrorName(12002), "ERROR_INTERNET_TIMEOUT");
    EXPECT_STREQ(InternetErrorName(12160), "ERROR_HTTP_NOT_REDIRECTED");
    // Numbers without a name inside and at the edges of the range; a table indexed by plain offset
    // would shift at such gaps.
    for (int missing : {12000, 12035, 12049, 12109, 12112, 12139, 12161})
        EXPECT_EQ(InternetErrorName(missing), nullptr) << missing;
}

TEST(Url, TakesAddressesApart)
{
    // The good rows show the scheme put in lower case and the port filled in when the text has
    // none: 443 for https, 21 for ftp, 80 for http. The bad rows are an unclosed bracket, a path
    // without a scheme, and no text.
    struct Case {
        const char* text;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"https://127.0.0.1:8443/uploader/x.asp?ID=3", true, "https", "127.0.0.1", 8443, "/uploader/x.asp"},
        {"HTTPS://upload.example/", true, "https", "upload.example", 443, "/"},
        {"ftp://10.0.0.1/1001", true, "ftp", "10.0.0.1", 21, "/1001"},
        {"http://h", true, "http", "h", 80, "/"},
        {"https://[127.0.0.1/uploader", false, "", "", 0, ""},
        {"/uploader/StartOfRoll.asp", false, "", "", 0, ""},
        {"", false, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        Url url;
        ASSERT_EQ(ParseUrl(c.text, url), c.ok) << c.text;
        // After a refusal the fields of url are not looked at; the blanks and zeros in those rows
        // are only fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
    }
}

// Gives each test a peer of its own, because the test framework builds a new fixture object per
// test. Switches, stored files and the request log therefore start fresh, which the check for an
// empty log relies on.
class NetPeer : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a peer that is not ready.
    void SetUp() override { ASSERT_TRUE(peer.Ready()); }

    // Names the peer's own authority file, so that its certificate can be verified.
    SessionOptions Trusting() const { return {"Uplinker", peer.AuthorityFile()}; }

    // Starts a roll of `images` pictures on the peer; the FTP target of the roll.
    FtpTarget StartRoll(Session& session, int& rollId, int images = 2)
    {
        HttpReply reply;
        std::string error;
        // EXPECT rather than ASSERT, since the fatal macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(session.Https(Method::Get,
                                  peer.BaseAddress() + "/StartOfRoll.asp?Guid=0E3A5C1B-1111-2222-3333-444455556666&Images=" +
                                      std::to_string(images),
                                  "", reply, error));
        // Takes the text between <name> and the next "<": "<ID>12</ID>" gives "12". An absent
        // element gives an empty string, which atoi below turns into roll 0.
        auto field = [&](const char* name) {
            std::smatch m;
            std::regex re(std::string("<") + name + ">([^<]*)<");
            return std::regex_search(reply.body, m, re) ? m[1].str() : std::string();
        };
        rollId = std::atoi(field("ID").c_str());
        Url url;
        EXPECT_TRUE(ParseUrl(field("FTPAddress"), url));
        return {url.host, url.port, url.path, field("User"), field("Password"), true};
    }

    // The length is also the seed, so a given size yields the same bytes on each run and a failure
    // can be repeated. Two calls with equal sizes return equal data, so they cannot tell two files
    // apart.
    static std::string RandomBytes(std::size_t n)
    {
        std::mt19937 gen(n);
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(gen());
        return s;
    }

    // The returned source keeps references to both arguments: data and offset must outlive the
    // transfer, and offset must be set to 0 before the data is sent again. With 250 bytes and room
    // for 100 the calls return 100, 100, 50 and then 0, which ends the data.
    static FtpSource From(const std::string& data, std::size_t& offset)
    {
        return [&data, &offset](char* buffer, std::size_t room) -> long {
            std::size_t n = std::min(room, data.size() - offset);
            std::memcpy(buffer, data.data() + offset, n);
            offset += n;
            return static_cast<long>(n);
        };
    }

    zvtest::ServicePeer peer;
};

TEST_F(NetPeer, GetsOverVerifiedTls)
{
    Session session(Trusting());
    HttpReply reply;
    std::string error;
    ASSERT_TRUE(session.Https(Method::Get, peer.BaseAddress() + "/EndOfRoll.asp?ID=1", "", reply, error)) << error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.complete);
    EXPECT_NE(reply.body.find("<EndOfRollResponse>"), std::string::npos);
    EXPECT_NE(reply.headers.find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(NetPeer, RefusesAPeerSignedByAnUntrustedAuthority)
{
    Session session({"Uplinker", ""});
    HttpReply reply;
    std::string error;
    EXPECT_FALSE(session.Https(Method::Get, peer.BaseAddress() + "/EndOfRoll.asp?ID=1", "", reply, error));
    EXPECT_FALSE(error.empty());
    // The error alone would not show when the connection was dropped; the empty log shows that no
    // request reached the peer.
    EXPECT_EQ(peer.RequestLog(), "");
}

TEST_F(NetPeer, PutsABodyByteForByte)
{
    Session session(Trusting());
    int rollId = 0;
    // The roll is started only for its number, under which the peer files the header; the FTP
    // target is not needed.
    StartRoll(session, rollId);
    // Random bytes include NULs and line ends, so treating the body as text or as a C string would
    // alter or shorten it.
    std::string body = RandomBytes(70000);
    HttpReply reply;
    std::string error;
    ASSERT_TRUE(session.Https(Method::Put, "https://127.0.0.1:" + std::to_string(peer.HttpsPort()) + "/headers/" +
                                               std::to_string(rollId) + ".txt",
                              body, reply, error))
        << error;
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(peer.StoredHeader(rollId), body);
}

TEST_F(NetPeer, LeavesRedirectsAndBrokenBodiesToTheCaller)
{
    Session session(Trusting());
    HttpReply reply;
    std::string error;
    // The redirect is limited to one use, the truncation is not. Both calls still return true:
    // that means a reply came, and the caller has to judge status and complete.
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "EndOfRoll.asp", "kind": "redirect:302", "times": 1},
                                               {"on": "EndOfHeader.asp", "kind": "truncated"}]})"));
    ASSERT_TRUE(session.Https(Method::Get, peer.BaseAddress() + "/EndOfRoll.asp?ID=1", "", reply, error));
    EXPECT_EQ(reply.status, 302);
    EXPECT_NE(reply.headers.find("Location: https://127.0.0.1:"), std::string::npos);

    ASSERT_TRUE(session.Https(Method::Get, peer.BaseAddress() + "/EndOfHeader.asp?File=1.txt&Size=1", "", reply, error));
    EXPECT_EQ(reply.status, 200);
    // A cut body is reported by complete and by the error text together, while the part that did
    // arrive stays in the reply.
    EXPECT_FALSE(reply.complete);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(reply.body.find("<EndOfHeaderResponse>"), std::string::npos);
}

TEST_F(NetPeer, StoresFilesPassiveAndActive)
{
    Session session(Trusting());
    int rollId = 0;
    FtpTarget target = StartRoll(session, rollId);
    std::string data = RandomBytes(300000);
    for (bool passive : {true, false}) {
        target.passive = passive;
        // Each mode gets its own file name, so the second comparison cannot pass on bytes left by
        // the first store.
        std::string name = std::to_string(rollId) + (passive ? "_01.NVQ" : "_02.NVQ");
        std::size_t offset = 0;
        std::string error;
        EXPECT_EQ(session.FtpStore(target, name, data.size(), From(data, offset), error), FtpOutcome::Stored) << error;
        EXPECT_EQ(peer.StoredPicture(rollId, name), data) << (passive ? "passive" : "active");
    }
}

TEST_F(NetPeer, ReportsFtpFailuresAndCancel)
{
    Session session(Trusting());
    int rollId = 0;
    // Kept const; the faulty targets below are copies with one field changed, so each case fails
    // for a single reason.
    const FtpTarget good = StartRoll(session, rollId);
    std::string data = RandomBytes(200000);
    std::string name = std::to_string(rollId) + "_01.NVQ";

    struct Case {
        const char* what;
        const char* switches;
        FtpTarget target;
        FtpSource source;
        FtpOutcome outcome;
    };
    // The sources in the table refer to this one variable, so it has to be declared before them
    // and live as long as they do.
    std::size_t offset = 0;
    FtpTarget wrongFolder = good;
    wrongFolder.folder = "/nowhere";
    FtpTarget wrongPassword = good;
    wrongPassword.password = "wrong";
    long calls = 0;
    Case cases[] = {
        {"refused login", R"({"faults": [{"on": "ftp-login", "kind": "refuse-login"}]})", good, From(data, offset),
         FtpOutcome::Failed},
        {"wrong password", "{}", wrongPassword, From(data, offset), FtpOutcome::Failed},
        {"missing folder", "{}", wrongFolder, From(data, offset), FtpOutcome::Failed},
        {"data connection cut", R"({"faults": [{"on": "ftp-data", "kind": "cut:50000"}]})", good,
         From(data, offset), FtpOutcome::Failed},
        {"cancelled", "{}", good,
         [&](char* buffer, std::size_t room) -> long {
             // The first two calls deliver full buffers and the third cancels, so the stop comes
             // after data has been handed over and not before the start.
             if (++calls > 2)
                 return kCancel;
             std::memset(buffer, 'x', room);
             return static_cast<long>(room);
         },
         FtpOutcome::Cancelled},
        {"unreadable source", "{}", good, [](char*, std::size_t) -> long { return kFail; }, FtpOutcome::Failed},
    };
    for (Case& c : cases) {
        // The switches are set for each case, "{}" included, so that a fault does not carry over
        // into the next one.
        ASSERT_TRUE(peer.SetSwitches(c.switches));
        // An earlier case may have moved the shared offset; without the reset the next source
        // would begin part-way or at the end.
        offset = 0;
        std::string error;
        EXPECT_EQ(session.FtpStore(c.target, name, data.size(), c.source, error), c.outcome) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(session.LastError(), 0) << c.what;
    }
    // The session recovers for the next transfer.
    ASSERT_TRUE(peer.SetSwitches("{}"));
    offset = 0;
    std::string error;
    EXPECT_EQ(session.FtpStore(good, name, data.size(), From(data, offset), error), FtpOutcome::Stored) << error;
    EXPECT_EQ(peer.StoredPicture(rollId, name), data);
    // A successful store clears the code that the last failure left behind.
    EXPECT_EQ(session.LastError(), 0);
}

TEST_F(NetPeer, AHeldTransferWaitsPartWayUntilTheSwitchIsTakenAway)
{
    Session session(Trusting());
    int rollId = 0;
    const FtpTarget target = StartRoll(session, rollId);
    const std::string data = RandomBytes(400000), name = std::to_string(rollId) + "_01.NVQ";
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-data", "kind": "hold:100000"}]})"));
    FtpOutcome outcome = FtpOutcome::Failed;
    std::string error;
    // FtpStore blocks while the peer holds the data, so it needs a thread of its own. That thread
    // writes outcome and error, and this one reads them only after join.
    std::thread sending([&] {
        std::size_t offset = 0;
        outcome = session.FtpStore(target, name, data.size(), From(data, offset), error);
    });
    bool held = false;
    // Looks at the log up to 200 times, 50 ms apart, so it gives up after about ten seconds.
    for (int i = 0; i < 200 && !held; ++i) {
        held = peer.RequestLog().find("FTP-HOLD ") != std::string::npos;
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(held);
    // The peer holds at 100000 of 400000 bytes, so the stored picture must still be short; a full
    // one would mean that the hold did nothing.
    EXPECT_LT(peer.StoredPicture(rollId, name).size(), data.size());
    ASSERT_TRUE(peer.SetSwitches("{}")); // released, whatever happened, so the thread ends
    sending.join();
    EXPECT_EQ(outcome, FtpOutcome::Stored) << error;
    EXPECT_EQ(peer.StoredPicture(rollId, name), data);
}

// A GET started beside a store runs while the store waits on the network:
// the store is held part-way until the fault is lifted, and only the GET's
// `ended`, called from inside the store, lifts it.
TEST_F(NetPeer, AStartedGetRunsBesideAStoreAndEndsWithinIt)
{
    SessionOptions options = Trusting();
    options.stallSeconds = 20; // a store that nothing releases fails instead of waiting out the minute
    Session session(options);
    int rollId = 0;
    const FtpTarget target = StartRoll(session, rollId);
    const std::string data = RandomBytes(400000), name = std::to_string(rollId) + "_01.NVQ";
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-data", "kind": "hold:100000"}]})"));
    HttpReply reply;
    std::string error;
    bool answered = false;
    int ended = 0;
    // Takes the reply first and then lifts the hold, which lets the surrounding store go on. It
    // has its own error string because the running FtpStore has been given the outer one.
    auto whenEnded = [&] {
        ++ended;
        std::string getError;
        answered = session.FinishStartedGet(reply, getError);
        EXPECT_EQ(session.LastError(), 0) << getError;
        EXPECT_TRUE(peer.SetSwitches("{}"));
    };
    ASSERT_TRUE(session.StartGet(peer.BaseAddress() + "/ContinueRoll.asp?ID=" + std::to_string(rollId), whenEnded,
                                 error))
        << error;
    // The first GET has not been taken yet, so a second start is refused and the first one stays
    // in place.
    EXPECT_FALSE(session.StartGet(peer.BaseAddress() + "/EndOfRoll.asp?ID=1", nullptr, error)); // one at a time
    std::size_t offset = 0;
    // No second thread is involved: the store itself must drive the GET and call whenEnded. If it
    // did not, the hold would stay and the store would fail after the 20 seconds without progress.
    EXPECT_EQ(session.FtpStore(target, name, data.size(), From(data, offset), error), FtpOutcome::Stored) << error;
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<ContinueRollResponse>"), std::string::npos);
    EXPECT_EQ(peer.StoredPicture(rollId, name), data);
    // The store ended last: its reply is the session's last.
    EXPECT_EQ(session.LastResponse().substr(0, 4), "226 ") << session.LastResponse();
    EXPECT_FALSE(session.FinishStartedGet(reply, error)); // nothing started

    // A started GET that reaches no server fails with its own code when it is taken.
    ASSERT_TRUE(session.StartGet("https://127.0.0.1:1/uploader/EndOfRoll.asp?ID=1", nullptr, error));
    EXPECT_FALSE(session.FinishStartedGet(reply, error));
    EXPECT_EQ(session.LastError(), kInternetCannotConnect);
    EXPECT_FALSE(error.empty());
}

TEST_F(NetPeer, RefusalsCarryTheServersReplyAndFailuresTheirCodes)
{
    Session session(Trusting());
    int rollId = 0;
    FtpTarget target = StartRoll(session, rollId);
    std::string data = RandomBytes(1000);
    std::size_t offset = 0;
    std::string error;
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-login", "kind": "refuse-login"}]})"));
    EXPECT_EQ(session.FtpStore(target, "1.NVQ", data.size(), From(data, offset), error), FtpOutcome::Failed);
    // This code says that the server itself refused; its own words are then found in LastResponse.
    EXPECT_EQ(session.LastError(), kInternetExtendedError);
    EXPECT_EQ(session.LastResponse().substr(0, 4), "530 ") << session.LastResponse();

    ASSERT_TRUE(peer.SetSwitches("{}"));
    // A new session starts without the refusal above, so the code checked below can only come from
    // the failed connection.
    Session nowhere(Trusting());
    FtpTarget closed = target;
    closed.port = 1; // nothing listens there
    EXPECT_EQ(nowhere.FtpStore(closed, "1.NVQ", data.size(), From(data, offset), error), FtpOutcome::Failed);
    EXPECT_EQ(nowhere.LastError(), kInternetCannotConnect);
}

TEST_F(NetPeer, DeletesAFileAndReportsARefusedDelete)
{
    Session session(Trusting());
    int rollId = 0;
    FtpTarget target = StartRoll(session, rollId);
    std::string data = RandomBytes(5000), error;
    std::size_t offset = 0;
    std::string name = std::to_string(rollId) + "_01.NVQ";
    // The file has to exist first, so that the later refusal is about permission and not about a
    // missing file.
    ASSERT_EQ(session.FtpStore(target, name, data.size(), From(data, offset), error), FtpOutcome::Stored) << error;
    ASSERT_EQ(peer.StoredPicture(rollId, name), data);
    // Roll logins may not delete: the server's refusal comes back.
    EXPECT_FALSE(session.FtpDelete(target, name, error));
    EXPECT_EQ(session.LastError(), kInternetExtendedError);
    EXPECT_EQ(session.LastResponse().substr(0, 4), "550 ") << session.LastResponse();
    EXPECT_FALSE(session.FtpDelete(target, "a\r\nRMD /", error)); // no command rides along
    // The code differs from the server's refusal above: a name with a line break is turned down by
    // the session as an invalid address.
    EXPECT_EQ(session.LastError(), kInternetInvalidUrl);
}

TEST_F(NetPeer, PlainGetIsHttp10WithoutProxyAndCapsTheBody)
{
    ::setenv("http_proxy", "http://127.0.0.1:1", 1); // ignored: the request goes straight to the server
    SessionOptions options;
    options.agent = "Uploader Client";
    Session session(options);
    HttpReply reply;
    std::string error;
    // The second question mark and the @ must reach the server as written; the request log is
    // searched for the same text below.
    std::string url = "http://127.0.0.1:" + std::to_string(peer.HttpPort()) + "/scripts/UpAuth.dll?GetAuth?P1=a@b";
    ASSERT_TRUE(session.HttpGet(url, reply, error)) << error;
    ::unsetenv("http_proxy");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.complete);
    EXPECT_EQ(reply.headers.substr(0, 8), "HTTP/1.0");
    EXPECT_NE(reply.body.find("ABBADABBAD00"), std::string::npos);
    EXPECT_NE(peer.RequestLog().find("HTTP GET /scripts/UpAuth.dll?GetAuth?P1=a@b"), std::string::npos);

    // Reaching the limit is no failure: the call returns true with at most 20 bytes of body, and
    // complete being false is the only sign of the cut.
    options.maxReplyBytes = 20;
    Session capped(options);
    ASSERT_TRUE(capped.HttpGet(url, reply, error));
    EXPECT_FALSE(reply.complete);
    EXPECT_LE(reply.body.size(), 20u);

    // No HTTPS through the plain call, and nothing listening gives its code.
    EXPECT_FALSE(session.HttpGet("https://127.0.0.1:" + std::to_string(peer.HttpsPort()) + "/", reply, error));
    EXPECT_FALSE(session.HttpGet("http://127.0.0.1:1/", reply, error));
    EXPECT_EQ(session.LastError(), kInternetCannotConnect);
}

TEST_F(NetPeer, ReplyTimeOutEndsAWaitWithTheTimeOutCode)
{
    SessionOptions options = Trusting();
    // One second is set against a login reply delayed by 2.5 seconds. The roll is started before
    // the delay is switched on, so only the store meets it.
    options.replyTimeoutSeconds = 1;
    Session session(options);
    int rollId = 0;
    FtpTarget target = StartRoll(session, rollId);
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-login", "kind": "delay:2500", "times": 1}]})"));
    std::string data = RandomBytes(100), error;
    std::size_t offset = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.FtpStore(target, "1.NVQ", data.size(), From(data, offset), error), FtpOutcome::Failed);
    EXPECT_EQ(session.LastError(), kInternetTimeout) << error;
    // The bound lies below the 2.5 second delay, which proves that the store gave up by itself and
    // did not wait for the late reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2300));
}

} // namespace
