/*
 * Checks where the per-user, document, desktop and program folders lie and who may enter the
 * per-user ones. Expected paths are built from the test home, which ends in a slash, and the tests
 * steer the answers through environment variables of their own process. The first test needs the
 * XDG variables to point below the test home already.
 */
#include "folders.h"

#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Masks off the file type bits, so the result can be compared with a plain permission value
    // such as 0700.
    return st.st_mode & 0777;
}

} // namespace

TEST(Folders, PerUserFoldersFollowXdgAndArePrivate)
{
    const std::string& home = zvtest::TestHome();
    EXPECT_EQ(platform::ConfigFolder(), home + "config/Zentova/");
    EXPECT_EQ(platform::CacheFolder(), home + "cache/Zentova/");
    EXPECT_EQ(platform::DataFolder(), home + "data/Zentova/Quelvar/");
    EXPECT_EQ(platform::RuntimeFolder(), home + "runtime/Zentova/");
    // 0700 lets in the owner and nobody else. The runtime folder is compared by path alone.
    for (const std::string& f : {platform::ConfigFolder(), platform::CacheFolder(), platform::DataFolder()})
        EXPECT_EQ(ModeOf(f), 0700u) << f;
}

TEST(Folders, UnsetXdgFallsBackToHome)
{
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    // One variable is missing and the other holds a relative path; both lead to the dotted folder
    // below home.
    const std::string& home = zvtest::TestHome();
    EXPECT_EQ(platform::ConfigFolder(), home + ".config/Zentova/");
    EXPECT_EQ(platform::CacheFolder(), home + ".cache/Zentova/");
}

TEST(Folders, DocumentsAndDesktopPreferTheirVariableThenTheirFolderThenHome)
{
    const std::string& home = zvtest::TestHome();
    struct Case {
        std::string (*folder)();
        const char* variable;
        const char* name;
    };
    for (const Case& c : {Case{platform::DocumentsFolder, "XDG_DOCUMENTS_DIR", "Documents"},
                          Case{platform::DesktopFolder, "XDG_DESKTOP_DIR", "Desktop"}}) {
        ::unsetenv(c.variable);
        // This has to run before MakeFolders: with neither the variable nor the named folder
        // there, home itself is the answer.
        EXPECT_EQ(c.folder(), home) << c.name;
        ASSERT_TRUE(platform::MakeFolders(home + c.name));
        EXPECT_EQ(c.folder(), home + c.name + "/");
        std::string elsewhere = home + "elsewhere-" + c.name;
        ASSERT_TRUE(platform::MakeFolders(elsewhere));
        ::setenv(c.variable, elsewhere.c_str(), 1);
        EXPECT_EQ(c.folder(), elsewhere + "/");
        ::setenv(c.variable, (home + "missing").c_str(), 1);
        EXPECT_EQ(c.folder(), home + c.name + "/") << "a variable naming no folder is passed over";
    }
}

TEST(Folders, ProgramFolderHoldsTheRunningExecutable)
{
    std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The name is appended directly because the folder ends in a slash. The test executable must
    // be called platform_tests for this to hold.
    EXPECT_EQ(::access((folder + "platform_tests").c_str(), X_OK), 0) << folder;
}
