// "My Orders" on order folders the tests make, with logs written as Uplinker
// writes them and a recording link in Uplinker's place.
#include "quelvarmyorders.h"

#include "app/orders/gqxquelvarconfig.h"
#include "app/orders/tests/ordertesting.h"
#include "browse/tests/browsefixtures.h"
#include "framework/text/localedatesettings.h"
#include "platform/files/fileio.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "uplinker/orderlogfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 2024-01-02 00:00:00 UTC.
constexpr std::time_t kJan2 = 1704153600;

// One line for a test's "order.log". In the expectations below, a last record of level 2 keeps an
// order with "order.dat" waiting, and a level 0 record marks an order without it as sent.
struct LogRecord {
    int level;
    int roll;
    const char* text;
    std::time_t time;
};

// Gives each test an order folder, a fixed time zone, a settable clock, scripted message answers
// and a recording link. A test makes its orders first and then builds the sheet, which has its
// pending rows as soon as it is constructed.
class MyOrdersTest : public ::testing::Test {
protected:
    MyOrdersTest()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The override points at a member of this fixture, so the destructor takes it back before
        // that member is gone.
        SetLocaleDateSettingsOverride(&dates);
        // Ends in a slash, since the tests and MakeOrder append folder names to it directly.
        orders = zvtest::TestHome() + "Order Folder/";
        ::mkdir(orders.c_str(), 0700);
        config.orderFolder = orders.c_str();
        config.uploadDelay = 0;
        config.uploadTime = "02:00";
    }
    ~MyOrdersTest() override { SetLocaleDateSettingsOverride(nullptr); }

    // An order folder of that name, with "order.dat" when asked and an
    // "order.log" of those records when there are any.
    std::string MakeOrder(const std::string& name, bool withData, const std::vector<LogRecord>& records = {})
    {
        std::string folder = orders + name;
        ::mkdir(folder.c_str(), 0700);
        if (withData)
            zvtest::WriteFile(folder + "/order.dat", "ORDER.ID=1\r\n");
        CNVQLogFile log(folder + "/order.log");
        for (const LogRecord& r : records) {
            // The clock is moved before each Append so that the entry carries the record's time.
            // Afterwards it stays at the last record's time, which matters to a test that depends
            // on the current moment.
            clock.SetNow(r.time);
            log.Append(r.level, r.text, r.roll);
        }
        return folder;
    }

    // "Date Created": the folder's birth time on disk.
    static std::string Created(const std::string& folder)
    {
        platform::FileInfo info;
        EXPECT_TRUE(platform::GetFileInfo(folder, info));
        return myorders::DateTimeText(info.created);
    }
    // Copies the cells as text, row by row in display order, so that a whole list can be compared
    // in one expectation.
    static std::vector<std::vector<std::string>> Rows(QTreeWidget* list)
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < list->columnCount(); ++c)
                row.push_back(list->topLevelItem(i)->text(c).toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    // Clears the old selection first, so exactly the given rows end up selected. The numbers are
    // display positions, not order numbers, and each row must exist.
    static void Select(QTreeWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }
    // Clicks a button of the sheet and lets the page act.
    static void Click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        // Runs the events the click left in the queue, so the expectations that follow see the
        // finished state.
        QApplication::processEvents();
    }
    static void Screenshot(QWidget* dialog, const char* name)
    {
        QApplication::processEvents();
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        EXPECT_TRUE(dialog->grab().save(QString(ZV_SCREENSHOT_DIR) + "/" + name));
    }

    // These three come before app because members are initialized in declaration order and
    // QApplication keeps references to argc and argv for its whole life. The name is an array
    // because argv needs writable characters.
    int argc = 1;
    char name[16] = "my_orders";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    browsetest::QuelvarStrings strings;
    LocaleDateSettings dates;
    zvtest::FakeClock clock {kJan2};
    // Stands in for the message boxes. An answer has to be given before the click that raises the
    // question.
    zvtest::ScriptedMessages messages;
    ordertest::RecordingLink link;
    GQXQuelvarConfig config;
    std::string orders;
};

