/*
 * Checks the string class: its inline buffer and growth, editing, searching, comparing,
 * formatting, scrambling, and its behaviour after a failed allocation. The capacity tests rest on
 * one rule: a text needs two bytes more than its length, one for the length byte before it and one
 * for the final NUL. NoMemory and Fail switch allocation failures on for a scope, which is how the
 * tests bring a string into its error state.
 */
#include "gqstring.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

const platform::StringTable& framework_test_strings();

namespace {
// Makes every later allocation fail while it lives.
struct NoMemory {
    // 0 makes the very next allocation fail and -1 turns the failures off again. The setting
    // outlives the statement that makes it, so the destructor has to restore it even when an
    // assertion leaves the test early.
    NoMemory() { platform::FailAllocationsAfter(0); }
    ~NoMemory() { platform::FailAllocationsAfter(-1); }
};

// Makes s lose its buffer to a failed allocation.
void Fail(GQString& s)
{
    NoMemory none;
    // 40 characters are more than the 14 that fit inline, so the assignment has to allocate and
    // fails.
    s = std::string(40, 'y').c_str();
}
} // namespace

TEST(GQString, InlineBufferHoldsFourteenCharacters)
{
    GQString empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCapacity(), 16u);
    EXPECT_STREQ(empty.CStr(), "");

    NoMemory none; // texts that fit inline need no allocation
    GQString fourteen("abcdefghijklmn");
    EXPECT_TRUE(fourteen.IsValid());
    EXPECT_EQ(fourteen.GetCapacity(), 16u);
    // 15 characters need 17 bytes, one more than the inline buffer has.
    GQString fifteen("abcdefghijklmno");
    EXPECT_FALSE(fifteen.IsValid());
}

TEST(GQString, CapacityFollowsTheSizeInStepsOf16)
{
    struct Case {
        // Capacity is length plus 2, rounded up to a multiple of 16: 14 gives 16, 15 gives 17 and
        // so 32, 300 gives 302 and so 304.
        int length;
        uint32_t capacity;
    } cases[] = {{0, 16}, {14, 16}, {15, 32}, {30, 32}, {31, 48}, {300, 304}};
    for (auto c : cases) {
        GQString s(std::string(c.length, 'a').c_str());
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.length;
        EXPECT_EQ(s.GetLength(), c.length);
    }
}

TEST(GQString, LengthByteIsCappedAt255)
{
    GQString shortText("abc");
    // The byte just before the text holds its length. It cannot count beyond 255, so GetLength has
    // to be used for longer texts.
    EXPECT_EQ(static_cast<unsigned char>(shortText.CStr()[-1]), 3);
    GQString longText(std::string(300, 'a').c_str());
    EXPECT_EQ(static_cast<unsigned char>(longText.CStr()[-1]), 255);
    // An unsigned char array selects the constructor for length-prefixed text: the first byte is
    // the count, and no NUL follows the four letters.
    const unsigned char prefixed[] = {4, 'w', 'x', 'y', 'z'};
    GQString fromPrefixed(prefixed);
    EXPECT_STREQ(fromPrefixed.CStr(), "wxyz");
    EXPECT_EQ(static_cast<unsigned char>(fromPrefixed.CStr()[-1]), 4);
}

TEST(GQString, EditingOperations)
{
    // Position 6 is the end of "abcdef": a character can be inserted there but not at 7, and
    // deleting there removes nothing. Two rows pass the string's own buffer as the source, so the
    // source must still be readable while the target changes.
    struct Case {
        const char* name;
        void (*edit)(GQString&);
        const char* result;
    } cases[] = {
        {"delete inside", [](GQString& s) { s.Delete(1, 2); }, "adef"},
        {"delete past the end", [](GQString& s) { s.Delete(6, 1); }, "abcdef"},
        {"delete count past the end", [](GQString& s) { s.Delete(4, 100); }, "abcd"},
        {"delete negative position", [](GQString& s) { s.Delete(-1, 2); }, "abcdef"},
        {"insert at the length appends", [](GQString& s) { s.InsertChar(6, 'g'); }, "abcdefg"},
        {"insert past the length", [](GQString& s) { s.InsertChar(7, 'g'); }, "abcdef"},
        {"insert string", [](GQString& s) { s.Insert(2, GQString("XY")); }, "abXYcdef"},
        {"insert itself", [](GQString& s) { s.Insert(0, s); }, "abcdefabcdef"},
        {"append", [](GQString& s) { s += GQString("gh"); }, "abcdefgh"},
        {"upper", [](GQString& s) { s.MakeUpper(); }, "ABCDEF"},
        {"assign from inside", [](GQString& s) { s = s.CStr() + 2; }, "cdef"},
    };
    for (const auto& c : cases) {
        GQString s("abcdef");
        c.edit(s);
        EXPECT_STREQ(s.CStr(), c.result) << c.name;
        EXPECT_EQ(s.GetLength(), static_cast<int>(std::strlen(c.result))) << c.name;
    }
}

