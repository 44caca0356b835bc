// The order sheet in the running program: made at start-up in the order
// pane, filled from the disk browser's Add button, driven by the order tool
// bar, and the My Orders button flashing while an order waits.
#include "gqxcustomsplitwnd.h"
#include "gqxorderviewcontainer.h"
#include "gqxquelvarappframewindow.h"
#include "gqxquelvardiskbrowseframe.h"
#include "quelvarordertoolbar.h"
#include "quelvartestapp.h"

#include "app/dialogs/quelvarpropertysheet.h"
#include "app/orderdialogs/quelvaritemdetaildlg.h"
#include "app/orderdialogs/quelvarmyorders.h"
#include "app/orderdialogs/quelvarpricedlg.h"
#include "app/orders/orderlist.h"
#include "app/ordersheet/gqxquelvarordercontactsheet.h"
#include "app/ordersheet/gqxquelvarordercontactsheetdocument.h"
#include "browse/tree/gqxdriveview.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "framework/widgets/quelvartoolbar.h"
#include "platform/files/folders.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QDir>
#include <QMdiArea>

namespace {

struct QuelvarOrderPane : QuelvarStarted {
    zvtest::ScriptedMessages messages;

    GQXQuelvarAppFrameWindow* Frame() { return dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame()); }
    GQTransBitmapButton* OrderButton(unsigned command) { return Frame()->OrderContainer()->ToolBar()->Button(command); }
    void Idle(int passes = 3)
    {
        for (int pass = 0; pass < passes; ++pass) {
            app.RunIdlePass();
            QApplication::processEvents();
        }
    }
    // count pictures of at least the order's smallest size in a new folder.
    std::string WritePictures(const std::string& name, int count)
    {
        const std::string folder = zvtest::TestHome() + name;
        QDir().mkpath(QString::fromStdString(folder));
        for (int i = 0; i < count; ++i)
            quelvartest::WriteBitmap(folder + "/pic" + std::to_string(i) + ".bmp", 240 + 60 * i, 180, i);
        return folder;
    }
};

} // namespace

// Start-up puts the order sheet in the order pane; the browser's Add button
// brings the selected pictures into it; the order's buttons reach it.
TEST_F(QuelvarOrderPane, AddFromTheBrowserLandsInTheOrderSheetAndItsButtonsReachIt)
{
    GQXQuelvarAppFrameWindow* frame = Frame();
    ASSERT_NE(frame, nullptr);
    GQXQuelvarOrderContactSheet* sheet = app.OrderContactSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(app.GetOrderSheet(), static_cast<BrowseOrderSheet*>(sheet));
    EXPECT_EQ(frame->OrderContainer()->OrderSheet(), sheet);
    EXPECT_EQ(sheet->parentWidget(), frame->OrderContainer());
    EXPECT_EQ(sheet->List().Folder(), app.Config()->orderFolder.CStr());
    frame->resize(1000, 760);
    QApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());

    // Without pictures, Send and Price are off; My Orders and User Information stay on.
    Idle();
    EXPECT_FALSE(OrderButton(33755)->isEnabled());
    EXPECT_FALSE(OrderButton(33749)->isEnabled());
    EXPECT_TRUE(OrderButton(33770)->isEnabled());

    const std::string pictures = WritePictures("browsed", 3);
    // Through the tree, whose own report of "Last Folder" would come later otherwise.
    app.DiskBrowseFrame()->Tree()->SelectFolder(pictures.c_str());
    QApplication::processEvents();
    frame->MdiArea()->setActiveSubWindow(app.DiskBrowseFrame());
    Idle(10);
    frame->RouteCommand(32788); // Select All, as the menu sends it
    Idle();
    ASSERT_EQ(app.GetDiskBrowserDocument()->GetSelectedCount(), 3);
    ASSERT_TRUE(frame->MainToolBar()->Button(33748)->isEnabled());
    frame->MainToolBar()->Button(33748)->click();
    Idle(10);
    ASSERT_EQ(sheet->ItemCount(), 3);
    EXPECT_EQ(sheet->OrderDocument()->ItemCount(), 3);
    EXPECT_TRUE(OrderButton(33755)->isEnabled());

    // One picture with 1 of 3.5 x 5 and 2 of 5 x 7 under its thumbnail.
    GQXDocumentFile* first = sheet->OrderDocument()->GetItem(0);
    ASSERT_NE(first, nullptr);
    OrderListRecord record;
    ASSERT_TRUE(sheet->List().ReadOrderRecord(first, record));
    record.quantities = {1, 0, 2, 0};
    ASSERT_TRUE(sheet->List().WriteOrderRecord(first, record));
    // Room enough below the band for the lines under the thumbnails.
    frame->Splitter()->setSizes({430, 280});
    sheet->viewport()->repaint();
    Idle(10);
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    EXPECT_TRUE(frame->grab().save(QString(ZV_SCREENSHOT_DIR) + "/quelvar-mainframe-order.png", "PNG"));

    // Item Details, Price and My Orders from the order tool bar open their dialogs.
    sheet->OrderDocument()->SelectAll();
    Idle();
    bool details = false, price = false, myOrders = false, wizard = false;
    zvtest::AnswerNextModal<QuelvarItemDetailDlg>([&](QuelvarItemDetailDlg* d) { details = true; d->reject(); });
    OrderButton(33747)->click();
    zvtest::AnswerNextModal<QuelvarPriceDlg>([&](QuelvarPriceDlg* d) { price = true; d->reject(); });
    OrderButton(33749)->click();
    zvtest::AnswerNextModal<QuelvarMyOrders>([&](QuelvarMyOrders* d) { myOrders = true; d->reject(); });
    OrderButton(33770)->click();
    Idle();
    EXPECT_TRUE(details);
    EXPECT_TRUE(price);
    EXPECT_TRUE(myOrders);

    // Send (the promotion over) reaches the send road, which asks for the user's information first.
    zvtest::WriteFile(platform::DataFolder() + "nvquploader", "");
    zvtest::AnswerNextModal<QuelvarPropertySheet>([&](QuelvarPropertySheet* w) { wizard = true; w->reject(); });
    OrderButton(33755)->click();
    Idle();
    EXPECT_TRUE(wizard);
    EXPECT_EQ(sheet->ItemCount(), 3) << "a cancelled send keeps the order";

    // User Information from a menu action, which nothing but the order sheet takes.
    wizard = false;
    zvtest::AnswerNextModal<QuelvarPropertySheet>([&](QuelvarPropertySheet* w) { wizard = true; w->reject(); });
    frame->CreateCommandAction(33760, frame)->trigger();
    EXPECT_TRUE(wizard);
    app.ExitInstance();
}

// The My Orders button flashes while an order folder holds "order.dat", and
// stops once it is gone.
TEST_F(QuelvarOrderPane, MyOrdersButtonFlashesForAWaitingOrder)
{
    GQTransBitmapButton* button = OrderButton(33770);
    Idle();
    EXPECT_FALSE(button->IsBlinking());
    const std::string orderFolder = app.Config()->orderFolder.CStr();
    const std::string waiting = orderFolder + "ORDER.20261217.0001";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(waiting)));
    ASSERT_TRUE(zvtest::WriteFile(waiting + "/order.dat", "ORDER.ID=1\n"));
    EXPECT_TRUE(zvtest::WaitFor([&] { Idle(1); return button->IsBlinking(); }, std::chrono::seconds(5)));
    std::filesystem::remove_all(waiting);
    EXPECT_TRUE(zvtest::WaitFor([&] { Idle(1); return !button->IsBlinking(); }, std::chrono::seconds(5)));
    app.ExitInstance();
}