TEST_F(MyOrdersTest, ThePagesListWaitingAndDeliveredOrderFolders)
{
    // One o'clock in the morning, so t + 60 reads 01:01:00 AM and t + 600 reads 01:10:00 AM in the
    // lists.
    const std::time_t t = kJan2 + 3600;
    std::string never = MakeOrder("ORDER.20240102.0001", false); // no order.dat
    MakeOrder("ORDER.20240102.0002", true, {{0, 0, "Started", t}, {2, 0, "No connection", t + 60}});
    MakeOrder("ORDER.20240102.0003", true, {{2, 77, "Roll refused", t + 120}});
    MakeOrder("ORDER.20240102.0004", true, {{2, 5, "Failed", t}, {1, 5, "Interrupted", t + 5}}); // neither
    MakeOrder("ORDER.20240102.0005", true);
    ::mkdir((orders + "ORDER.20240102.0005/order.log").c_str(), 0700);                 // unreadable log
    std::string sentFolder =
        MakeOrder("ORDER.20240102.0006", false, {{1, 0, "Slow", t}, {0, 31, "Sent", t + 600}, {0, 32, "Again", t + 900}});
    MakeOrder("ORDER.20240102.0007", false, {{1, 0, "Slow", t}, {2, 0, "Failed", t + 5}}); // no information
    // The last three entries must appear on neither page: a name that is not an order's, a link to
    // an order folder, and a plain file with an order's name.
    MakeOrder("orders.old", true);
    ::symlink((orders + "ORDER.20240102.0001").c_str(), (orders + "ORDER.20240102.0008").c_str());
    zvtest::WriteFile(orders + "ORDER.20240102.0009", "a file, not a folder");

    QuelvarMyOrders sheet(config, &link);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("My Orders"));
    EXPECT_EQ(sheet.Tabs()->currentIndex(), QuelvarMyOrders::kPendingPage);
    QTreeWidget* pending = sheet.PendingPage()->List();
    // Three of the entries qualify. The order without a log shows its folder's creation time and
    // no roll; the other two show the time and text of their last record. Roll 0 is written as
    // "---", while 77 is shown as it is.
    EXPECT_EQ(Rows(pending), (std::vector<std::vector<std::string>> {
                                 {"", Created(never), "", "This order will be uploaded immediately"},
                                 {"", "01/02/24 01:01:00 AM", "---", "No connection"},
                                 {"", "01/02/24 01:02:00 AM", "77", "Roll refused"},
                             }));
    EXPECT_FALSE(pending->topLevelItem(0)->icon(0).isNull());
    // With no row selected there is nothing to act on, so both buttons start disabled.
    EXPECT_FALSE(sheet.DeleteButton()->isEnabled());
    EXPECT_FALSE(sheet.SendNowButton()->isEnabled());
    // The sent page is read when it is first shown.
    EXPECT_EQ(sheet.SentPage()->List()->topLevelItemCount(), 0);
    Screenshot(&sheet, "myorders-pending.png");

    sheet.Tabs()->setCurrentIndex(QuelvarMyOrders::kSentPage);
    // The first level 0 record decides: roll 31 at t + 600 is shown, not roll 32 at t + 900. Order
    // 0007 has no such record and is left out.
    EXPECT_EQ(Rows(sheet.SentPage()->List()),
              (std::vector<std::vector<std::string>> {{"31", Created(sentFolder), "01/02/24 01:10:00 AM"}}));
    EXPECT_FALSE(sheet.SendNowButton()->isEnabled());
    Screenshot(&sheet, "myorders-sent.png");
}

