/*
 * Checks how a zoom table picks the next step in or out, which steps a picture's size allows, and
 * what happens at the ends of the table or without one. Installed fills the table and its flags,
 * so most tests start from the same fifteen steps. Return values of 0 mean a step was found or
 * read, and 1 that it was not.
 */
#include "gqxzoomconfig.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// The order runs from the largest zoom to the smallest, and the tests name steps by index: 2 is
// 6/1, 7 is 1/1 and 14 is 1/8.
constexpr GQXZoomStep kSteps[] = {{8, 1}, {7, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1},
                                  {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};

struct Installed : GQXZoomConfig {
    Installed()
    {
        SetSteps(kSteps, int(std::size(kSteps)));
        // Doubling is on for the tool and off for the menu, so the same ratio can lead to
        // different steps: from 3/1 the tool goes to 6/1.
        SetFlag(kToolDoubling, 1);
        SetFlag(kMenuDoubling, 0);
        SetFlag(kKeepCentre, 1);
    }
};

} // namespace

TEST(GQXZoomConfig, NextZoomsOfTheInstalledTable)
{
    Installed table;
    // A zoomed side must stay within 32767. At 5000 wide, 6/1 gives 30000 but 7/1 would give
    // 35000, so the zoom stays. A ratio below the whole table returns 1 and comes back unchanged.
    struct Case {
        const char* what;
        bool in;
        bool tool;
        int16_t width, height, num, den;
        int result;
        int16_t outNum, outDen;
    } cases[] = {
        {"menu in at 1/1", true, false, 1000, 800, 1, 1, 0, 2, 1},
        {"menu out at 1/1", false, false, 1000, 800, 1, 1, 0, 1, 2},
        {"menu out at 1/8 stays", false, false, 1000, 800, 1, 8, 0, 1, 8},
        {"menu in at 6/1 of 5000 wide stays", true, false, 5000, 800, 6, 1, 0, 6, 1},
        {"menu in at 8/1 stays", true, false, 1000, 800, 8, 1, 0, 8, 1},
        {"tool in from 3/1 doubles", true, true, 1000, 800, 3, 1, 0, 6, 1},
        {"tool in from 5/1 takes 8/1", true, true, 1000, 800, 5, 1, 0, 8, 1},
        {"tool out from 1/5 takes 1/6", false, true, 1000, 800, 1, 5, 0, 1, 6},
        {"tool out from 2/1 halves", false, true, 1000, 800, 2, 1, 0, 1, 1},
        {"menu out from a ratio below every step", false, false, 1000, 800, 1, 20, 1, 1, 20},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the results are written even when the zoom stays where it
        // is.
        int16_t num = -1, den = -1;
        const int r = c.in ? table.ZoomIn(c.width, c.height, c.num, c.den, num, den, c.tool)
                           : table.ZoomOut(c.width, c.height, c.num, c.den, num, den, c.tool);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(num, c.outNum) << c.what;
        EXPECT_EQ(den, c.outDen) << c.what;
    }
}

TEST(GQXZoomConfig, WhatCanZoomAndWhatFits)
{
    Installed table;
    EXPECT_TRUE(table.CanZoomIn(1000, 800, 1, 1, false));
    EXPECT_FALSE(table.CanZoomIn(1000, 800, 8, 1, false));
    EXPECT_FALSE(table.CanZoomIn(5000, 800, 6, 1, false));
    EXPECT_FALSE(table.CanZoomIn(800, 5000, 6, 1, true)) << "the height counts too";
    EXPECT_FALSE(table.CanZoomOut(1000, 800, 1, 8, false));
    EXPECT_TRUE(table.CanZoomOut(1000, 800, 1, 7, false));

    EXPECT_TRUE(GQXZoomConfig::StepFits(32767, 32767, 1, 8)) << "a reduction always fits";
    // 4095 * 8 = 32760 just fits into 32767, while 4096 * 8 = 32768 is one too many.
    EXPECT_TRUE(GQXZoomConfig::StepFits(4095, 10, 8, 1));
    EXPECT_FALSE(GQXZoomConfig::StepFits(4096, 10, 8, 1));
    EXPECT_TRUE(table.IsStepAllowed(5000, 800, 2));
    EXPECT_FALSE(table.IsStepAllowed(5000, 800, 1));
    // Index 15 is one past the last step, so it is refused even for a tiny picture.
    EXPECT_FALSE(table.IsStepAllowed(10, 10, 15));

    int16_t num = 0, den = 0;
    int index = -1;
    // 8/1 and 7/1 would make 40000 and 35000 pixels, so the search goes on down to 6/1 and still
    // reports success.
    EXPECT_EQ(table.FindStep(5000, 800, 8, 1, num, den, &index), 0);
    EXPECT_EQ(index, 2) << "the largest zoom of a 5000-pixel-wide picture is 6/1";
    EXPECT_EQ(num, 6);
    EXPECT_EQ(table.GetStep(14, num, den), 0);
    EXPECT_EQ(den, 8);
    EXPECT_EQ(table.GetStep(15, num, den), 1);
    EXPECT_EQ(table.GetStep(-1, num, den), 1);
}

TEST(GQXZoomConfig, WithoutStepsNothingIsFound)
{
    GQXZoomConfig table;
    int16_t num = 0, den = 0;
    // With no steps the ratio is handed back as given, and the index pointer may be null.
    EXPECT_EQ(table.FindStep(100, 100, 3, 2, num, den, nullptr), 1);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(den, 2);
    EXPECT_EQ(table.SetSteps(kSteps, 0), 1);
    EXPECT_EQ(table.StepCount(), 0) << "a refused table leaves the old one";
    EXPECT_FALSE(table.CanZoomIn(100, 100, 1, 1, false));
}
