// An order's whole road through the running program: Quelvar bound to a real
// Uplinker on a bus of its own, the order sent from the order sheet with the
// user's information filled in, handed over with My Orders' Send Now, and
// received whole by the local service peer; My Orders then lists it as sent.
#include "gqxorderviewcontainer.h"
#include "gqxquelvarappframewindow.h"
#include "quelvarordertoolbar.h"
#include "quelvartestapp.h"

#include "app/dialogs/quelvarpaymentpage.h"
#include "app/dialogs/quelvarpropertysheet.h"
#include "app/orderdialogs/dialogcontrols.h"
#include "app/orderdialogs/quelvarmyorders.h"
#include "app/orderdialogs/quelvarpricedlg.h"
#include "app/ordersheet/gqxquelvarordercontactsheet.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "platform/files/folders.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/childprocess.h"
#include "platform/testing/privatebus.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "tools/servicepeer/servicepeer.h"
#include "tools/servicepeer/uplinkersettings.h"
#include "uplinker/nvqcomm.h"
#include "uplinker/orderfolders.h"
#include "uplinker/orderlogfile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class QuelvarSendNow : public ::testing::Test {
protected:
    QuelvarSendNow()
    {
        platform::SetCurrentStringTable(&quelvar_strings());
        platform::SetCurrentBitmapTable(&quelvar_bitmaps());
        // Uplinker sends at the daily time only, so only Send Now sends; the
        // first order is no promotion.
        zvtest::SendRollsToPeer(peer, orders);
        zvtest::WriteFile(platform::DataFolder() + "nvquploader", "");
    }
    ~QuelvarSendNow() override
    {
        // Uplinker may have been started by Quelvar rather than by the test: end it by its id.
        auto owner = QDBusConnection::sessionBus().interface()->servicePid(nvqcomm::kServiceName);
        if (owner.isValid() && owner.value() && pid_t(owner.value()) != ::getpid())
            ::kill(pid_t(owner.value()), SIGKILL);
    }

    // Fills what the wizard asks for the way the user does: the addresses
    // stand in the settings, the card is typed in.
    static void FillInAndFinish(QuelvarPropertySheet* wizard)
    {
        wizard->next(); // billing
        wizard->next(); // shipping
        QuelvarPaymentPage* payment = wizard->Payment();
        ASSERT_EQ(wizard->currentPage(), payment);
        auto* number = FindControl<QLineEdit>(payment, QuelvarPaymentPage::kCardNumberId);
        ASSERT_NE(number, nullptr);
        number->clear();
        QTest::keyClicks(number, "4111111111111111");
        FindControl<QComboBox>(payment, QuelvarPaymentPage::kMonthId)->setCurrentIndex(11);
        FindControl<QComboBox>(payment, QuelvarPaymentPage::kYearId)->setCurrentIndex(2);
        QTest::mouseClick(wizard->button(QWizard::FinishButton), Qt::LeftButton);
    }

    std::string orders = platform::DataFolder() + "Order Folder/";
    zvtest::PrivateBus bus;
    zvtest::ServicePeer peer;
    zvtest::ScriptedMessages messages;
    int argc = 1;
    char name[8] = "quelvar";
    char* argv[2] = {name, nullptr};
};

} // namespace

