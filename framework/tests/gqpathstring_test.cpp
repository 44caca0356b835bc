/*
 * Checks how a path is split into its parts, how a trailing separator is added and how new file
 * names are judged. Slash paths and drive-letter paths with backslashes go through the same calls.
 * The table-driven tests build a new GQPathString for each row, so one row cannot affect the next.
 */
#include "gqpathstring.h"

#include "platform/resourcetables/resourcestrings.h"

#include <gtest/gtest.h>

#include <string>

const platform::StringTable& quelvar_strings();

TEST(GQPathString, TakesPathsApart)
{
    // A name without a folder gives "." as its parent but an empty directory. GetParentFolder
    // keeps the drive where GetDirectory drops it: "D:\a.jpg" gives "D:\" and "\". The extension
    // starts at the last dot of the file name alone, so "/my.photos/a" has none, while ".profile"
    // is all extension with an empty base name.
    struct Case {
        const char* path;
        const char* fileName;
        const char* extension;
        const char* baseName;
        const char* parent;         // without trailing separator
        const char* parentTrailing; // with
        const char* directory;      // without trailing separator
    } cases[] = {
        {"/photos/trip/a.jpg", "a.jpg", ".jpg", "a", "/photos/trip", "/photos/trip/", "/photos/trip"},
        {"/a.jpg", "a.jpg", ".jpg", "a", "/", "/", "/"},
        {"a.jpg", "a.jpg", ".jpg", "a", ".", "./", ""},
        {"photos/a.tar.gz", "a.tar.gz", ".gz", "a.tar", "photos", "photos/", "photos"},
        {"/my.photos/a", "a", "", "a", "/my.photos", "/my.photos/", "/my.photos"},
        {"/home/ann/.profile", ".profile", ".profile", "", "/home/ann", "/home/ann/", "/home/ann"},
        // Stored by the original programs.
        {"D:\\photos\\trip\\a.jpg", "a.jpg", ".jpg", "a", "D:\\photos\\trip", "D:\\photos\\trip\\", "\\photos\\trip"},
        {"D:\\a.jpg", "a.jpg", ".jpg", "a", "D:\\", "D:\\", "\\"},
        {"D:a.jpg", "a.jpg", ".jpg", "a", ".", "./", ""},
    };
    for (const auto& c : cases) {
        GQPathString p(c.path);
        EXPECT_STREQ(p.GetFileName(), c.fileName) << c.path;
        EXPECT_STREQ(p.GetExtension(), c.extension) << c.path;
        EXPECT_STREQ(p.GetBaseName(), c.baseName) << c.path;
        EXPECT_STREQ(p.GetParentFolder(false), c.parent) << c.path;
        EXPECT_STREQ(p.GetParentFolder(true), c.parentTrailing) << c.path;
        EXPECT_STREQ(p.GetDirectory(false), c.directory) << c.path;
    }
}

TEST(GQPathString, TrailingSeparator)
{
    GQPathString p("/photos");
    // The result is 1 while the separator is missing, whether or not the argument lets it be
    // added, and 0 once it is there.
    EXPECT_EQ(p.EnsureTrailingBackslash(false), 1);
    EXPECT_STREQ(p.CStr(), "/photos");
    EXPECT_EQ(p.EnsureTrailingBackslash(true), 1);
    EXPECT_STREQ(p.CStr(), "/photos/");
    EXPECT_EQ(p.EnsureTrailingBackslash(true), 0);
    std::string stored = "D:\\photos";
    // The added character follows the separators already in the text: a backslash here, a slash
    // for "/photos" above.
    EXPECT_EQ(GQPathString::AppendBackslashIfMissing(stored, true), 1);
    EXPECT_EQ(stored, "D:\\photos\\");
}

TEST(GQPathString, VolumeLabelFallsBackToTheDriveOrMountPoint)
{
    EXPECT_STREQ(GQPathString("Q:\\nowhere\\a.jpg").GetVolumeLabel(), "Q");
    std::string label = GQPathString("/").GetVolumeLabel();
    EXPECT_FALSE(label.empty());
}

TEST(GQPathString, ValidatesNewFileNames)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    using P = GQPathString;
    // 64 characters is the longest length accepted: this name passes, and one more "a" gives
    // kNameTooLong. Characters are counted, not bytes, so 64 two-byte letters pass as well.
    std::string longName(64, 'a');
    std::string wide;
    for (int i = 0; i < 64; ++i)
        wide += "é"; // 64 characters, 128 bytes
    struct Case {
        std::string name;
        P::FileNameCheck check;
    } cases[] = {
        {"readme.txt", P::kNameValid},
        {".hidden", P::kNameBad},
        {"", P::kNameBad},
        {longName, P::kNameValid},
        {longName + "a", P::kNameTooLong},
        {wide, P::kNameValid},
        {std::string(64, 'a') + "\xF0\x9F\x93\xB7", P::kNameTooLong},
        {"a:b.txt", P::kNameBad},
        {"what?.jpg", P::kNameBad},
        {"say \"cheese\".jpg", P::kNameBad},
        {"a/b", P::kNameBad},
        {"a\\b", P::kNameBad},
        {"a|b", P::kNameBad},
        {"CON", P::kNameReserved},
        {"con.txt", P::kNameReserved},
        {"Clock$", P::kNameReserved},
        {"com1", P::kNameReserved},
        {"LPT9.txt", P::kNameReserved},
        {"com0", P::kNameValid},
        {"com10", P::kNameValid},
        {"comx", P::kNameValid},
        {"console", P::kNameValid},
        // 64 characters of four bytes each: more than a file system holds.
        {[] {
             std::string s;
             // 64 times 4 is 256 bytes. The character count is still within the limit, so the
             // answer is kNameBad and not kNameTooLong.
             for (int i = 0; i < 64; ++i)
                 s += "\xF0\x9F\x93\xB7";
             return s;
         }(),
         P::kNameBad},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GQPathString(c.name.c_str()).ValidateFileName(), c.check) << c.name;
    platform::SetCurrentStringTable(nullptr);
}
