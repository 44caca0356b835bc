#pragma once
// Quelvar started as the program starts it (without Uplinker), for tests of its windows.
#include "bitmapresources.h"
#include "quelvartesting.h"
#include "resourcestrings.h"

#include <gtest/gtest.h>

const platform::StringTable& quelvar_strings();
const platform::BitmapTable& quelvar_bitmaps();

struct QuelvarStarted : ::testing::Test {
    int argc = 1;
    char name[8] = "quelvar";
    char* argv[2] = {name, nullptr};
    bool resources = (platform::SetCurrentStringTable(&quelvar_strings()),
                      platform::SetCurrentBitmapTable(&quelvar_bitmaps()), true);
    QuelvarApplicationWithoutUplinker app {argc, argv};

    // What a test sets before the program starts (settings, folders).
    virtual void Prepare() {}
    void SetUp() override
    {
        Prepare();
        ASSERT_TRUE(app.InitInstance());
    }
};
