/*
 * Checks the upload work with no window in front of it: reading the authorisation reply, keeping
 * the key record in the settings, wording errors, encoding query text, setting time-outs and
 * reporting progress. For the reply tests the helpers play the service's side: one joins the
 * fields, one enciphers and wraps them, and one makes a second valid key record to set against the
 * built-in one. The last test runs a whole transfer against a local peer, with an observer that
 * moves a fake clock, so the estimates it is shown can be worked out exactly.
 */
#include "authkeyrecord.h"
#include "base64codec.h"
#include "rc5keytable.h"
#include "sendwelltexts.h"
#include "uploadwork.h"

#include "platform/net/interneterror.h"
#include "platform/net/session.h"
#include "platform/system/registry.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/testhome.h"
#include "tools/servicepeer/servicepeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

std::string Base64(const std::vector<uint8_t>& bytes)
{
    std::vector<char> text(Base64Codec::EncodedSize(bytes.size()));
    Base64Codec::Encode(bytes.data(), bytes.size(), text.data());
    // Built from a C string, so it relies on Encode ending its text with a zero inside the
    // EncodedSize bytes.
    return text.data();
}

// A reply body as the service writes it: the fields joined, enciphered with
// the built-in record on whole blocks, base64, between the markers.
std::string Reply(const std::string& joined)
{
    std::vector<uint8_t> record = AuthKeyRecord();
    CRC5KeyTable table;
    EXPECT_TRUE(table.Import(record.data(), record.size()));
    std::vector<uint8_t> bytes(joined.begin(), joined.end());
    // The division drops a remainder, so a tail shorter than 8 bytes travels as it is: of 45
    // bytes, 5 blocks are enciphered and the last 5 bytes are not.
    table.Encrypt(bytes.data(), bytes.size() / 8);
    return "<html>\r\nABBADABBAD00" + Base64(bytes) + "ABBADABBAD00\r\n</html>";
}

// A valid 148-byte record that differs from the built-in one: three header words (checksum, 16,
// word count 34) in 12 bytes, then 34 words of patterned bytes, 136 in all.
std::vector<uint8_t> FileRecord()
{
    std::vector<uint8_t> record(148);
    uint32_t words[3] = {0, 16, 34};
    std::memcpy(record.data(), words, 12);
    for (std::size_t i = 12; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i * 31);
    uint32_t crc = 0;
    {
        // The checksum covers the whole record with its own word still zero, so the body must be
        // filled before this and the result stored only afterwards.
        std::vector<uint8_t> zeroed = record;
        // CRC-32 as the record check computes it.
        uint32_t c = 0xFFFFFFFFu;
        for (uint8_t b : zeroed) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        crc = ~c;
    }
    std::memcpy(record.data(), &crc, 4);
    return record;
}

// Puts the separator between fields only, with none at the start or the end.
std::string Joined(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "|" : "") + fields[i];
    return out;
}

} // namespace

TEST(UploadAuthReply, ReadsSevenFieldsAndRefusesWhatIsNotAnAuthorisation)
{
    std::vector<uint8_t> record = FileRecord();
    ASSERT_TRUE(CRC5KeyTable::CheckRecord(record.data(), record.size()));
    std::vector<uint8_t> changed = record;
    // One flipped bit in the body, with the stored checksum left as it was.
    changed[60] ^= 4;
    std::vector<uint8_t> wrongCount = record;
    // Byte 8 is the low byte of the third header word, so the count goes from 34 to 33.
    wrongCount[8] = 33;
    const std::vector<std::string> good = {"OK", "up0001", "127.0.0.1:2121", "/dir", "user", "pass", Base64(record)};
    std::vector<std::string> six(good.begin(), good.end() - 1);
    std::vector<std::string> badKey = good, badCount = good;
    badKey[6] = Base64(changed);
    badCount[6] = Base64(wrongCount);

    // Empty fields are skipped rather than kept as blanks, so the doubled separators still leave
    // seven fields. The single-marker body is cut at the last marker, which leaves the opening one
    // with nothing to close it.
    struct {
        const char* what;
        std::string body;
        bool ok;
    } cases[] = {
        {"seven fields", Reply(Joined(good)), true},
        {"empty fields between separators vanish", Reply("OK||up0001|127.0.0.1:2121|/dir|user||pass|" + good[6]), true},
        {"the marker once", Reply(Joined(good)).substr(0, Reply(Joined(good)).rfind("ABBADABBAD00")), false},
        {"no marker", "<html>nothing</html>", false},
        {"six fields", Reply(Joined(six)), false},
        {"a key record with a changed word", Reply(Joined(badKey)), false},
        {"a key record with a wrong word count", Reply(Joined(badCount)), false},
    };
    for (auto& c : cases) {
        UploadAuthFields fields;
        EXPECT_EQ(ReadUploadAuthReply(c.body, AuthKeyRecord(), fields), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(fields.baseName, "up0001") << c.what;
            EXPECT_EQ(fields.ftpHost, "127.0.0.1:2121");
            EXPECT_EQ(fields.directory, "/dir");
            EXPECT_EQ(fields.user, "user");
            EXPECT_EQ(fields.password, "pass");
            EXPECT_EQ(fields.keyRecord, record);
        }
    }
    // Another built-in record cannot read it.
    std::vector<uint8_t> other = FileRecord();
    // Reply enciphers with the record AuthKeyRecord returns, so the same body that was accepted
    // above must fail under a different key.
    UploadAuthFields fields;
    EXPECT_FALSE(ReadUploadAuthReply(Reply(Joined(good)), other, fields));
}