TEST(GQString, GrowsByDoublingAndShrinksByHalving)
{
    GQString s("abcdefghijklmn"); // size 16, capacity 16
    s.InsertChar(14, 'o');
    EXPECT_EQ(s.GetCapacity(), 32u);
    // The length goes from 15 to 35, so 37 bytes are needed and 32 doubles to 64.
    for (int i = 0; i < 20; ++i)
        s.InsertChar(s.GetLength(), 'x');
    EXPECT_EQ(s.GetCapacity(), 64u);
    s.Delete(0, 30); // size 7: halves once per call
    // Five characters are left. They would fit in 16 bytes, but one call only goes from 64 to 32;
    // the next Delete takes the second step.
    EXPECT_EQ(s.GetCapacity(), 32u);
    s.Delete(0, 1);
    EXPECT_EQ(s.GetCapacity(), 16u);
    EXPECT_STREQ(s.CStr(), "xxxx");
}

TEST(GQString, SubstringsAndSearch)
{
    GQString s("abcdef");
    EXPECT_STREQ(s.Mid(4, 10).CStr(), "ef");
    EXPECT_STREQ(s.Mid(6, 1).CStr(), "");
    EXPECT_STREQ(s.Mid(1, 0).CStr(), "");
    EXPECT_STREQ(s.Left(-3).CStr(), "");
    EXPECT_STREQ(s.Left(2).CStr(), "ab");
    // A substring gets just the 2 + 2 bytes it needs, not the usual minimum of 16.
    EXPECT_EQ(s.Left(2).GetCapacity(), 4u);
    EXPECT_STREQ(s.Left(9).CStr(), "abcdef");
    EXPECT_STREQ((GQString("ab") + GQString("cd")).CStr(), "abcd");
    EXPECT_EQ(s.ReverseFind('c'), 2);
    EXPECT_EQ(s.ReverseFind('z'), -1);

    struct Case {
        const char* text;
        const char* pattern;
        // Mode 1 ignores the case of ASCII letters only: ".JPG" finds ".jpg", but "ärger" does not
        // find "Ärger". In "Größe.jpg" the match is at 7, because ö and ß take two bytes each.
        int mode;
        int found;
        int pos;
    } cases[] = {
        {"abc", "", 0, 1, 0},
        {"abc", "B", 1, 1, 1},
        {"abc", "B", 0, 0, -1},
        {"aabaabaaab", "aaab", 0, 1, 6},
        {"abcabd", "abd", 0, 1, 3},
        {"ab", "abc", 0, 0, -1},
        // Byte positions in UTF-8 text, usable with Mid and Delete.
        {"Größe.jpg", ".JPG", 1, 1, 7},
        {"über Ärger", "ärger", 1, 0, -1},
        {"über Ärger", "Ärger", 0, 1, 6},
    };
    for (const auto& c : cases) {
        int pos = -1;
        EXPECT_EQ(GQString(c.text).Find(c.pattern, &pos, c.mode), c.found) << c.text << " / " << c.pattern;
        EXPECT_EQ(pos, c.pos) << c.text << " / " << c.pattern;
    }
}

TEST(GQString, Comparisons)
{
    GQString s("Photo");
    EXPECT_EQ(s.Compare("Photo"), 0);
    EXPECT_LT(s.Compare("photo"), 0);
    EXPECT_EQ(s.Compare("PHOTO", true), 0);
    EXPECT_GT(s.Compare(GQString("Pho")), 0);
    EXPECT_EQ(s.CompareN("hot", 1, 4, false), 0);
    EXPECT_EQ(s.CompareN("HOTO", 1, -1, true), 0);
    // The comparison starts at position 1, at "hoto". With case ignored, t sorts before x and
    // after a, which gives -1 here and 1 in the next line.
    EXPECT_EQ(s.CompareN("HOX", 1, 4, true), -1);
    EXPECT_EQ(s.CompareN("HOA", 1, 4, true), 1);
    // A string that lost its buffer equals nothing, not even an empty text.
    GQString failed;
    Fail(failed);
    EXPECT_NE(failed.Compare(""), 0);
    EXPECT_NE(failed.Compare(GQString()), 0);
    EXPECT_NE(GQString().Compare(failed), 0);
    EXPECT_NE(failed.CompareN("", 0, -1, true), 0);
}

