// The order sheet offscreen, on an order working folder the tests fill.
#include "gqxquelvarordercontactsheet.h"
#include "gqxquelvarordercontactsheetdocument.h"
#include "waitingorderwatch.h"

#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/orderlist.h"
#include "app/orders/tests/ordertesting.h"
#include "browse/tests/browsefixtures.h"
#include "editor/document/orderpicturehook.h"
#include "framework/app/gqmidleeventhandler.h"
#include "framework/tests/displaytesting.h"
#include "imagefiles/propertyids.h"
#include "platform/docview/application.h"
#include "platform/docview/commandupdate.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/scriptedpopupmenus.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using browsetest::WriteJpeg;

class OrderSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        browsetest::RegisterPictureTypes();
        QApplication::setFont(QFont("DejaVu Sans", 9), "QMenu");
        ::mkdir(pictures.c_str(), 0700);
        // The sheet reads this setting in its constructor, so it has to be set before Show.
        config.orderFolder = (zvtest::TestHome() + "Order Folder/").c_str();
        config.defaultItemSize = 1;
        shell.settings.SetThumbnailSize(1);
    }
    // The sheet holds references to config and uses link, so it is deleted here while both still
    // live.
    void TearDown() override { host.reset(); }

    // Pending events are handled before the first paint, so that the layout has settled by the
    // time a test asks for cell positions.
    void Show(int w = 460, int h = 300)
    {
        host = std::make_unique<QWidget>();
        sheet = new GQXQuelvarOrderContactSheet(config, &link, host.get());
        sheet->setGeometry(0, 0, w, h);
        host->resize(w, h);
        host->show();
        QApplication::processEvents();
        Paint();
    }
    void Paint()
    {
        // repaint draws at once, where update would only ask for it; the events that follow let
        // work queued by the painting run.
        sheet->viewport()->repaint();
        QApplication::processEvents();
    }
    GQXQuelvarOrderContactSheetDocument& Document() { return *sheet->OrderDocument(); }
    // count pictures of 200 x 150 in the order.
    void AddPictures(int count)
    {
        // A failed ASSERT leaves only this helper, and the test that called it goes on.
        for (int i = 0; i < count; ++i) {
            std::string path = WriteJpeg(pictures + "p" + std::to_string(i) + ".jpg", 200, 150);
            ASSERT_TRUE(sheet->AddPicture(path.c_str(), true));
        }
        sheet->Refresh();
    }
    QPoint CellCentre(int position) { return sheet->GetCellRect(position).center(); }

    // Members are made in the order declared: the arguments come before app, which is built from
    // them, and stay valid as long as it does.
    int argc = 1;
    char name[8] = "orders";
    char* argv[2] = {name, nullptr};
    platform::Application app {argc, argv};
    displaytest::TileMemory tiles;
    browsetest::QuelvarStrings strings;
    browsetest::RecordingShell shell;
    zvtest::ScriptedMessages messages;
    zvtest::ScriptedPopupMenus menus;
    ordertest::RecordingLink link;
    GQXQuelvarConfig config;
    std::string pictures = zvtest::TestHome() + "pictures/";
    std::unique_ptr<QWidget> host;
    GQXQuelvarOrderContactSheet* sheet = nullptr;
};

TEST_F(OrderSheetTest, DropsStopAtTheOrdersLimit)
{
    struct Case {
        bool promotion;
        int inOrder;
        int dropped;
        unsigned message; // 0: accepted
        const char* excess;
    };
    // The cases rest on limits of 96 and, in a promotion, 24: 93 + 5 is 2 too many, 93 + 3 just
    // fits, and 20 + 5 is 1 too many.
    const Case cases[] = {
        {false, 93, 5, 34020, "2"},
        {false, 93, 3, 0, nullptr},
        {true, 20, 5, 34019, "1"},
    };
    Show();
    AddPictures(93);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inOrder) + " + " + std::to_string(c.dropped));
        // One order serves all the cases and can only shrink to the count a case wants, so their
        // sequence matters. The refused drop leaves 93 for the second case, the accepted one
        // brings it to 96, and the third first removes 76 to get down to 20.
        while (sheet->ItemCount() > c.inOrder) {
            Document().SelectNone();
            Document().Select(Document().GetItem(0));
            // Each removal asks for confirmation, so an answer is supplied every time round.
            messages.Answer(platform::MessageAnswer::Yes);
            Document().OnRemoveFromOrder();
        }
        shell.promotion = c.promotion;
        // The confirmations of the removals were recorded too and are cleared, leaving only what
        // the drop itself shows.
        messages.shown.clear();
        std::vector<std::string> drop;
        for (int i = 0; i < c.dropped; ++i)
            drop.push_back(WriteJpeg(pictures + "d" + std::to_string(i) + ".jpg", 200, 150));
        // The files lie outside the order folder and placed is left false, so the accepted ones
        // are copied in.
        bool accepted = sheet->DropFiles(drop);
        if (c.message) {
            EXPECT_FALSE(accepted);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].id, c.message);
            EXPECT_EQ(messages.shown[0].args, std::vector<std::string> {c.excess});
            EXPECT_EQ(sheet->ItemCount(), c.inOrder);
        } else {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(sheet->ItemCount(), c.inOrder + c.dropped);
        }
    }
}

