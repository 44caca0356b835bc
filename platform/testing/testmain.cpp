/*
 * Supplies main for the test programs, along with the private home, the deadline and small file
 * helpers. main sets up the home before any test runs, so code under test finds the redirected
 * environment, and removes it after the last one.
 */
#include "testdeadline.h"
#include "testhome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zvtest {

namespace {
std::string home;
// Counted from here: each test runs in a process of its own.
const TestClock::time_point processStart = TestClock::now();

void MakeHome()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so templ
    // then holds the real folder name.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zvtest-XXXXXX";
    if (!::mkdtemp(templ.data()))
        std::abort();
    home = templ + "/";
    const char* sub[][2] = {{"XDG_CONFIG_HOME", "config"},
                            {"XDG_CACHE_HOME", "cache"},
                            {"XDG_DATA_HOME", "data"},
                            {"XDG_RUNTIME_DIR", "runtime"}};
    ::setenv("HOME", templ.c_str(), 1);
    for (auto& s : sub) {
        std::string path = home + s[1];
        ::mkdir(path.c_str(), 0700);
        ::setenv(s[0], path.c_str(), 1);
    }
    ::unsetenv("XDG_DOCUMENTS_DIR");
}
} // namespace

const std::string& TestHome() { return home; }

TestClock::time_point AnswerDeadline()
{
    // A margin for the failure to be reported and the dialog closed before ctest ends the process.
    constexpr std::chrono::seconds margin{15};
    // With a limit of 60 seconds, waiting would end 45 seconds after the process started.
    return processStart + kTestTimeLimit - margin;
}

bool WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that did not open adds no characters, which gives the empty string.
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a folder that cannot be opened yields an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace zvtest

int main(int argc, char** argv)
{
    zvtest::MakeHome();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // Setting this variable, to whatever value, keeps the folder for inspection.
    if (!std::getenv("ZV_KEEP_TEST_HOME")) {
        // A failed removal is ignored, so the exit code still tells the test result.
        std::error_code ec;
        std::filesystem::remove_all(zvtest::TestHome(), ec);
    }
    return rc;
}
