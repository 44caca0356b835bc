/*
 * Checks the display order of a contact sheet's items against a plain insertion sort that serves
 * as the oracle. Sheet holds the items; its Order makes the sorter for a kind, takes the order
 * from DisplayOrder, compares it with InsertionOrder and returns the names, so a call to Order is
 * a check in itself. The bit 0x8000 in a kind reverses the direction, and much of the testing is
 * about where equal keys end up.
 */
#include "browsefixtures.h"

#include "browse/model/contactsheetsorter.h"
#include "browse/model/displayorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using browsetest::StubItem;

namespace {

// The sheet's insertion rule, kept as the oracle of the faster sort.
std::vector<int> InsertionOrder(const GQXContactSheetSorter& sorter, unsigned kind)
{
    std::vector<int> idx;
    for (int i = 0; i < sorter.KeyCount(); ++i) {
        std::size_t j = 0;
        // The walk ends at the first entry for which Compare gives true, or false if 0x8000 is
        // set. Under kind 2 equal names give false and are passed: b1, A.tif, B1, a.TIF grow from
        // [0] to [1,0], [1,0,2] and [1,3,0,2], so equal names stay in catalog order.
        while (j < idx.size() && (sorter.Compare(i, idx[j]) == ((kind & 0x8000) != 0)))
            ++j;
        idx.insert(idx.begin() + long(j), i);
    }
    return idx;
}

struct Sheet {
    std::vector<std::unique_ptr<StubItem>> owned;
    std::vector<GQXDocumentFile*> items;
    void Add(StubItem* item)
    {
        // Both lists must grow together: the sorter's indexes refer to items, but Order looks the
        // names up in owned.
        owned.emplace_back(item);
        items.push_back(item);
    }
    // The names in display order under kind, checked against the oracle.
    std::vector<std::string> Order(unsigned kind)
    {
        auto sorter = GQXContactSheetSorter::Create(kind);
        EXPECT_TRUE(sorter && sorter->Prepare(items));
        std::vector<int> order = DisplayOrder(*sorter, kind);
        EXPECT_EQ(order, InsertionOrder(*sorter, kind)) << "kind " << std::hex << kind;
        std::vector<std::string> names;
        for (int i : order)
            names.push_back(owned[std::size_t(i)]->name);
        return names;
    }
};

} // namespace

TEST(GQXContactSheetSorter, TiesFollowTheInsertionRuleUnderEveryKind)
{
    // Pairs of equal keys in every sorted field, listed in catalog order.
    Sheet sheet;
    sheet.Add(new StubItem("b1.jpg", 10, 100, 100));
    sheet.Add(new StubItem("A.tif", 20, 200, 200));
    sheet.Add(new StubItem("B1.JPG", 10, 100, 100));
    sheet.Add(new StubItem("a.TIF", 20, 200, 200));
    sheet.Add(new StubItem("", 5, 50, 50));
    sheet.Add(new StubItem("", 5, 50, 50));
    const std::pair<unsigned, std::vector<std::string>> cases[] = {
        {2, {"", "", "A.tif", "a.TIF", "b1.jpg", "B1.JPG"}},
        {0x8002, {"B1.JPG", "b1.jpg", "a.TIF", "A.tif", "", ""}},
        {3, {"a.TIF", "A.tif", "B1.JPG", "b1.jpg", "", ""}},
        {0x8003, {"", "", "b1.jpg", "B1.JPG", "A.tif", "a.TIF"}},
        {4, {"a.TIF", "A.tif", "B1.JPG", "b1.jpg", "", ""}},
        {0x8004, {"", "", "b1.jpg", "B1.JPG", "A.tif", "a.TIF"}},
        {6, {"a.TIF", "A.tif", "B1.JPG", "b1.jpg", "", ""}},
        {0x8006, {"", "", "b1.jpg", "B1.JPG", "A.tif", "a.TIF"}},
    };
    // The two empty names look alike in these lists; whether their order is right shows only in
    // the index comparison inside Order.
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(sheet.Order(kind), expected) << "kind " << std::hex << kind;
}

TEST(GQXContactSheetSorter, TypeSortsByTheReportedExtension)
{
    Sheet sheet;
    for (const char* name : {"p.jpg", "x.jpeg", "q.JPE", "r.bmp", "noext", "s.jpe"})
        sheet.Add(new StubItem(name, 1));
    // x.jpeg reports .jpe and sorts among the .jpe files, before .jpg; no extension sorts first.
    EXPECT_EQ(sheet.Order(5), (std::vector<std::string> {"noext", "r.bmp", "x.jpeg", "q.JPE", "s.jpe", "p.jpg"}));
    EXPECT_EQ(sheet.Order(0x8005), (std::vector<std::string> {"p.jpg", "s.jpe", "q.JPE", "x.jpeg", "r.bmp", "noext"}));
}

TEST(GQXContactSheetSorter, UnreadableSizeSortsAsZeroAndOtherKindsMakeNoSorter)
{
    GQXDiskFile missing {GQPathString((zvtest::TestHome() + "gone.jpg").c_str())};
    std::unique_ptr<GQXDocumentFile> gone(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
    gone->SetFile(&missing);
    StubItem small("small.jpg", 1);
    std::vector<GQXDocumentFile*> items {gone.get(), &small};
    GQXContactSheetSizeSorter sizes;
    ASSERT_TRUE(sizes.Prepare(items));
    // Kind 3 puts the largest first: the readable item has size 1, the missing file counts as 0
    // and comes last.
    EXPECT_EQ(DisplayOrder(sizes, 3), (std::vector<int> {1, 0}));

    for (unsigned kind : {0u, 1u, 7u, 0x8001u, 0x8007u})
        EXPECT_EQ(GQXContactSheetSorter::Create(kind), nullptr) << kind;
}

TEST(GQXContactSheetSorter, RandomSetsWithManyTiesGiveTheOraclesOrder)
{
    // The seed is fixed, so a failure repeats with the same build. n runs from 0 to 59, which
    // includes empty sheets.
    std::mt19937 random(31);
    const char* names[] = {"a.jpg", "A.JPG", "b.tif", "c.bmp", "C.bmp", "", "d.jpeg"};
    for (int round = 0; round < 40; ++round) {
        Sheet sheet;
        int n = int(random() % 60);
        for (int i = 0; i < n; ++i)
            sheet.Add(new StubItem(names[random() % 7], random() % 4, random() % 3, random() % 5));
        for (unsigned kind : {2u, 3u, 4u, 5u, 6u, 0x8002u, 0x8003u, 0x8004u, 0x8005u, 0x8006u})
            sheet.Order(kind);
    }
}
