/*
 * Checks the nearest-colour maps built from a palette, then palette copying, equality and
 * behaviour without memory, and last the layout of the standard palette. The incremental and the
 * exhaustive map builder run over the same entries, so each serves as a check on the other, and a
 * separate case pins down where they differ. Allocation failure is a switch that stays on until it
 * is reset, so it is turned off again before the test goes on.
 */
#include "gqpalette.h"
#include "standardpalette.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// The same index formula is repeated by hand in the checks: colour (51, 102, 153) is levels 1, 2,
// 3, so entry 36 + 12 + 3 = 51.
std::unique_ptr<GQPalette> Cube()
{
    auto p = std::make_unique<GQPalette>(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p->SetEntry(36 * r + 6 * g + b, uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b));
    return p;
}
} // namespace

TEST(Palette, InverseMapOfTheCube)
{
    auto p = Cube();
    ASSERT_EQ(p->BuildInverseMap(), 1);
    const uint8_t* map = p->InverseMap();
    EXPECT_EQ(map[InverseMapCell(255, 255, 255)], 215);
    EXPECT_EQ(map[InverseMapCell(0, 0, 0)], 0);
    EXPECT_EQ(map[InverseMapCell(51, 102, 153)], 36 * 1 + 6 * 2 + 3);
    // No cell centre of the cube lies halfway between two levels, so with no
    // ties both methods give the same map.
    std::vector<uint8_t> exhaustive(InverseMapSize);
    BuildInverseColourMapExhaustive(exhaustive.data(), 5, p->Entries(), p->Count());
    EXPECT_EQ(std::vector<uint8_t>(map, map + InverseMapSize), exhaustive);
}

TEST(Palette, TiesGoToTheLowestIndexIncrementallyAndTheHighestByBruteForce)
{
    GQPalette p(8);
    for (int i = 0; i < 8; ++i)
        p.SetEntry(i, uint8_t(30 * i), 0, 0);
    // Two identical colours are equally far from every cell, so only the order of comparison
    // decides between 3 and 7.
    p.SetEntry(3, 200, 200, 200);
    p.SetEntry(7, 200, 200, 200);
    ASSERT_EQ(p.BuildInverseMap(), 1);
    std::vector<uint8_t> exhaustive(InverseMapSize);
    BuildInverseColourMapExhaustive(exhaustive.data(), 5, p.Entries(), p.Count());
    const int cell = InverseMapCell(200, 200, 200);
    EXPECT_EQ(p.InverseMap()[cell], 3);
    EXPECT_EQ(exhaustive[cell], 7);
}

TEST(Palette, EqualityCopiesAndFailures)
{
    auto a = Cube();
    GQPalette b(*a);
    EXPECT_EQ(b.InverseMap(), nullptr);
    a->BuildInverseMap();
    EXPECT_TRUE(*a == b); // the map plays no part
    b.SetEntry(100, 1, 2, 3);
    EXPECT_TRUE(*a != b);
    EXPECT_TRUE(GQPalette(0) == GQPalette(0));
    EXPECT_FALSE(GQPalette(2) == GQPalette(3));

    // Indices beyond the entries read as black rather than past them.
    GQPalette small(2);
    small.SetEntry(1, 9, 9, 9);
    EXPECT_EQ(small.Entry(1).red, 9);
    EXPECT_EQ(small.Entry(200).red, 0);

    // A palette whose entries cannot be had has no colours at all.
    platform::FailAllocationsAfter(0);
    // The constructor can only leave an empty palette behind, while Make reports the failure as
    // null.
    GQPalette failed(16);
    GQPalette* made = GQPalette::Make(16);
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(failed.Count(), 0);
    EXPECT_EQ(failed.Entries(), nullptr);
    EXPECT_EQ(made, nullptr);

    // b already has its entries, so here it is the map building that meets the failure.
    platform::FailAllocationsAfter(0);
    EXPECT_EQ(b.BuildInverseMap(), 0);
    platform::FailAllocationsAfter(-1);
}

TEST(StandardPalette, CubeThenFourRamps)
{
    std::unique_ptr<GQPalette> p(MakeStandardPalette());
    ASSERT_TRUE(p);
    auto expect = [&](int i, int r, int g, int b) {
        EXPECT_EQ(p->Entry(i).red, r) << i;
        EXPECT_EQ(p->Entry(i).green, g) << i;
        EXPECT_EQ(p->Entry(i).blue, b) << i;
    };
    expect(0, 0, 0, 0);
    expect(StandardCubeIndex(1, 2, 3), 51, 102, 153);
    expect(215, 255, 255, 255);
    expect(216, 17, 17, 17);
    // Even steps of 17 would give 51 here, but the cube already holds that gray at index 43.
    expect(218, 68, 68, 68);
    expect(225, 238, 238, 238);
    expect(226, 0, 0, 17);
    expect(236, 0, 17, 0);
    expect(255, 238, 0, 0);
}
