/*
 * Checks the text copy helper and how a fake camera kit stands in for the default one. A fake
 * becomes the current kit when it is constructed and gives the place back when it is destroyed, so
 * fakes nest like scopes.
 */
#include "platform/camkit/camerakit.h"

#include "platform/testing/fakecamerakit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::camkit;

TEST(CameraKit, CopyTextCutsAndTerminatesWithinTheBuffer)
{
    char buffer[6];
    std::memset(buffer, 'z', sizeof buffer);
    // Six bytes hold five characters and the NUL, so KESTRIN is cut to KESTR; the z filling would
    // show a missing terminator.
    CopyText(buffer, sizeof buffer, "KESTRIN");
    EXPECT_STREQ(buffer, "KESTR");
    CopyText(buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    CopyText(buffer, 1, "x");
    EXPECT_EQ(buffer[0], '\0');
    CopyText(nullptr, 0, "x"); // nothing to write into
}

TEST(CameraKit, DefaultKitFindsNoCameraAndFakesRestoreIt)
{
    CameraKit* defaultKit = &CurrentCameraKit();
    char text[kTextSize];
    EXPECT_EQ(defaultKit->SessionEnabled(1), kLinkLost);
    EXPECT_EQ(defaultKit->GetCamType(text, sizeof text), kLinkLost);
    EXPECT_STREQ(text, "");
    defaultKit->GetPictureCount();
    EXPECT_EQ(defaultKit->Error(), kLinkLost);
    {
        zvtest::FakeCameraKit outer;
        {
            zvtest::FakeCameraKit inner;
            EXPECT_EQ(&CurrentCameraKit(), &inner);
        }
        EXPECT_EQ(&CurrentCameraKit(), &outer);
        // Scripted results are used up one per call: the first gives kBusy, the second -1 with its
        // cause in Error(), and the third, with the script empty, succeeds.
        outer.Script("Cam_get_maker", {254, -1});
        EXPECT_EQ(outer.GetMaker(text, sizeof text), kBusy);
        EXPECT_EQ(outer.GetMaker(text, sizeof text), -1);
        EXPECT_EQ(outer.Error(), outer.minusOneError);
        EXPECT_EQ(outer.GetMaker(text, sizeof text), 0);
        EXPECT_STREQ(text, "KESTRIN DIGITAL");
        EXPECT_EQ(outer.Count("Cam_get_maker"), 3);
    }
    EXPECT_EQ(&CurrentCameraKit(), defaultKit);
}