TEST_F(MyOrdersTest, TheScheduledMomentIsTodayUntilTheUploadTimeHasPassed)
{
    MakeOrder("ORDER.20240102.0001", false);
    // A nonzero delay changes the remark of an order without a log from "immediately" to a
    // scheduled moment.
    config.uploadDelay = 1;
    struct Case {
        const char* uploadTime;
        std::time_t now;
        const char* remark;
    };
    // The boundary is inclusive: at exactly 02:00:00 the upload is still today, and one second
    // later it moves to January 3. The third case expects "2:30", written without a leading zero,
    // to come out as 02:00:00 AM.
    const Case cases[] = {
        {"02:00", kJan2 + 2 * 3600, "This order is scheduled for uploading 01/02/24 02:00:00 AM"},
        {"02:00", kJan2 + 2 * 3600 + 1, "This order is scheduled for uploading 01/03/24 02:00:00 AM"},
        {"2:30", kJan2 + 3600, "This order is scheduled for uploading 01/02/24 02:00:00 AM"},
        {"23:15", kJan2 + 3600, "This order is scheduled for uploading 01/02/24 11:15:00 PM"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the upload time and the seconds since midnight, for example "02:00
        // at 7201".
        SCOPED_TRACE(c.uploadTime + std::string(" at ") + std::to_string(c.now - kJan2));
        config.uploadTime = c.uploadTime;
        clock.SetNow(c.now);
        // A new sheet is built for each case, after the clock and the upload time are set, so its
        // remark is worked out from those values.
        QuelvarMyOrders sheet(config, &link);
        // Stops here if the row is missing, because topLevelItem(0) would then be null in the next
        // expectation.
        ASSERT_EQ(sheet.PendingPage()->List()->topLevelItemCount(), 1);
        EXPECT_EQ(sheet.PendingPage()->List()->topLevelItem(0)->text(3).toStdString(), c.remark);
    }
}

TEST_F(MyOrdersTest, SendNowHandsTheChosenOrdersToUplinker)
{
    MakeOrder("ORDER.20240102.0001", true);
    // The refused order is listed after the two that have no log, so the rows are 0001, 0003,
    // 0002.
    MakeOrder("ORDER.20240102.0002", true, {{2, 3, "Refused", kJan2}});
    MakeOrder("ORDER.20240102.0003", true);
    QuelvarMyOrders sheet(config, &link);
    QTreeWidget* list = sheet.PendingPage()->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);

    // Not while Uplinker sends.
    link.sending = true;
    // The link's flag is changed before each selection, so the buttons are judged against the new
    // value. Delete does not depend on the link being idle.
    Select(list, {0});
    EXPECT_TRUE(sheet.DeleteButton()->isEnabled());
    EXPECT_FALSE(sheet.SendNowButton()->isEnabled());
    link.sending = false;
    Select(list, {0, 2});
    ASSERT_TRUE(sheet.SendNowButton()->isEnabled());
    Click(sheet.SendNowButton());
    // Rows 0 and 2 are orders 0001 and 0002. The order that has a log is handed over with a
    // trailing slash and the one without a log has none, so the expected text differs between
    // them.
    std::string a = orders + "ORDER.20240102.0001", b = orders + "ORDER.20240102.0002/";
    EXPECT_EQ(link.calls, (std::vector<std::string> {"send " + a + "|" + b + "|"}));
    // The orders handed over leave the list at once. The empty roll cell shows that the remaining
    // row is 0003, since 0002 would show roll 3.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "");
}

// A null link is accepted by the sheet: a selection enables Delete but not Send Now.
TEST_F(MyOrdersTest, WithoutALinkSendNowStaysDisabled)
{
    MakeOrder("ORDER.20240102.0001", true);
    QuelvarMyOrders sheet(config, nullptr);
    Select(sheet.PendingPage()->List(), {0});
    EXPECT_TRUE(sheet.DeleteButton()->isEnabled());
    EXPECT_FALSE(sheet.SendNowButton()->isEnabled());
}

TEST_F(MyOrdersTest, DeletingAPendingOrderRemovesTheWholeFolderButNoLinkedFile)
{
    // The picture lies outside the order folder and is reached through a link in a subfolder. A
    // second link leads to the test home, which contains the picture and the other order. A
    // deletion that followed either link would destroy something checked below.
    std::string outside = zvtest::TestHome() + "keep.jpg";
    zvtest::WriteFile(outside, "a picture of the user's");
    std::string folder = MakeOrder("ORDER.20240102.0001", true);
    ::mkdir((folder + "/sub").c_str(), 0700);
    ::symlink(outside.c_str(), (folder + "/sub/PIC01.NVQ").c_str());
    ::symlink(zvtest::TestHome().c_str(), (folder + "/home").c_str());
    MakeOrder("ORDER.20240102.0002", true);
    QuelvarMyOrders sheet(config, &link);
    QTreeWidget* list = sheet.PendingPage()->List();

    Select(list, {0});
    // Declining must leave both the row and the folder. The row also stays selected, so the second
    // click below needs no new selection.
    messages.Answer(platform::MessageAnswer::No);
    Click(sheet.DeleteButton());
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(::access(folder.c_str(), F_OK), 0);

    messages.Answer(platform::MessageAnswer::Yes);
    Click(sheet.DeleteButton());
    // 1743 is still the last message, so no failure message, 1744 in the next test, came after the
    // question.
    EXPECT_EQ(messages.shown.back().id, 1743u);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_NE(::access(folder.c_str(), F_OK), 0);
    EXPECT_EQ(zvtest::ReadFile(outside), "a picture of the user's");
    EXPECT_EQ(::access((orders + "ORDER.20240102.0002").c_str(), F_OK), 0);
}