TEST_F(OrderSheetTest, AFolderDroppedWithPicturesIsNotAdded)
{
    Show();
    std::string folder = pictures + "folder";
    ::mkdir(folder.c_str(), 0700);
    // The folder stands between two pictures, which shows that a path the order does not take
    // stops neither the call nor the pictures after it. The result is still true, and the message
    // alone tells of the failure.
    EXPECT_TRUE(sheet->DropFiles({WriteJpeg(pictures + "a.jpg", 200, 150), folder, WriteJpeg(pictures + "b.jpg", 300, 200)}));
    EXPECT_EQ(sheet->ItemCount(), 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, 200u);
    EXPECT_EQ(shell.status[1], "Order contains 2 images");
}

TEST_F(OrderSheetTest, RightClicksSelectAndShowTheOrderMenu)
{
    Show();
    AddPictures(3);
    Paint();
    Document().Select(Document().GetItem(0));
    Document().AddToSelection(Document().GetItem(1));
    auto right = [&](const QPoint& at) { QTest::mouseClick(sheet->viewport(), Qt::RightButton, {}, at); };

    // Three pixels up and left of the first cell is a point outside every cell, where no menu may
    // open and the selection must stay.
    right(sheet->GetCellRect(0).topLeft() - QPoint(3, 3));
    EXPECT_TRUE(menus.shown.empty()) << "between cells";
    EXPECT_EQ(Document().GetSelectedCount(), 2);

    right(CellCentre(1));
    ASSERT_EQ(menus.shown, std::vector<unsigned> {1082});
    EXPECT_EQ(menus.labels[0], (std::vector<std::string> {"Edit Image (order copy)", "-", "Item &Details", "-",
                                                          "&Remove From Order", "-", "Select &All", "Select &None"}));
    EXPECT_EQ(Document().GetSelectedCount(), 2) << "a selected picture keeps the selection";

    // The choice is set before the click because the popup takes its answer while the click is
    // being handled.
    menus.Choose(GQXQuelvarOrderContactSheetDocument::kCmdRemoveFromOrder);
    messages.Answer(platform::MessageAnswer::Yes);
    // The third picture is not in the selection, so the click must select it alone. Had the
    // earlier two stayed selected, the removal would have left 1 picture and not 2.
    right(CellCentre(2));
    EXPECT_EQ(messages.shown.back().id, 1741u);
    EXPECT_EQ(sheet->ItemCount(), 2) << "only the picture clicked was selected and removed";

    menus.Choose(GQXQuelvarOrderContactSheetDocument::kCmdOrderSelectAll);
    // Select All here uses the order's own id, so this also checks the way from the sheet's menu
    // through the document to the general command.
    right(CellCentre(0));
    EXPECT_EQ(Document().GetSelectedCount(), 2);
}

TEST_F(OrderSheetTest, TheLineUnderAThumbnailCountsThePrintsPerSize)
{
    struct Case {
        std::array<uint32_t, 4> quantities;
        const char* text;
    };
    // The last case ends without blanks because the format of the fourth size has none.
    const Case cases[] = {
        {{1, 0, 2, 0}, "1 3.5X5  2 5X7  "},
        {{0, 0, 0, 0}, ""},
        {{0, 3, 0, 12}, "3 4X6  12 8x12"},
    };
    for (const Case& c : cases) {
        OrderListRecord record;
        record.quantities = c.quantities;
        EXPECT_EQ(GQXQuelvarOrderContactSheet::QuantitiesText(record), c.text);
    }
}