TEST(AuthKeyRecord, WrittenToTheSettingsWhenAbsentAndReadFromThem)
{
    namespace reg = platform::registry;
    // Has to come before the first AuthKeyRecord call, which stores the record as a side effect,
    // and needs settings that start without the value.
    EXPECT_FALSE(reg::GetBinary(reg::Hive::CurrentUser, kSendwellKey, kAuthKeyValue));
    std::vector<uint8_t> record = AuthKeyRecord();
    ASSERT_EQ(record.size(), 148u);
    EXPECT_TRUE(CRC5KeyTable::CheckRecord(record.data(), record.size()));
    EXPECT_EQ(reg::GetBinary(reg::Hive::CurrentUser, kSendwellKey, kAuthKeyValue), record);
    // A valid record already in the settings wins over the built-in one and is returned unchanged.
    std::vector<uint8_t> other = FileRecord();
    ASSERT_TRUE(reg::SetBinary(reg::Hive::CurrentUser, kSendwellKey, kAuthKeyValue, other.data(), other.size()));
    EXPECT_EQ(AuthKeyRecord(), other);
}

TEST(FormatInternetError, NamesPaddedTextsBelowTheRangeAndTheServersReply)
{
    // One string serves every call, so the exact comparisons also show that each call replaces the
    // old text instead of adding to it.
    std::string text;
    int named = 0;
    for (int code = 12000; code <= 12171; ++code) {
        ASSERT_TRUE(FormatInternetError(code, "HttpSend", "", text));
        // This code is worded by number with the server's reply after it, even though it lies in
        // the range of named codes, so it is checked separately below.
        if (code == 12003)
            continue;
        if (const char* name = platform::net::InternetErrorName(code)) {
            ++named;
            std::string padded = name;
            padded.resize(40, ' ');
            EXPECT_EQ(text, "HttpSend error " + padded + "\n") << code;
        } else {
            EXPECT_EQ(text, "HttpSend error " + std::to_string(code) + "\n") << code;
        }
    }
    EXPECT_EQ(named, 68); // and 12003, which carries the server's reply
    ASSERT_TRUE(FormatInternetError(12002, "HttpSend", "", text));
    // The name has 22 characters, so 18 spaces fill it to 40 before the line break.
    EXPECT_EQ(text, "HttpSend error ERROR_INTERNET_TIMEOUT                  \n");
    // The reply follows the number's line as received, keeping its own line ending and gaining no
    // other.
    ASSERT_TRUE(FormatInternetError(12003, "HttpSend", "550 No such file.\r\n", text));
    EXPECT_EQ(text, "HttpSend error 12003\n550 No such file.\r\n");
    ASSERT_TRUE(FormatInternetError(12003, "HttpSend", "", text));
    EXPECT_EQ(text, "HttpSend error 12003\n");
    ASSERT_TRUE(FormatInternetError(8, "InternetReadFile", "", text));
    EXPECT_EQ(text, std::string("InternetReadFile error ") + platform::net::InternetErrorText(8) + "\n");
}

TEST(UploadWork, QueryTextCannotChangeTheRequest)
{
    // Escaping works byte by byte: "&" becomes %26 and so cannot begin another parameter, CR LF
    // cannot end the request line, and the two UTF-8 bytes of "Ü" give %C3%9C. "@" and "." pass
    // through.
    struct {
        const char *in, *out;
    } cases[] = {{"ann@example.com", "ann@example.com"},
                 {"a+b@x.org", "a%2Bb@x.org"},
                 {"a&P2=x#y z", "a%26P2%3Dx%23y%20z"},
                 {"a\r\nHost: evil", "a%0D%0AHost%3A%20evil"},
                 {"Ünal@x", "%C3%9Cnal@x"}};
    for (auto& c : cases)
        EXPECT_EQ(EncodeQueryText(c.in), c.out) << c.in;
}

