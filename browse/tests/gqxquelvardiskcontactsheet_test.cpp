/*
 * Drives the disk sheet over a folder of JPEG files: the memory its thumbnails hold, its menus and
 * command states, comment tooltips, the order limits and deletion. A test writes its pictures
 * first, then Show builds the views and opens the folder, and idle passes load the thumbnails.
 * After that the test clicks in the grid or routes commands to a view. Results are read back from
 * the document and from the recording shell, the scripted messages and the scripted menus.
 */
#include "sheetcommands.h"
#include "sheettesting.h"

#include "browse/model/thumbnailcache.h"
#include "imagefiles/propertyids.h"
#include "platform/docview/commandupdate.h"
#include "platform/testing/blockpoolon.h"

using browsetest::SheetTest;
using platform::MessageAnswer;

namespace {

using DiskSheetTest = SheetTest;

struct FakeOrder : BrowseOrderSheet {
    int count = 0;
    std::vector<std::string> refused; // file names the order refuses
    std::vector<std::string> added;
    int refreshes = 0;
    int ItemCount() const override { return count; }
    bool AddPicture(const GQString& path, bool copy) override
    {
        std::string name = GQPathString(path).GetFileName();
        if (std::find(refused.begin(), refused.end(), name) != refused.end())
            return false;
        // The name is recorded before copy is returned, so added lists the picture even when the
        // call answers false.
        added.push_back(name);
        return copy;
    }
    void Refresh() override { ++refreshes; }
};

bool Enabled(GQXContactSheet& view, unsigned id)
{
    platform::CommandUpdate update(id);
    update.DoUpdate(view);
    return update.IsEnabled();
}

} // namespace

// Thumbnails live in the allocation door's pool; closing the sheet gives
// their memory back, the runs included (but for the pool's one spare).
TEST_F(DiskSheetTest, ClosingTheSheetFreesItsThumbnails)
{
    zvtest::BlockPoolOn pool;
    // Cleared before the baseline is read, so thumbnails cached by earlier tests do not count as
    // in use.
    ThumbnailCache::Shared().Clear();
    const std::size_t inUse = platform::PooledBytesInUse();
    Pictures(40, 320, 240);
    Show(800, 600);
    IdleUntilQuiet();
    // Forty thumbnails of 160 x 120 at 3 bytes a pixel are 40 * 57,600 = 2,304,000 bytes.
    ASSERT_GE(platform::PooledBytesInUse(), inUse + 40 * 160 * 120 * 3);
    host.reset();
    // The fixture's idle function calls OnIdle on a document that is not null, so the pointer must
    // not outlive the window.
    document = nullptr;
    ThumbnailCache::Shared().Clear();
    EXPECT_EQ(platform::PooledBytesInUse(), inUse);
    // The bound on mapped memory holds only if the pool was empty at the start; blocks in use
    // before could keep more of it mapped.
    if (inUse == 0) {
        EXPECT_LE(platform::PooledBytesMapped(), platform::HugePageBytes);
    }
}

TEST_F(DiskSheetTest, ContextMenusFollowTheSelection)
{
    Pictures(6);
    Show(460, 400);
    document->Select(document->GetItem(0));
    document->Select(document->GetItem(1));
    auto right = [&](const QPoint& at) { QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at); };

    right(CellCentre(3));
    EXPECT_EQ(Selected(), std::vector<int> {3}) << "an unselected picture becomes the selection";
    ASSERT_EQ(menus.shown, std::vector<unsigned> {615});
    EXPECT_EQ(menus.labels[0], (std::vector<std::string> {"&Add to Order", "-", "&Edit Image", "De&lete", "&Rename...", "-",
                                                          "Proper&ties...", "-", "&Select All", "Select &None"}));
    document->Select(document->GetItem(4));
    right(CellCentre(4));
    EXPECT_EQ(menus.shown.back(), 614u);
    EXPECT_EQ(Selected(), (std::vector<int> {3, 4}));
    // Scripted before the click, because the command runs while the click is handled.
    menus.Choose(GQXContactSheetDocument::kCmdSelectAll);
    right(grid->GetCellRect(0).topLeft() - QPoint(4, 4));
    EXPECT_EQ(menus.shown.back(), 915u) << "empty space";
    EXPECT_EQ(document->GetSelectedCount(), 6) << "the chosen command ran";

    document->SelectNone();
    document->Select(document->GetItem(0));
    document->Select(document->GetItem(1));
    EXPECT_FALSE(Enabled(*grid, browse::kCmdRename));
    EXPECT_FALSE(Enabled(*grid, browse::kCmdProperties));
    EXPECT_TRUE(Enabled(*grid, browse::kCmdAddToOrder));
    document->Deselect(document->GetItem(1));
    EXPECT_TRUE(Enabled(*grid, browse::kCmdRename));
    EXPECT_TRUE(Enabled(*grid, browse::kCmdProperties));
    grid->RouteCommand(browse::kCmdProperties);
    EXPECT_EQ(shell.properties, std::vector<GQXDocumentFile*> {document->GetItem(0)});
}

