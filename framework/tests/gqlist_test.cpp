/*
 * Checks GQList, a growable list of untyped pointers: how its capacity grows, its upper limit, a
 * failed allocation, editing, lookup and copying. Most tests start from Four(), which holds P(1)
 * to P(4), and compare the outcome through Contents(). The pointers serve only as distinct
 * identities; what they point to is not read.
 */
#include "gqlist.h"

#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
int items[8];
void* P(int i) { return &items[i]; }

std::vector<void*> Contents(const GQList& list)
{
    std::vector<void*> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GetAt(i));
    return out;
}

GQList Four()
{
    GQList list;
    for (int i = 1; i <= 4; ++i)
        list.Append(P(i));
    return list;
}
} // namespace

TEST(GQList, GrowsByItsStep)
{
    GQList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 10);
    for (int i = 0; i < 11; ++i)
        list.Append(P(0));
    EXPECT_EQ(list.Capacity(), 20);

    // Starts at 4 and grows by 3, and only when an item no longer fits: the fifth item brings 7
    // and the eighth brings 10.
    GQList small(4, 3);
    std::vector<int> capacities;
    for (int i = 0; i < 10; ++i) {
        small.Append(P(0));
        capacities.push_back(small.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 7, 7, 7, 10, 10, 10}));
}

TEST(GQList, RefusesTheItemPast32767)
{
    // The large step keeps growth to about 33 rounds; a step of 10 would need over 3000.
    GQList list(100, 1000);
    for (int i = 0; i < GQList::kMaxCount; ++i)
        ASSERT_TRUE(list.Append(P(0)));
    EXPECT_FALSE(list.Append(P(1)));
    EXPECT_FALSE(list.InsertAt(0, P(1)));
    EXPECT_EQ(list.Count(), 32767);
    // The list was filled with P(0), so finding P(1) would mean that a refused item got in.
    EXPECT_EQ(list.IndexOf(P(1)), GQList::kNotFound);
}

TEST(GQList, FailedGrowthLeavesTheListAsItWas)
{
    GQList list(2, 2);
    list.Append(P(1));
    list.Append(P(2));
    // Both places are taken, so the next Append has to allocate, and that allocation fails.
    platform::FailAllocationsAfter(0);
    EXPECT_FALSE(list.Append(P(3)));
    // Switched off again at once, so that the failure does not reach later code.
    platform::FailAllocationsAfter(-1);
    EXPECT_EQ(Contents(list), (std::vector<void*>{P(1), P(2)}));
}

// Each case edits a fresh Four(). Move takes the item out and then inserts it, so the target is
// its index in the finished list: Move(0, 2) turns 1 2 3 4 into 2 3 1 4. A target past the end is
// cut to the last index, while a source outside the list changes nothing.
TEST(GQList, InsertsAndRemoves)
{
    struct Case {
        const char* name;
        void (*edit)(GQList&);
        std::vector<void*> result;
    } cases[] = {
        {"insert past the end appends", [](GQList& l) { l.InsertAt(9, P(5)); }, {P(1), P(2), P(3), P(4), P(5)}},
        {"negative index inserts at the front",
         [](GQList& l) { l.InsertAt(-2, P(5)); },
         {P(5), P(1), P(2), P(3), P(4)}},
        {"insert after null", [](GQList& l) { l.InsertAfter(nullptr, P(5)); }, {P(5), P(1), P(2), P(3), P(4)}},
        {"insert after an absent item", [](GQList& l) { l.InsertAfter(P(7), P(5)); }, {P(1), P(2), P(3), P(4), P(5)}},
        {"insert after an item", [](GQList& l) { l.InsertAfter(P(2), P(5)); }, {P(1), P(2), P(5), P(3), P(4)}},
        {"remove first occurrence",
         [](GQList& l) {
             // A second P(2) at the end shows that Remove takes out only the first one.
             l.Append(P(2));
             l.Remove(P(2));
         },
         {P(1), P(3), P(4), P(2)}},
        {"remove absent", [](GQList& l) { l.Remove(P(7)); }, {P(1), P(2), P(3), P(4)}},
        {"move forward", [](GQList& l) { EXPECT_EQ(l.Move(0, 2), 2); }, {P(2), P(3), P(1), P(4)}},
        {"move backward", [](GQList& l) { EXPECT_EQ(l.Move(3, 1), 1); }, {P(1), P(4), P(2), P(3)}},
        {"move past the end", [](GQList& l) { EXPECT_EQ(l.Move(1, 99), 3); }, {P(1), P(3), P(4), P(2)}},
        {"move from outside", [](GQList& l) { EXPECT_EQ(l.Move(4, 0), GQList::kNotFound); }, {P(1), P(2), P(3), P(4)}},
    };
    for (const auto& c : cases) {
        GQList list = Four();
        c.edit(list);
        EXPECT_EQ(Contents(list), c.result) << c.name;
    }
}

TEST(GQList, LookupAndIteration)
{
    GQList empty;
    EXPECT_EQ(empty.IndexOf(P(1)), GQList::kNotFound);
    GQList list = Four();
    EXPECT_EQ(list.IndexOf(P(3)), 2);
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    list.ResetCursor();
    std::vector<void*> seen;
    // Null marks the end, so a null stored in a list would stop this loop early.
    while (void* item = list.Next())
        seen.push_back(item);
    EXPECT_EQ(seen, Contents(list));

    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 10);
    // An emptied list must still take new items.
    list.Append(P(6));
    EXPECT_EQ(Contents(list), std::vector<void*>{P(6)});
}

// The lists share the pointers but not their storage, so removing from the copy leaves the
// original's count at 4.
TEST(GQList, CopiesAreIndependent)
{
    GQList list = Four();
    GQList copy;
    copy = list;
    copy.Remove(P(1));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(copy.Count(), 3);
}
