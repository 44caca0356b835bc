/*
 * Checks the order log both as raw bytes and through CNVQLogFile. Le32, V1Record and V2Record
 * build the expected or damaged files by hand, independently of the class, and ReadAll walks a log
 * from ReadFirst to the last ReadNext and closes it. The tests cover both record versions, records
 * cut short, long logs, an append during a read, and when an append may replace the file and when
 * it must leave it alone. A fake clock fixes the times wherever whole files are compared with
 * expected records.
 */
#include "orderlogfile.h"

#include "platform/testing/fakeclock.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Lowest byte first, whatever the machine's own order: 2 becomes 02 00 00 00.
std::string Le32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Four numbers of 4 bytes, then the text and its zero byte. The length counts that zero byte, so
// an empty text has length 1 and its record takes 17 bytes.
std::string V2Record(uint32_t time, uint32_t roll, uint32_t level, const std::string& text)
{
    return Le32(time) + Le32(roll) + Le32(static_cast<uint32_t>(text.size() + 1)) + Le32(level) + text + '\0';
}

// The older record has no roll number, which leaves 12 bytes before the text.
std::string V1Record(uint32_t time, uint32_t level, const std::string& text)
{
    return Le32(time) + Le32(static_cast<uint32_t>(text.size() + 1)) + Le32(level) + text + '\0';
}

struct Read {
    OrderLogEntry entry;
    std::string text;
};

// The end of the log and a damaged record both end the loop, so callers tell them apart by the
// number of entries. Closing lets the same object start another read or append.
std::vector<Read> ReadAll(CNVQLogFile& log)
{
    std::vector<Read> out;
    Read r;
    for (bool ok = log.ReadFirst(r.entry, r.text); ok; ok = log.ReadNext(r.entry, r.text))
        out.push_back(r);
    log.Close();
    return out;
}

const std::string kHeader = std::string("gLTZ") + Le32(2);

TEST(OrderLogFile, WritesVersionTwoByteForByte)
{
    zvtest::FakeClock clock(1700000000);
    std::string path = zvtest::TestHome() + "order.log";
    CNVQLogFile log(path);
    EXPECT_EQ(log.Append(0, "Sent order ORDER.20240101.0001", 1001), 0);
    // The clock advances in milliseconds while the log keeps seconds: 5000 moves the time from
    // 1700000000 to 1700000005.
    clock.Advance(5000);
    EXPECT_EQ(log.Append(2, "", 0), 0);
    EXPECT_EQ(zvtest::ReadFile(path), kHeader + V2Record(1700000000, 1001, 0, "Sent order ORDER.20240101.0001") +
                                          V2Record(1700000005, 0, 2, ""));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(log.GetVersion(), 2);

    auto entries = ReadAll(log);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].entry.rollNumber, 1001u);
    EXPECT_EQ(entries[0].text, "Sent order ORDER.20240101.0001");
    EXPECT_EQ(entries[1].entry.length, 1u);
    EXPECT_EQ(entries[1].entry.level, 2u);
    EXPECT_EQ(entries[1].text, "");
}

TEST(OrderLogFile, ReadsVersionOneWithRollNumberZero)
{
    zvtest::FakeClock clock(1700000000);
    std::string path = zvtest::TestHome() + "old.log";
    // A version-1 file whose first record happens to be long enough to hold a "header".
    ASSERT_TRUE(zvtest::WriteFile(path, V1Record(900000000, 1, "first warning") + V1Record(900000060, 0, "second")));
    CNVQLogFile log(path);
    EXPECT_EQ(log.GetVersion(), 1);
    auto entries = ReadAll(log);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].entry.time, 900000000u);
    EXPECT_EQ(entries[0].entry.rollNumber, 0u);
    EXPECT_EQ(entries[0].entry.level, 1u);
    EXPECT_EQ(entries[0].text, "first warning");
    EXPECT_EQ(entries[1].text, "second");

    // Appending starts a version-2 log holding only the new entry.
    EXPECT_EQ(log.Append(0, "new", 7), 0);
    EXPECT_EQ(zvtest::ReadFile(path), kHeader + V2Record(1700000000, 7, 0, "new"));
}

TEST(OrderLogFile, StopsAtARecordCutShortAndAtHugeLengths)
{
    std::string path = zvtest::TestHome() + "cut.log";
    std::string whole = kHeader + V2Record(1, 2, 0, "complete");
    std::string cut = V2Record(3, 4, 1, "cut short");
    // The length field promises 10 bytes, "cut short" and its zero byte, but only the 7 of "cut
    // sho" are there. The record is dropped and the complete one before it is still returned.
    ASSERT_TRUE(zvtest::WriteFile(path, whole + cut.substr(0, cut.size() - 3)));
    CNVQLogFile log(path);
    auto entries = ReadAll(log);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "complete");

    // This length claims almost 4 GiB with a single byte behind it. Reading must simply end there,
    // with the first record kept.
    ASSERT_TRUE(zvtest::WriteFile(path, whole + Le32(5) + Le32(6) + Le32(0xFFFFFFF0u) + Le32(0) + "x"));
    EXPECT_EQ(ReadAll(log).size(), 1u);
}