TEST_F(DiskSheetTest, CommentTooltipsAreCutAt255BytesBetweenCharacters)
{
    Pictures(3);
    Show(460, 400);
    auto comment = [&](int position, const std::string& text) {
        document->GetItem(position)->SetProperty(PropId::kUserComment, 2, uint32_t(text.size() + 1), text.c_str());
    };
    std::string ascii(300, 'a');
    // The text is 254 + 2 + 2 = 258 bytes. A plain cut at 255 would keep half of the é, so the
    // expected tooltip ends after the 254 letters.
    std::string wide = std::string(254, 'b') + "\xC3\xA9" + "cc"; // é straddles byte 255
    comment(0, ascii);
    comment(1, wide);
    // The third picture got no comment, so it must report no tooltip and leave the text empty.
    const std::tuple<int, bool, std::string> cases[] = {
        {0, true, std::string(255, 'a')},
        {1, true, std::string(254, 'b')},
        {2, false, ""},
    };
    for (const auto& [position, shown, expected] : cases) {
        std::string text;
        EXPECT_EQ(grid->TooltipAt(CellCentre(position), text), shown) << position;
        EXPECT_EQ(text, expected) << position;
    }
}

TEST_F(DiskSheetTest, AddToOrderKeepsToTheLimitAndTellsOfRefusalsOnce)
{
    Pictures(8);
    Show(460, 400);
    FakeOrder order;
    shell.order = &order;
    // 90 + 7 selected = 97, which is reported as 1 over a limit of 96.
    order.count = 90;
    for (int i = 0; i < 7; ++i)
        document->Select(document->GetItem(i));
    grid->RouteCommand(browse::kCmdAddToOrder);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 34020u);
    EXPECT_EQ(messages.shown[0].args, std::vector<std::string> {"1"});
    EXPECT_TRUE(order.added.empty());
    EXPECT_EQ(order.refreshes, 0);

    shell.promotion = true;
    // With the promotion on, 20 + 7 = 27 is reported as 3 over, so the limit falls to 24.
    order.count = 20;
    grid->RouteCommand(browse::kCmdAddToOrder);
    EXPECT_EQ(messages.shown.back().id, 34019u);
    EXPECT_EQ(messages.shown.back().args, std::vector<std::string> {"3"});

    shell.promotion = false;
    order.count = 0;
    order.refused = {"p001.jpg", "p003.jpg"};
    messages.shown.clear();
    // The selection belongs to the document, so the table acts on the same seven pictures: five
    // are added, two refused.
    table->RouteCommand(browse::kCmdAddToOrder);
    EXPECT_EQ(order.added, (std::vector<std::string> {"p000.jpg", "p002.jpg", "p004.jpg", "p005.jpg", "p006.jpg"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 200u);
    EXPECT_EQ(order.refreshes, 1);
}

TEST_F(DiskSheetTest, DeleteFromTheMenuLeavesTheViewsNothingDeleted)
{
    Pictures(12, 320, 240);
    Show(460, 300);
    // No idle pass has run yet, so the deletion meets thumbnails that are still waiting to load.
    ASSERT_FALSE(grid->PendingItems().empty());
    document->Select(document->GetItem(0));
    document->Select(document->GetItem(5));
    messages.Answer(MessageAnswer::Yes);
    menus.Choose(GQXContactSheetDocument::kCmdDelete);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, CellCentre(5));
    EXPECT_EQ(document->ItemCount(), 10);
    // A deleted picture left in the queue would have no place in the display, and a later idle
    // pass would work on a freed item.
    for (GQXDocumentFile* item : grid->PendingItems())
        EXPECT_NE(document->IndexInDisplay(item), -1);
    IdleUntilQuiet();
    EXPECT_TRUE(grid->PendingItems().empty());
}
