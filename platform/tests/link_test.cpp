/*
 * Checks that a FakeLink is the current link while it lives, and that the earlier link is current
 * again once it ends.
 */
#include "platform/net/link.h"
#include "platform/testing/fakelink.h"

#include <gtest/gtest.h>

TEST(Link, FakeTakesOverAndGivesBack)
{
    platform::net::Link* system = &platform::net::CurrentLink();
    {
        zvtest::FakeLink fake(false);
        EXPECT_FALSE(platform::net::CurrentLink().IsConnected());
        fake.SetConnected(true);
        EXPECT_TRUE(platform::net::CurrentLink().IsConnected());
    }
    EXPECT_EQ(&platform::net::CurrentLink(), system);
}
