/*
 * Checks the list of items laid over a picture: searching by owner and id, copying, the id counter
 * and hit testing. Image items carry a small gray image with a known fill, so a test can tell
 * whether an image survived; OtherItem is a plain item without one. A copy must have its own items
 * and images but the same ids, and it must be complete or not exist at all.
 */
#include "gqxdisplaylist.h"
#include "gqxdisplaylistitem.h"

#include "editortesting.h"

#include "imaging/image/gqxmemoryimage.h"
#include "platform/system/memory.h"
#include "platform/testing/scriptedmessages.h"
#include "resources/quelvarstrings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

GQXImageDisplayItem* NewImageItem(int16_t width, int16_t height, uint8_t fill)
{
    auto* image = new GQXMemoryImage;
    // The fill is set before Create, so the new image's pixels start with it.
    image->SetBackground(fill);
    EXPECT_EQ(image->Create(ModeGray, width, height, nullptr), 0);
    return new GQXImageDisplayItem(image);
}

// A text item stands in for what the text tool places (owner 1).
struct OtherItem : GQXDisplayListItem {
    OtherItem() : GQXDisplayListItem(kTextItemOwner) {}
    // The copy constructor carries the id along, whereas a newly made item draws the next one from
    // the counter.
    GQXDisplayListItem* Clone() const override { return new OtherItem(*this); }
};

uint8_t FirstPixel(GQXImage* image)
{
    uint8_t value = 0;
    const GQRect one{0, 0, 1, 1};
    image->ReadRect(&value, 1, &one, ChannelsGray, 1);
    return value;
}

} // namespace

TEST(GQXDisplayList, FindByOwnerWalksFromAfterTheGivenItem)
{
    GQXDisplayList list;
    GQXImageDisplayItem* picture = NewImageItem(4, 4, 10);
    auto* text = new OtherItem;
    GQXImageDisplayItem* floating = NewImageItem(2, 2, 20);
    list.Append(picture);
    list.Append(text);
    list.Append(floating);
    // Never appended, so a search that starts after it has no place to begin.
    OtherItem stranger;

    EXPECT_EQ(list.FindByOwner(nullptr, kImageItemOwner), picture);
    EXPECT_EQ(list.FindByOwner(picture, kImageItemOwner), floating);
    EXPECT_EQ(list.FindByOwner(floating, kImageItemOwner), nullptr) << "nothing after the last image item";
    EXPECT_EQ(list.FindByOwner(&stranger, kImageItemOwner), nullptr) << "an item not in the list finds nothing";
    EXPECT_EQ(list.FindByOwner(nullptr, kTextItemOwner), text);
    EXPECT_EQ(list.FindById(floating->Id()), floating);
    EXPECT_EQ(list.FindById(0), nullptr);
}

TEST(GQXDisplayList, ACopyKeepsIdsAndDeletingItLeavesTheOriginals)
{
    GQXDisplayList list;
    GQXImageDisplayItem* picture = NewImageItem(8, 6, 77);
    picture->SetRect(GQRect{1, 2, 3, 4});
    picture->SetMark(true);
    list.Append(picture);
    list.Append(new OtherItem);

    std::unique_ptr<GQXDisplayList> copy(GQXDisplayList::CopyOf(list));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Count(), 2);
    auto* cloned = static_cast<GQXImageDisplayItem*>(copy->ItemAt(0));
    EXPECT_NE(cloned, picture);
    EXPECT_EQ(cloned->Id(), picture->Id());
    EXPECT_EQ(copy->ItemAt(1)->Id(), list.ItemAt(1)->Id());
    EXPECT_TRUE(cloned->Rect().Equals(picture->Rect()));
    EXPECT_TRUE(cloned->IsMarked());
    EXPECT_NE(cloned->Image(), picture->Image());
    copy.reset();
    EXPECT_EQ(FirstPixel(picture->Image()), 77) << "the original's image is intact";
    EXPECT_EQ(list.Count(), 2);
}

TEST(GQXDisplayList, ACopyThatCannotCloneEveryItemIsNoCopy)
{
    GQXDisplayList list;
    list.Append(NewImageItem(64, 64, 1));
    list.Append(NewImageItem(64, 64, 2));
    int failures = 0;
    // Each round lets one more allocation succeed before the rest fail, so every step of the copy
    // gets its turn to fail. The loop ends with the first copy that succeeds.
    for (long permitted = 0;; ++permitted) {
        platform::FailAllocationsAfter(permitted);
        std::unique_ptr<GQXDisplayList> copy(GQXDisplayList::CopyOf(list));
        // Allocation goes back to normal before the result is looked at.
        platform::FailAllocationsAfter(-1);
        if (copy) {
            EXPECT_EQ(copy->Count(), 2) << "a copy has every item";
            break;
        }
        ++failures;
    }
    EXPECT_GE(failures, 3) << "the list and both images can fail";
}

TEST(GQXDisplayList, TheIdCounterWrapsWithAMessage)
{
    editortest::UseProgramStrings();
    zvtest::ScriptedMessages messages;
    // The counter is shared by all items. The first item takes the highest 32-bit value, the
    // second wraps to 0 and brings the one message, and the third goes on with 1 in silence.
    GQXDisplayListItem::SetNextId(0xFFFFFFFF);
    OtherItem last;
    EXPECT_EQ(last.Id(), 0xFFFFFFFFu);
    EXPECT_TRUE(messages.shown.empty());
    OtherItem wrapped;
    EXPECT_EQ(wrapped.Id(), 0u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, quelvarstrings::kTooManyItems);
    EXPECT_EQ(messages.shown[0].text, "Too many items created.");
    OtherItem next;
    EXPECT_EQ(next.Id(), 1u);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(GQXDisplayList, HitTestIncludesLeftAndTopOnly)
{
    OtherItem item;
    // The right and bottom edges lie outside: x runs from 10 to 29 and y from 20 to 39.
    item.SetRect(GQRect{10, 20, 30, 40});
    EXPECT_TRUE(item.HitTest(GQPoint{10, 20}));
    EXPECT_TRUE(item.HitTest(GQPoint{29, 39}));
    EXPECT_FALSE(item.HitTest(GQPoint{30, 39}));
    EXPECT_FALSE(item.HitTest(GQPoint{29, 40}));
}
