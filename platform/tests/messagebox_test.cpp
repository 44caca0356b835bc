/*
 * Checks how message texts are put together from a string table and how a question is answered, by
 * a script or with no presenter at all. The texts come from the current string table, a setting
 * shared by the whole process, so each test holds a TableScope while it runs. ScriptedMessages
 * hands out the queued answers and keeps a record of each message for the checks.
 */
#include "messagebox.h"
#include "resourcestrings.h"

#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

namespace {

const platform::StringTableEntry entries[] = {
    {1, "Cannot open %s."},
    {2, "%d of %u files, 100%% done: %s"},
    {3, "no arguments"},
    {4, "%5d wide, %-s left, %ld long"},
};
// The 4 is the number of entries above and must change with them.
const platform::StringTable table{entries, 4};

// Installs the table for one test, and takes it away even when an assertion leaves the test early.
// It resets to null rather than to the previous table, so scopes must not be nested.
struct TableScope {
    TableScope() { platform::SetCurrentStringTable(&table); }
    ~TableScope() { platform::SetCurrentStringTable(nullptr); }
};

} // namespace

TEST(MessageBox, FormatPutsArgumentsInOrder)
{
    TableScope scope;
    // Arguments are strings put in as they are: the width in "%5d" adds no blanks, so "1" gives "1
    // wide". "%%" becomes one percent sign and uses up no argument.
    struct Case {
        unsigned id;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {1, {"a.jpg"}, "Cannot open a.jpg."},
        {2, {"3", "4", "x"}, "3 of 4 files, 100% done: x"},
        {2, {"3"}, "3 of  files, 100% done: "}, // missing arguments are empty
        {3, {"ignored"}, "no arguments"},
        {4, {"1", "2", "3"}, "1 wide, 2 left, 3 long"},
        {99, {"x"}, ""}, // no such string
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FormatResourceString(c.id, c.args), c.expected) << c.id;
}

TEST(MessageBox, ArgumentsAreNeverReadAsFormats)
{
    TableScope scope;
    // The inserted text is not scanned again, so its percent signs come out unchanged.
    EXPECT_EQ(platform::FormatResourceString(1, {"%s%n%d"}), "Cannot open %s%n%d.");
}

TEST(MessageBox, ScriptAnswersAndRecordsWhatWasShown)
{
    TableScope scope;
    zvtest::ScriptedMessages messages;
    // One queued answer serves one message; the calls after it get the unscripted answers until
    // another is queued.
    messages.Answer(platform::MessageAnswer::Yes);
    EXPECT_EQ(platform::ShowMessage(1, {"b.tif"}, platform::MessageButtons::YesNoCancel), platform::MessageAnswer::Yes);
    // Unscripted: Ok, No to a yes/no question, Cancel where it can be cancelled.
    EXPECT_EQ(platform::ShowMessage(3), platform::MessageAnswer::Ok);
    EXPECT_EQ(platform::ShowMessage(3, {}, platform::MessageButtons::YesNo), platform::MessageAnswer::No);
    EXPECT_EQ(platform::ShowMessage(3, {}, platform::MessageButtons::YesNoCancel), platform::MessageAnswer::Cancel);
    EXPECT_EQ(platform::ShowMessage(3, {}, platform::MessageButtons::RetryCancel), platform::MessageAnswer::Cancel);
    messages.Answer(platform::MessageAnswer::Retry);
    EXPECT_EQ(platform::ShowMessage(3, {}, platform::MessageButtons::RetryCancel), platform::MessageAnswer::Retry);
    // Scripted and unscripted messages are both recorded, in the order shown.
    ASSERT_EQ(messages.shown.size(), 6u);
    EXPECT_EQ(messages.shown[0].id, 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot open b.tif.");
    EXPECT_EQ(messages.shown[0].args, std::vector<std::string>{"b.tif"});
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::YesNoCancel);
}

// No one can answer: a question gets the answer that changes nothing.
TEST(MessageBox, WithoutPresenterQuestionsAreAnsweredToChangeNothing)
{
    TableScope scope;
    // The call returns the presenter it replaces. Null shows that none was installed, so a
    // ScriptedMessages in an earlier test must have removed itself.
    EXPECT_EQ(platform::SetMessagePresenter(nullptr), nullptr);
    const struct {
        platform::MessageButtons buttons;
        platform::MessageAnswer answer;
    } cases[] = {
        {platform::MessageButtons::Ok, platform::MessageAnswer::Ok},
        {platform::MessageButtons::OkCancel, platform::MessageAnswer::Cancel},
        {platform::MessageButtons::YesNo, platform::MessageAnswer::No},
        {platform::MessageButtons::YesNoCancel, platform::MessageAnswer::Cancel},
        {platform::MessageButtons::RetryCancel, platform::MessageAnswer::Cancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ShowMessage(3, {}, c.buttons), c.answer) << static_cast<int>(c.buttons);
}