TEST_F(QuelvarSendNow, AnOrderSentFromTheOrderSheetReachesTheServiceWholeAndIsListedAsSent)
{
    ASSERT_TRUE(bus.Ready());
    ASSERT_TRUE(peer.Ready());
    zvtest::ChildProcess uplinker(UPLINKER_PROGRAM);
    ASSERT_TRUE(zvtest::WaitFor(
        [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(nvqcomm::kServiceName).value(); },
        60s));

    QuelvarApplication app(argc, argv);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.UploadLink(), nullptr) << "bound to the running Uplinker";
    GQXQuelvarConfig& config = *app.Config();
    config.billFirstName = config.shipFirstName = "Ada";
    config.billLastName = config.shipLastName = "Quill";
    config.billAddress1 = config.shipAddress1 = "1 Main St";
    config.billCity = config.shipCity = "Seattle";
    config.billState = config.shipState = "WA";
    config.billZip = config.shipZip = "98101";
    config.billCountry = config.shipCountry = "USA";
    config.billEMail = "ada@example.com";

    GQXQuelvarOrderContactSheet* sheet = app.OrderContactSheet();
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(sheet->AddPicture(quelvartest::WriteBitmap(zvtest::TestHome() + "shot" + std::to_string(i) + ".bmp",
                                                               1200, 800, i)
                                          .c_str(),
                                      true));
    sheet->Refresh();
    auto* frame = dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame());
    QuelvarOrderToolBar* buttons = frame->OrderContainer()->ToolBar();
    app.RunIdlePass();

    // Send: the wizard, then the price, then the thanks.
    zvtest::AnswerNextModal<QuelvarPropertySheet>([](QuelvarPropertySheet* wizard) { FillInAndFinish(wizard); });
    zvtest::AnswerNextModal<QuelvarPriceDlg>([](QuelvarPriceDlg* price) { price->accept(); });
    buttons->Button(GQXQuelvarOrderContactSheet::kCmdSend)->click();
    std::vector<std::string> made = orderfolders::List(orders);
    ASSERT_EQ(made.size(), 1u) << "one order folder";
    const std::string folder = made.front();
    const std::string orderData = zvtest::ReadFile(folder + "order.dat");
    const std::string pictures[] = {zvtest::ReadFile(folder + "PIC01.NVQ"), zvtest::ReadFile(folder + "PIC02.NVQ")};
    ASSERT_FALSE(orderData.empty());
    ASSERT_FALSE(pictures[0].empty() || pictures[1].empty());
    EXPECT_EQ(sheet->ItemCount(), 0) << "the order went out of the order sheet";

    // My Orders: the order waits; Send Now hands it to Uplinker.
    int pending = -1;
    zvtest::AnswerNextModal<QuelvarMyOrders>([&](QuelvarMyOrders* myOrders) {
        QTreeWidget* list = myOrders->PendingPage()->List();
        pending = list->topLevelItemCount();
        if (pending == 1) {
            list->topLevelItem(0)->setSelected(true);
            QApplication::processEvents();
            EXPECT_TRUE(myOrders->SendNowButton()->isEnabled());
            QTest::mouseClick(myOrders->SendNowButton(), Qt::LeftButton);
            QApplication::processEvents();
        }
        myOrders->reject();
    });
    buttons->Button(GQXQuelvarOrderContactSheet::kCmdMyOrders)->click();
    ASSERT_EQ(pending, 1);

    NVQCommClient* link = app.UploadLink();
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            QApplication::processEvents();
            return zvtest::FilesIn(folder) == std::vector<std::string> {"order.log"} && !link->IsSendingOrder();
        },
        120s))
        << "left in the order folder: " << zvtest::FilesIn(folder).size() << " files";

    // The service holds the order byte for byte.
    std::vector<int> rolls = peer.StoredRolls();
    ASSERT_EQ(rolls.size(), 1u);
    const int roll = rolls.front();
    EXPECT_TRUE(peer.StoredHeader(roll) == orderData);
    for (int n = 1; n <= 2; ++n) {
        const std::string stored = std::to_string(roll) + "_0" + std::to_string(n) + ".NVQ";
        EXPECT_TRUE(peer.StoredPicture(roll, stored) == pictures[n - 1]) << stored;
    }

    // My Orders lists it as sent.
    int sent = -1, pendingAfter = -1;
    QStringList row;
    zvtest::AnswerNextModal<QuelvarMyOrders>([&](QuelvarMyOrders* myOrders) {
        pendingAfter = myOrders->PendingPage()->List()->topLevelItemCount();
        myOrders->Tabs()->setCurrentIndex(QuelvarMyOrders::kSentPage);
        QApplication::processEvents();
        QTreeWidget* list = myOrders->SentPage()->List();
        sent = list->topLevelItemCount();
        for (int column = 0; sent > 0 && column < list->columnCount(); ++column)
            row << list->topLevelItem(0)->text(column);
        myOrders->reject();
    });
    buttons->Button(GQXQuelvarOrderContactSheet::kCmdMyOrders)->click();
    EXPECT_EQ(pendingAfter, 0);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(row.contains(QString::number(roll))) << "the service's roll: " << row.join(" | ").toStdString();
    app.ExitInstance();
}
