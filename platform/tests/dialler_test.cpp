/*
 * Checks the dial-up interface with the default dialler, which reports that nothing is installed,
 * and with a fake that takes its place within a scope and plays a connection from dialling to the
 * end of its handle.
 */
#include "dialler.h"

#include "platform/testing/fakedialler.h"

#include <gtest/gtest.h>

using namespace platform::dialup;

TEST(Dialler, DefaultIsNotInstalled)
{
    Dialler& d = CurrentDialler();
    EXPECT_FALSE(d.IsInstalled());
    // The outputs are filled beforehand to show that a failing call clears them: lists become
    // empty and the handle kNoHandle.
    std::vector<std::string> entries{"x"};
    EXPECT_EQ(d.ActiveEntries(entries), kNotInstalled);
    EXPECT_TRUE(entries.empty());
    entries = {"x"};
    EXPECT_EQ(d.PhoneBookEntries(entries), kNotInstalled);
    EXPECT_TRUE(entries.empty());
    Handle h = 99;
    EXPECT_EQ(d.Dial("Home", "u", "p", h), kNotInstalled);
    EXPECT_EQ(h, kNoHandle);
    EXPECT_EQ(d.ConnectStatus(h), kInvalidHandle);
    EXPECT_FALSE(d.ErrorText(kNotInstalled).empty());
}

TEST(Dialler, FakeTakesOverAndGivesBack)
{
    {
        zvtest::FakeDialler fake;
        // The handle outlives the hang-up by two status calls; the third gives kInvalidHandle.
        fake.lingerPolls = 2;
        Dialler& d = CurrentDialler();
        EXPECT_TRUE(d.IsInstalled());
        Handle h = kNoHandle;
        EXPECT_EQ(d.Dial("Home", "u", "p", h), 0);
        EXPECT_EQ(d.ConnectStatus(h), 0);
        EXPECT_EQ(d.HangUp(h), 0);
        EXPECT_EQ(d.ConnectStatus(h), 0);
        EXPECT_EQ(d.ConnectStatus(h), 0);
        EXPECT_EQ(d.ConnectStatus(h), kInvalidHandle);
        EXPECT_EQ(fake.dialledEntry, "Home");
    }
    EXPECT_FALSE(CurrentDialler().IsInstalled());
}