TEST_F(OrderSheetTest, TheCropOutlineFollowsTheRecordOverThePicturesArea)
{
    Show();
    std::string path = WriteJpeg(pictures + "wide.jpg", 400, 300);
    ASSERT_TRUE(sheet->AddPicture(path.c_str(), true));
    sheet->Refresh();
    GQXDocumentFile* item = Document().GetItem(0);
    OrderListRecord record;
    QRect outline;
    // 400 x 300 in a 100 x 100 box: the area is (0, 12) to (100, 87).
    ASSERT_TRUE(GQXQuelvarOrderContactSheet::CropOutline(item, record, QRect(0, 0, 100, 100), outline));
    // A width of 100 at 3:2 gives a height of 66.7, rounded to 67, which fits in the 75 rows of
    // the area.
    EXPECT_EQ(outline, QRect(0, 12, 100, 67)) << "no crop yet: 3:2 from the area's corner";
    record.crop = {0, 0, 200, 150};
    ASSERT_TRUE(GQXQuelvarOrderContactSheet::CropOutline(item, record, QRect(0, 0, 100, 100), outline));
    // Half the picture each way is 50 columns and 37.5 rows; the rows are cut to 37, so the
    // outline covers y 12 to 48.
    EXPECT_EQ(outline, QRect(QPoint(0, 12), QPoint(49, 48)));
}

TEST_F(OrderSheetTest, TooltipsAreCommentsCutBetweenCharacters)
{
    Show();
    AddPictures(1);
    Paint();
    // The two-byte character takes bytes 255 and 256, so a cut after byte 255 would split it. The
    // expected text therefore ends at 254 and leaves the character out whole.
    std::string comment = std::string(254, 'a') + "\xC3\xA9" + "tail";
    // The length passed includes the terminating null.
    Document().GetItem(0)->SetProperty(PropId::kUserComment, 2, uint32_t(comment.size() + 1), comment.c_str());
    std::string text;
    ASSERT_TRUE(sheet->TooltipAt(CellCentre(0), text));
    EXPECT_EQ(text, std::string(254, 'a'));
    EXPECT_FALSE(sheet->TooltipAt(sheet->GetCellRect(0).topLeft() - QPoint(3, 3), text));
}

TEST_F(OrderSheetTest, TheOrderDocumentShowsOnlyThumbnailsAndStaysOpen)
{
    Show();
    AddPictures(2);
    // Another view mode is asked for, and the document must keep the thumbnail mode, stored as 2.
    Document().SetViewMode(4);
    EXPECT_EQ(Document().StoredViewMode(), 2);
    platform::CommandUpdate details(603);
    details.DoUpdate(*sheet);
    EXPECT_FALSE(details.IsEnabled());
    // The command counts as handled although its handler does nothing, and the sheet must still
    // have its document afterwards.
    EXPECT_TRUE(sheet->RouteCommand(57602));
    EXPECT_EQ(sheet->OrderDocument(), &Document());
    platform::CommandUpdate send(GQXQuelvarOrderContactSheet::kCmdSend);
    send.DoUpdate(*sheet);
    EXPECT_TRUE(send.IsEnabled());
}

TEST_F(OrderSheetTest, TheMyOrdersButtonFlashesWhileAnOrderWaits)
{
    Show();
    std::string orders = config.orderFolder.CStr();
    ::mkdir((orders + "orders.old").c_str(), 0700);
    // This folder holds an order.dat but is not named like an order, so it must not count as
    // waiting.
    zvtest::WriteFile(orders + "orders.old/order.dat", "old");
    std::vector<bool> flashes;
    sheet->onMyOrdersFlash = [&](bool on) { flashes.push_back(on); };
    platform::CommandUpdate update(GQXQuelvarOrderContactSheet::kCmdMyOrders);
    // A single update calls the callback once, here with false, which shows that it is called even
    // when nothing waits.
    update.DoUpdate(*sheet);
    EXPECT_TRUE(update.IsEnabled());
    ASSERT_EQ(flashes, std::vector<bool> {false});

    ::mkdir((orders + "ORDER.20240102.0001").c_str(), 0700);
    zvtest::WriteFile(orders + "ORDER.20240102.0001/order.dat", "ORDER.ID=1");
    // The watch learns of changes while events are processed, so the wait keeps handling them. The
    // 30 seconds are only an upper bound, and the wait ends as soon as the state is right.
    EXPECT_TRUE(zvtest::WaitFor([&] {
        QApplication::processEvents();
        return sheet->IsMyOrdersFlashing();
    }, std::chrono::seconds(30)));
    // Uplinker sent it: order.dat goes.
    ::unlink((orders + "ORDER.20240102.0001/order.dat").c_str());
    EXPECT_TRUE(zvtest::WaitFor([&] {
        QApplication::processEvents();
        return !sheet->IsMyOrdersFlashing();
    }, std::chrono::seconds(30)));
}