TEST(GQString, GetTextAlwaysTerminates)
{
    GQString s("abcdef");
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    // The count includes the NUL: 7 bytes take the six letters whole, while 4 leave room for
    // three.
    s.GetText(buffer, 7);
    EXPECT_STREQ(buffer, "abcdef");
    s.GetText(buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    GQString utf8("aü"); // 'ü' is two bytes: never cut in half
    // Two bytes are left for text, but "a" and "ü" need three, so "ü" is dropped whole.
    utf8.GetText(buffer, 3);
    EXPECT_STREQ(buffer, "a");
}

TEST(GQString, ErrorFlagIsSticky)
{
    GQString s("abc");
    Fail(s);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.CStr(), "");
    // Later operations do nothing even with memory back.
    s = "abc";
    s.InsertChar(0, 'x');
    s += GQString("d");
    s.Delete(0, 1);
    EXPECT_STREQ(s.CStr(), "abc");
    EXPECT_STREQ(s.Mid(0, 2).CStr(), "");
    EXPECT_STREQ(s.CharPtrAt(0), "");
    char buffer[4] = "zzz";
    // The buffer is not written at all, not even with a NUL, so a caller must have filled it
    // beforehand.
    s.GetText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "zzz");
    // A copy starts with a clear flag.
    GQString copy(s);
    copy.InsertChar(3, 'd');
    EXPECT_STREQ(copy.CStr(), "abcd");
}

TEST(GQString, FormatUpToItsLimit)
{
    GQString s("keep");
    s.Format("%s", "");
    EXPECT_STREQ(s.CStr(), "keep") << "empty output leaves the string";
    s.Format("%d-%s", 42, "x");
    EXPECT_STREQ(s.CStr(), "42-x");
    // 32638 characters is the longest output accepted. The "!" below makes it one longer, and the
    // earlier text is kept.
    std::string big(32638, 'a');
    s.Format("%s", big.c_str());
    EXPECT_EQ(s.GetLength(), 32638);
    s.Format("%s!", big.c_str());
    EXPECT_EQ(s.GetLength(), 32638) << "output past the largest buffer is refused";

    platform::SetCurrentStringTable(&framework_test_strings());
    // An unsigned first argument selects the overload that looks the format up by number in the
    // current string table, which is why the table is set first.
    s.Format(1u, 3, "Berlin");
    EXPECT_STREQ(s.CStr(), "3 pictures in Berlin");
    s.Format(99u, 3);
    EXPECT_STREQ(s.CStr(), "3 pictures in Berlin") << "a missing format changes nothing";
    EXPECT_EQ(s.LoadString(2), 1);
    EXPECT_STREQ(s.CStr(), "plain text");
    EXPECT_EQ(s.LoadString(99), 0);
    EXPECT_STREQ(s.CStr(), "plain text");
    platform::SetCurrentStringTable(nullptr);
}

TEST(GQString, ScrambleRoundTripsWithBothEscapes)
{
    // The literal is split because a hex escape takes in each hex digit that follows it: "\x0e8"
    // would be read as a single character.
    const char* key = "\x07Zq\x13L9\x1et\x02Rw\x0e"
                      "8j\x15";
    struct Case {
        const char* text;
        // A zero byte would end the text early, so it is written as an N pair. N itself then has
        // to be doubled, or unscrambling could not tell a plain N from the start of a pair.
        const char* scrambled;
    } cases[] = {
        // 'Z' XOR 'Z' is 0 -> "N!"; '\x07' ^ 'I' is 'N' -> "NN".
        {"IZ", "NNN!"},
        {"", ""},
    };
    for (const auto& c : cases) {
        GQString s(c.text);
        EXPECT_EQ(s.ScrambleWithKey(key), 1);
        EXPECT_STREQ(s.CStr(), c.scrambled);
        EXPECT_EQ(s.UnscrambleWithKey(key), 1);
        EXPECT_STREQ(s.CStr(), c.text);
    }
    // Longer than the key, and every byte value that may appear in a text.
    std::string all;
    // Zero is left out because it would end the text. Three rounds give 765 bytes, so the same
    // byte value also meets different key positions.
    for (int round = 0; round < 3; ++round)
        for (int b = 1; b < 256; ++b)
            all += static_cast<char>(b);
    GQString s(all.c_str());
    s.ScrambleWithKey(key);
    EXPECT_EQ(std::strlen(s.CStr()), static_cast<size_t>(s.GetLength())) << "no NUL inside";
    s.UnscrambleWithKey(key);
    EXPECT_EQ(std::string(s.CStr()), all);

    GQString unchanged("abc");
    EXPECT_EQ(unchanged.ScrambleWithKey(""), 0);
    EXPECT_STREQ(unchanged.CStr(), "abc");
}
