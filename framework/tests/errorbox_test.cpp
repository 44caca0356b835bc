/*
 * Checks which message ShowErrorBox presents for a code, a detail and the current errno, when it
 * presents none, and how the modal mark changes around a box, using presenters that record the
 * request instead of showing it.
 */
#include "errorbox.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <cerrno>

const platform::StringTable& framework_test_strings();

// The id is normally the negated code, so -42 gives 42. The code -7003 gives 266 when errno is 0,
// ENOSPC or EBADF, but keeps 7003 with EACCES.
TEST(ErrorBox, TextIsTheCodesStringAndTheDetail)
{
    platform::SetCurrentStringTable(&framework_test_strings());
    struct Case {
        int16_t code, detail;
        int errnoValue;
        unsigned id;
        const char* text;
    } cases[] = {
        {-7055, -7055, 0, 7055, "Cannot read the picture (-7055)"},
        {-7003, 0, ENOSPC, 266, "Disk full (0)"},
        {-7003, 0, EBADF, 266, "Disk full (0)"},
        {-7003, -7003, 0, 266, "Disk full (-7003)"},
        {-7003, 4, EACCES, 7003, " (4)"}, // no string: only the detail
        {-42, 7, 0, 42, " (7)"},
    };
    for (const Case& c : cases) {
        zvtest::ScriptedMessages messages;
        // Set after the presenter is built, so that its construction cannot change the errno that
        // ShowErrorBox sees.
        errno = c.errnoValue;
        ShowErrorBox(c.code, c.detail);
        ASSERT_EQ(messages.shown.size(), 1u) << c.code;
        EXPECT_EQ(messages.shown[0].id, c.id) << c.code;
        EXPECT_EQ(messages.shown[0].text, c.text) << c.code;
        EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::Ok);
    }
    platform::SetCurrentStringTable(nullptr);
}

TEST(ErrorBox, AlreadyReportedShowsNothing)
{
    zvtest::ScriptedMessages messages;
    ShowErrorBox(-12345, 5);
    ShowErrorBox(5, -12345);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(ErrorBox, ModalMarkIsClearOnlyWhileTheBoxIsUp)
{
    struct Watcher : platform::MessagePresenter {
        // Starts at -1, which is neither mark value, so a box that was never presented cannot pass
        // for a clear mark.
        int markDuringBox = -1;
        platform::MessageAnswer Present(const platform::MessageRequest&) override
        {
            markDuringBox = GetModalMessageMark();
            return platform::MessageAnswer::Ok;
        }
    } watcher;
    platform::SetMessagePresenter(&watcher);
    EXPECT_EQ(GetModalMessageMark(), 1);
    ShowErrorBox(-1, -1);
    EXPECT_EQ(watcher.markDuringBox, 0);
    EXPECT_EQ(GetModalMessageMark(), 1);
    // The watcher is a local, so it must be unregistered before it goes out of scope.
    platform::SetMessagePresenter(nullptr);
}