TEST_F(OrderSheetTest, IdlePassesWithNothingChangedReadNoFolder)
{
    std::string orders = zvtest::TestHome() + "watched/";
    ::mkdir(orders.c_str(), 0700);
    ::mkdir((orders + "ORDER.20240102.0001").c_str(), 0700);
    // The watch is used without a sheet, so no command updates or other readers affect the count
    // of scans.
    WaitingOrderWatch watch(orders);
    // An order folder without an order.dat does not wait.
    EXPECT_FALSE(watch.HasWaitingOrder());
    for (int pass = 0; pass < 1000; ++pass) {
        QApplication::processEvents();
        watch.HasWaitingOrder();
    }
    // The single scan covers the construction and all 1001 questions; asking again must not read
    // the folder while nothing in it has changed.
    EXPECT_EQ(watch.Scans(), 1);
}

TEST_F(OrderSheetTest, ASavedOrderPictureGetsItsDefaultCropAgain)
{
    Show();
    AddPictures(2);
    GQXDocumentFile* item = Document().GetItem(1);
    OrderListRecord record;
    ASSERT_TRUE(sheet->List().ReadOrderRecord(item, record));
    // A crop is stored first, so that the reset has something to clear.
    record.crop = {10, 10, 160, 110};
    ASSERT_TRUE(sheet->List().WriteOrderRecord(item, record));

    OrderPictureHook* hook = GetOrderPictureHook();
    ASSERT_EQ(hook, sheet);
    std::string path;
    item->GetPath(path);
    EXPECT_TRUE(hook->IsInOrderFolder(path));
    // The picture's source lies outside the order folder, and saving that one must not touch the
    // order.
    EXPECT_FALSE(hook->IsInOrderFolder(pictures + "p0.jpg"));
    // The editor's document holds a copy of the pane's item; the pane reads the order again.
    const std::string name = ItemFileName(item);
    std::unique_ptr<GQXDocumentFile> saved {item->Clone()};
    hook->ResetPictureCrop(*saved);
    // The record is now read by name: the reset had the pane read the order again, so the earlier
    // item pointer may no longer be valid.
    ASSERT_TRUE(sheet->List().ReadOrderRecord(name, record));
    EXPECT_TRUE(record.crop.IsEmpty());
    EXPECT_NE(sheet->FindItemByName(name), nullptr);
    // Deleting the sheet through its parent must also withdraw it as the editor's hook.
    host.reset();
    EXPECT_EQ(GetOrderPictureHook(), nullptr);
}

TEST_F(OrderSheetTest, Screenshot)
{
    Show(520, 240);
    std::array<uint32_t, 4> quantities[] = {{1, 0, 2, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}};
    const char* names[] = {"beach.jpg", "tall.jpg", "square.jpg"};
    // A wide, a tall and a square picture in turn, so that the area is fitted by width as well as
    // by height.
    int sizes[][2] = {{400, 300}, {300, 450}, {300, 300}};
    for (int i = 0; i < 3; ++i) {
        std::string path = WriteJpeg(pictures + names[i], sizes[i][0], sizes[i][1]);
        ASSERT_TRUE(sheet->AddPicture(path.c_str(), true));
    }
    sheet->Refresh();
    for (int i = 0; i < 3; ++i) {
        GQXDocumentFile* item = Document().GetItem(i);
        OrderListRecord record;
        ASSERT_TRUE(sheet->List().ReadOrderRecord(item, record));
        record.quantities = quantities[i];
        // Only the first picture gets a stored crop; the other two keep theirs and show what the
        // order gave them.
        if (i == 0)
            record.crop = {100, 50, 340, 210};
        sheet->List().WriteOrderRecord(item, record);
    }
    Paint();
    // No event loop runs here, so the idle handlers and the document's idle work are driven by
    // hand before the last paint.
    for (int pass = 0; pass < 50; ++pass) {
        GQMIdleEventHandler::DispatchIdle();
        Document().OnIdle();
    }
    Paint();
    // Saving an image does not make missing folders, so the target folder is made first.
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    EXPECT_TRUE(host->grab().save(QString(ZV_SCREENSHOT_DIR) + "/ordersheet.png"));
}

} // namespace