TEST_F(MyOrdersTest, AFailedDeleteKeepsItsRowAndNamesTheOrder)
{
    MakeOrder("ORDER.20240102.0001", true);
    MakeOrder("ORDER.20240102.0002", true);
    MakeOrder("ORDER.20240102.0003", false, {{0, 9, "Sent", kJan2}});
    QuelvarMyOrders sheet(config, &link);
    // Replaces the sheet's delete step: orders 0001 and 0003 report failure with nothing removed
    // from disk, while 0002 is really deleted.
    sheet.deleteFolder = [](const std::string& folder) {
        return folder.find("0001") == std::string::npos && folder.find("0003") == std::string::npos &&
               myorders::DeleteOrderFolder(folder);
    };
    QTreeWidget* pending = sheet.PendingPage()->List();
    // Both rows are deleted in one go, and one of them fails. The successful one leaves the list,
    // and the message names the folder that could not be deleted, without its path.
    Select(pending, {0, 1});
    messages.Answer(platform::MessageAnswer::Yes);
    Click(sheet.DeleteButton());
    ASSERT_EQ(pending->topLevelItemCount(), 1);
    EXPECT_EQ(messages.shown.back().id, 1744u);
    EXPECT_EQ(messages.shown.back().args, (std::vector<std::string> {"ORDER.20240102.0001"}));

    // The same rule is checked on the sent page, where the failed row must also stay.
    sheet.Tabs()->setCurrentIndex(QuelvarMyOrders::kSentPage);
    QTreeWidget* sent = sheet.SentPage()->List();
    Select(sent, {0});
    messages.Answer(platform::MessageAnswer::Yes);
    Click(sheet.DeleteButton());
    EXPECT_EQ(sent->topLevelItemCount(), 1);
    EXPECT_EQ(messages.shown.back().args, (std::vector<std::string> {"ORDER.20240102.0003"}));
}

TEST_F(MyOrdersTest, DeletingASentOrderRemovesItsLeftoversToo)
{
    std::string folder = MakeOrder("ORDER.20240102.0001", false, {{0, 12, "Sent", kJan2}});
    // A file besides the log, so removing the log alone would not empty the folder.
    zvtest::WriteFile(folder + "/PIC01.NVQ", "left behind");
    MakeOrder("ORDER.20240102.0002", false, {{0, 13, "Sent", kJan2}});
    QuelvarMyOrders sheet(config, &link);
    sheet.Tabs()->setCurrentIndex(QuelvarMyOrders::kSentPage);
    QTreeWidget* sent = sheet.SentPage()->List();
    ASSERT_EQ(Rows(sent).size(), 2u);
    EXPECT_EQ(Rows(sent)[0][0], "13"); // newest roll first
    EXPECT_FALSE(sheet.DeleteButton()->isEnabled());
    // Row 1 is roll 12, the folder with the leftover picture, because roll 13 is sorted above it.
    Select(sent, {1});
    EXPECT_TRUE(sheet.DeleteButton()->isEnabled());
    messages.Answer(platform::MessageAnswer::Yes);
    Click(sheet.DeleteButton());
    // The folder itself has to go: one left without a log would be listed as waiting, as the first
    // test shows for an order folder with neither file.
    EXPECT_NE(::access(folder.c_str(), F_OK), 0);
    ASSERT_EQ(sent->topLevelItemCount(), 1);
    EXPECT_EQ(sent->topLevelItem(0)->text(0).toStdString(), "13");

    // Nothing comes back as pending.
    QuelvarMyOrders again(config, &link);
    EXPECT_EQ(again.PendingPage()->List()->topLevelItemCount(), 0);
}

TEST_F(MyOrdersTest, AnOrderWaitsForUplinkerOnlyInARealOrderFolder)
{
    MakeOrder("orders.old", true);
    MakeOrder("ORDER.20240102.0001", false, {{0, 1, "Sent", kJan2}});
    // Neither folder counts: "orders.old" has an "order.dat" but not an order's name, and 0001 has
    // the name but no "order.dat".
    EXPECT_FALSE(myorders::HasWaitingOrder(orders));
    MakeOrder("ORDER.20240102.0002", true);
    EXPECT_TRUE(myorders::HasWaitingOrder(orders));
    // A folder that does not exist gives false, the same answer as one without waiting orders.
    EXPECT_FALSE(myorders::HasWaitingOrder(orders + "missing/"));
}

} // namespace