TEST(OrderLogFile, ALongLogReadsWholeAcrossItsReadAheadPieces)
{
    // Lengths that do not divide the pieces, so records straddle every boundary,
    // and one record longer than a piece.
    std::string path = zvtest::TestHome() + "long.log";
    std::string bytes = kHeader;
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < 30000; ++i) {
        // From 0 to 96 letters and then the index, which makes each text unique, so a lost,
        // repeated or shifted record shows up at its position.
        texts.push_back(std::string(i % 97, char('a' + i % 26)) + std::to_string(i));
        if (i == 20000)
            texts.back() = std::string(300000, 'L');
        bytes += V2Record(i, i, i % 3, texts.back());
    }
    ASSERT_TRUE(zvtest::WriteFile(path, bytes));
    CNVQLogFile log(path);
    auto entries = ReadAll(log);
    // The sizes must agree before the loop indexes entries by the positions of texts.
    ASSERT_EQ(entries.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(entries[i].text, texts[i]) << i;
        ASSERT_EQ(entries[i].entry.rollNumber, i);
    }
}

TEST(OrderLogFile, AnAppendDuringAReadLosesNothing)
{
    std::string path = zvtest::TestHome() + "Uplinker.log";
    // Two objects on one path stand for a window showing the log while the program goes on writing
    // to it.
    CNVQLogFile writer(path), reader(path);
    ASSERT_EQ(writer.Append(0, "one", 0), 0);
    ASSERT_EQ(writer.Append(0, "two", 0), 0);
    Read r;
    ASSERT_TRUE(reader.ReadFirst(r.entry, r.text));
    // The reader is already past its first record here, and must still come upon "three" when it
    // gets to the end.
    EXPECT_EQ(writer.Append(1, "three", 5), 0);
    std::vector<std::string> seen{r.text};
    while (reader.ReadNext(r.entry, r.text))
        seen.push_back(r.text);
    EXPECT_TRUE(reader.Close());
    // The second Close has nothing left to close and says so.
    EXPECT_FALSE(reader.Close());
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(ReadAll(writer).size(), 3u);
}

TEST(OrderLogFile, KeepsALogItCannotOpenAndSaysSo)
{
    // A folder in the log's place cannot be opened for writing, by anyone.
    std::string path = zvtest::TestHome() + "folder.log";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_TRUE(zvtest::WriteFile(path + "/inside", "kept"));
    CNVQLogFile log(path);
    EXPECT_EQ(log.Append(0, "lost", 0), -1);
    EXPECT_EQ(zvtest::ReadFile(path + "/inside"), "kept");

    if (::geteuid() == 0)
        return; // permissions do not bind the superuser
    std::string locked = zvtest::TestHome() + "locked.log";
    CNVQLogFile readOnly(locked);
    ASSERT_EQ(readOnly.Append(0, "kept", 0), 0);
    std::string before = zvtest::ReadFile(locked);
    // The log is valid and only its permissions change. Failing to open it must not be treated
    // like a wrong version, where the file is replaced: the append gives -1 and the bytes stay.
    ASSERT_EQ(::chmod(locked.c_str(), 0400), 0);
    EXPECT_EQ(readOnly.Append(0, "lost", 0), -1);
    EXPECT_EQ(zvtest::ReadFile(locked), before);
}

TEST(OrderLogFile, ReplacesOnlyARealVersionMismatch)
{
    zvtest::FakeClock clock(1700000000);
    std::string path = zvtest::TestHome() + "other.log";
    // Any content without the magic and exactly version 2 is replaced by a new log. The last two
    // versions are negative when taken as signed numbers, so a check made only for versions above
    // 2 could miss them.
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"no magic", "not a log at all, just text"},
        {"later version", std::string("gLTZ") + Le32(3) + "future records"},
        {"version 0", std::string("gLTZ") + Le32(0) + "damaged"},
        {"version 0xFFFFFFFF", std::string("gLTZ") + Le32(0xFFFFFFFF) + "damaged header"},
        {"version 0x80000000", std::string("gLTZ") + Le32(0x80000000) + "damaged header"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(zvtest::WriteFile(path, c.content));
        CNVQLogFile log(path);
        EXPECT_EQ(log.Append(0, "fresh", 0), 0) << c.what;
        EXPECT_EQ(zvtest::ReadFile(path), kHeader + V2Record(1700000000, 0, 0, "fresh")) << c.what;
    }
    // A missing file is made anew, also after the log was deleted.
    ::unlink(path.c_str());
    CNVQLogFile log(path);
    // A missing file reports version 1 and has no entries, but the first append still writes a
    // version-2 header.
    EXPECT_EQ(log.GetVersion(), 1);
    Read r;
    EXPECT_FALSE(log.ReadFirst(r.entry, r.text));
    EXPECT_EQ(log.Append(1, "again", 0), 0);
    EXPECT_EQ(zvtest::ReadFile(path), kHeader + V2Record(1700000000, 0, 1, "again"));
}

} // namespace
