/*
 * Checks that the sheet shows the pictures of the order list, in list order, and reports their
 * number in the status line. Pictures are added through OrderList, then Open reads the folder;
 * changes made to the files before Open decide what appears.
 */
#include "orderlist.h"
#include "ordersheetmodel.h"
#include "ordertesting.h"

#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

namespace {

using browsetest::WriteJpeg;

class OrderSheetModelTest : public ordertest::OrderTest {
protected:
    // The browse shell is set globally, so the destructor takes it out again before the member it
    // points to is destroyed.
    OrderSheetModelTest() : list(folder, 1), sheet(list) { SetBrowseShell(&shell); }
    ~OrderSheetModelTest() override { SetBrowseShell(nullptr); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (GQXDocumentFile* item : sheet.DisplayItems())
            names.push_back(ItemFileName(item));
        return names;
    }

    browsetest::RecordingShell shell;
    OrderList list;
    OrderSheetModel sheet;
};

TEST_F(OrderSheetModelTest, ItemsFollowTheListAndSkipWhatIsNoPicture)
{
    // One listed file is deleted and one overwritten with text. Both are left out without ending
    // the load, so PIC01 is followed by PIC04.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + name, 200, 150), true));
    ::unlink((folder + "PIC02.jpg").c_str());
    zvtest::WriteFile(folder + "PIC03.jpg", "no longer a picture");
    sheet.Open(folder.c_str(), false);
    EXPECT_EQ(Names(), (std::vector<std::string> {"PIC01.jpg", "PIC04.jpg"}));
    EXPECT_EQ(shell.status[1], "Order contains 2 images");
    EXPECT_EQ(sheet.FindItemByName("PIC04.jpg"), sheet.DisplayItems()[1]);
    EXPECT_EQ(sheet.FindItemByName("pic04.jpg"), nullptr);
}

TEST_F(OrderSheetModelTest, AnEmptyOrMissingListAndTheViewMode)
{
    sheet.Open(folder.c_str(), false);
    EXPECT_EQ(sheet.ItemCount(), 0);
    EXPECT_EQ(shell.status[1], "Order contains 0 images");
    sheet.SetViewMode(4);
    // The stored number is not the mode passed in: mode 4 is stored as 2.
    EXPECT_EQ(sheet.StoredViewMode(), 2);
}

TEST_F(OrderSheetModelTest, RemoveFromOrderAsksThenRemovesTheSelection)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + name, 200, 150), true));
    sheet.Open(folder.c_str(), false);
    sheet.Select(sheet.DisplayItems()[0]);
    sheet.AddToSelection(sheet.DisplayItems()[2]);
    zvtest::ScriptedMessages messages;
    // Nothing is scripted yet, so the question counts as answered No and the order stays whole.
    EXPECT_EQ(sheet.OnRemoveFromOrder(), 0); // No
    EXPECT_EQ(sheet.ItemCount(), 3);
    messages.Answer(platform::MessageAnswer::Yes);
    // Returns the number removed. The picture files go from the working folder along with their
    // records.
    EXPECT_EQ(sheet.OnRemoveFromOrder(), 2);
    EXPECT_EQ(messages.shown.back().id, 1741u);
    EXPECT_EQ(Names(), (std::vector<std::string> {"PIC02.jpg"}));
    EXPECT_EQ(zvtest::FilesIn(folder), (std::vector<std::string> {"PIC02.jpg", "Zentova.ord"}));
    EXPECT_EQ(shell.status[1], "Order contains 1 images");
    EXPECT_FALSE(sheet.CanRemoveFromOrder());
}

} // namespace