TEST(UploadWork, TimeOutAboveZeroSetsEveryWaitAndOtherwiseKeepsTheDefaults)
{
    // Compared with a default-made object, not fixed numbers, so the test still holds if the
    // defaults change.
    platform::net::SessionOptions defaults;
    for (int32_t t : {-1, 0}) {
        auto o = FtpSessionOptions(t);
        EXPECT_EQ(o.connectTimeoutSeconds, defaults.connectTimeoutSeconds);
        EXPECT_EQ(o.replyTimeoutSeconds, defaults.replyTimeoutSeconds);
        EXPECT_EQ(o.stallSeconds, defaults.stallSeconds);
    }
    auto o = FtpSessionOptions(30);
    EXPECT_EQ(o.connectTimeoutSeconds * 1000, 30000);
    EXPECT_EQ(o.replyTimeoutSeconds * 1000, 30000);
    EXPECT_EQ(o.stallSeconds * 1000, 30000);
    EXPECT_EQ(o.agent, "Uploader Demo App");
}

TEST(UploadWork, TimeLeftIsHoursWithinADayMinutesAndSeconds)
{
    EXPECT_EQ(FormatTimeLeft(0), "00 hr 00 min 00 sec");
    EXPECT_EQ(FormatTimeLeft(3725), "01 hr 02 min 05 sec");
    // 90000 seconds are 25 hours; whole days are dropped, which leaves 1.
    EXPECT_EQ(FormatTimeLeft(90000), "01 hr 00 min 00 sec");
}

namespace {
// Records what the transfer shows; each piece takes a second of the fake clock.
struct Recorder : UploadObserver {
    explicit Recorder(zvtest::FakeClock& clock) : clock(clock) {}
    void PumpEvents() override
    {
        ++pumps;
        // Pumping is what moves the time here, so the pump count doubles as the seconds elapsed,
        // and ShowProgress records it as such.
        clock.Advance(1000);
    }
    bool IsCancelled() override { return pumps > cancelAfter; }
    void ShowProgress(int percent, long left) override { shown.push_back({percent, left, pumps}); }
    zvtest::FakeClock& clock;
    int pumps = 0;
    // Far above the number of pieces sent here, so IsCancelled stays false throughout.
    int cancelAfter = 1 << 30;
    struct Shown {
        int percent;
        long left;
        int seconds; // of the fake clock since the start
    };
    std::vector<Shown> shown;
};
} // namespace

TEST(UploadWork, ProgressMovesOnlyWhenTheWholePercentGrows)
{
    zvtest::ServicePeer peer;
    ASSERT_TRUE(peer.Ready());
    zvtest::FakeClock clock;
    std::string path = zvtest::TestHome() + "file.bin";
    // 150 pieces and a tail: many pieces do not grow the whole percent.
    const std::size_t pieces = 150, size = pieces * UploadWork::kPieceBytes + 1001;
    std::string data(size, '\0');
    std::mt19937 gen(5);
    for (char& c : data)
        c = static_cast<char>(gen());
    ASSERT_TRUE(zvtest::WriteFile(path, data));

    UploadWork work(path, "127.0.0.1:" + std::to_string(peer.HttpPort()), "ann@example.com", -1);
    Recorder recorder(clock);
    ASSERT_TRUE(work.Run(recorder)) << work.ErrorText();
    EXPECT_EQ(recorder.pumps, static_cast<int>(pieces + 1)); // one look at the window per piece

    // What the window must have been shown: position 0, then each piece that grew the whole percent.
    std::vector<int> expected = {0};
    // With 151 pieces each adds about two thirds of a percent: piece 1 gives 0, pieces 2 and 3
    // both give 1, so the third adds no entry. The cap at the file's size makes the short last
    // piece land on exactly 100.
    for (std::size_t piece = 1; piece <= pieces + 1; ++piece) {
        uint64_t sent = std::min<uint64_t>(piece * UploadWork::kPieceBytes, size);
        int percent = static_cast<int>(sent * 100 / size);
        if (percent > expected.back())
            expected.push_back(percent);
    }
    std::vector<int> shown;
    for (auto& s : recorder.shown) {
        shown.push_back(s.percent);
        // The opening entry at 0 is left out, as the estimate divides by the percent.
        if (s.percent > 0) {
            // Time so far per percent, times the percent still to go, cut to whole seconds: 60
            // seconds at 40 percent leave 60 / 40 * 60 = 90.
            long left = s.percent <= 99 ? static_cast<long>(static_cast<double>(s.seconds) / s.percent * (100 - s.percent))
                                       : 0;
            EXPECT_EQ(s.left, left) << s.percent;
        }
    }
    EXPECT_EQ(shown, expected);
    // Whole percents allow at most 101 entries, so fewer than 150 shows that some pieces passed
    // without an update.
    EXPECT_LT(shown.size(), pieces);
    std::vector<std::string> issued = peer.IssuedUploads();
    // One run asks for exactly one authorisation, and its name is the one the stored file is
    // looked up by.
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(peer.StoredUpload(issued[0], ".ztu").size(), data.size());
}
