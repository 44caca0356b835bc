#pragma once
// Quelvar started as the program starts it (without Uplinker), for tests of its windows.
#include "quelvartesting.h"
#include "resourcestrings.h"

#include <gtest/gtest.h>

const platform::StringTable& quelvar_strings();

struct QuelvarStarted : ::testing::Test {
    int argc = 1;
    char name[8] = "quelvar";
    char* argv[2] = {name, nullptr};
    bool strings = (platform::SetCurrentStringTable(&quelvar_strings()), true);
    QuelvarApplicationWithoutUplinker app {argc, argv};

    void SetUp() override { ASSERT_TRUE(app.InitInstance()); }
};
