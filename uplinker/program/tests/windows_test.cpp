// The status window, the log report, the About box and the tray menu, through
// their widgets; each leaves a screenshot.
#include "uplinkerapptestbase.h"

#include "logreportdlg.h"
#include "textwidths.h"
#include "uplinkericons.h"

#include "framework/app/gqxapplicationaboutdlg.h"
#include "platform/testing/fakelink.h"
#include "resources/uplinkerstrings.h"
#include "uplinker/uploadengine.h"

#include <QApplication>
#include <QPainter>

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

using namespace uplinkerstrings;

using namespace std::string_literals;

namespace {

// Gives each window test a fresh application object from the base fixture, not yet started. A test
// writes the settings it needs, calls Start(), changes orders, log or clock, and then reads the
// widgets' texts. Nothing here waits on real time: the clock moves only when told, and refreshes
// are called directly, so an expected text follows from the steps before it.
class Windows : public zvtest::UplinkerAppTestBase {};

// FieldTexts is static and works from the facts alone, so this test needs neither Start() nor a
// window. State 0 reads as waiting with no orders and as pending with one or more. Dial mode 1
// gives the connection name plus "or active connection", 2 the name alone, and 0 and 3 the direct
// connection. An unknown state 7 and a count of -1 must still give texts.
TEST_F(Windows, StatusFieldsByStateDelayAndDialMode)
{
    using Facts = CUploadStatusDlg::Facts;
    const std::time_t next = kNow + 16 * 3600; // 2024-01-11 02:00 UTC
    // Every row carries the same next time, but it shows only where the third fact or the last one
    // is true; the other rows must ignore it. Rows that leave out the last fact get its default.
    struct Case {
        Facts facts;
        std::array<std::string, 5> texts;
    } cases[] = {
        {{0, 0, false, next, 0, "Home", "No error"},
         {Text(kWaiting), "0", Text(kWhenGenerated), Text(kDirectConnection), "No error"}},
        {{0, 2, true, next, 1, "Home", ""}, {Text(kWaitingPending), "2", "01/11/24  02:00 AM", "Home or active connection", ""}},
        {{1, 1, false, next, 2, "Home", "Unable to upload order X"},
         {Text(kUploading), "1", Text(kWhenGenerated), "Home", "Unable to upload order X"}},
        {{2, 0, false, next, 3, "Home", ""}, {Text(kDownloadingUpdates), "0", Text(kWhenGenerated), Text(kDirectConnection), ""}},
        {{7, -1, false, next, 0, "", ""}, {Text(kUnknownState), "-1", Text(kWhenGenerated), Text(kDirectConnection), ""}},
        // A failed session without the daily time: the retry's time, not "when generated".
        {{0, 1, false, next, 0, "", "Unable to upload order X", true},
         {Text(kWaitingPending), "1", "01/11/24  02:00 AM", Text(kDirectConnection), "Unable to upload order X"}},
    };
    for (const Case& c : cases) {
        std::array<QString, 5> texts = CUploadStatusDlg::FieldTexts(c.facts);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(texts[i].toStdString(), c.texts[i]) << "state " << c.facts.state << " field " << i;
    }
}

TEST_F(Windows, StatusWindowShowsTheEngineAndRefreshes)
{
    // Written before Start(), because the test sends no options-changed notice afterwards.
    settings.SetDWORD("Upload Dial Mode", 1);
    settings.SetString("Upload Connection", "Home");
    SetCredentials("ann", "pw");
    Start();
    // Made after Start(), so the program has not counted it yet: the window first shows 0 although
    // the folder exists.
    MakeOrder("ORDER.20240110.0001");
    app->ShowStatusWindow();
    CUploadStatusDlg* dlg = app->StatusWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->RefreshRunning());
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Uplinker Status");
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kOrdersReadyField).toStdString(), "0");
    // The window shows the program's stored count, not the folders. The count has to be updated
    // first and the window refreshed second; then the field goes from 0 to 1 and the status to
    // pending.
    app->UpdateOrderCount();
    dlg->OnRefreshTick();
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kStatusField).toStdString(), Text(kWaitingPending));
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kOrdersReadyField).toStdString(), "1");
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kConnectionField).toStdString(), "Home or active connection");
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kLastErrorField).toStdString(), Text(kNoError));

    // A long error shows from its beginning, whole in the field's tip.
    const std::string error = "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server, "
                              "and the connection stayed down for every one of the three attempts";
    app->Engine()->RecordLastError(2, GQString(error.c_str()), 0);
    dlg->OnRefreshTick();
    // Picks the fifth line edit by position, so a line edit added ahead of it in the window would
    // shift the index.
    QLineEdit* last = dlg->findChildren<QLineEdit*>().at(4);
    ASSERT_EQ(last->text().toStdString(), error);
    // QLineEdit leaves the cursor at the end after setText, which would scroll a long text to its
    // tail; position 0 keeps the beginning in view.
    EXPECT_EQ(last->cursorPosition(), 0);
    EXPECT_EQ(last->toolTip().toStdString(), error);
    SaveScreenshot(*dlg, "uplinker-status");
}

// A session that cannot reach the service: the window says when the next try
// is and what failed, in a sentence that names the server.
TEST_F(Windows, StatusWindowAfterAFailedSessionShowsTheRetryAndTheCause)
{
    zvtest::FakeLink link(true);
    // A port on this machine where nothing listens.
    settings.SetString("Service Address", "https://127.0.0.1:9/uploader");
    Start();
    MakeOrder("ORDER.20240110.0001", 1);
    EXPECT_NE(app->SendOrders(nullptr), 0);
    // Nothing in the test asks for the window, so the program itself must have opened it by the
    // time the failed send returned.
    ASSERT_TRUE(app->IsStatusWindowOpen());
    CUploadStatusDlg* dlg = app->StatusWindow();
    dlg->OnRefreshTick();
    // Now is 2024-01-10 10:00 UTC; the retry is an hour later.
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kNextUploadField).toStdString(), "01/10/24  11:00 AM");
    EXPECT_EQ(dlg->FieldText(CUploadStatusDlg::kLastErrorField).toStdString(),
              "Error: The transfer to the server 127.0.0.1:9 failed. A connection with the server could not be "
              "established.");
    dlg->resize(760, dlg->sizeHint().height());
    SaveScreenshot(*dlg, "uplinker-status-after-failure");
}

class LogReport : public zvtest::UplinkerAppTestBase {
protected:
    // The rows as "level|date|time|text" with whether the row has an icon.
    static std::vector<std::string> Rows(CLogReportDlg& dlg)
    {
        std::vector<std::string> rows;
        QAbstractItemModel* model = dlg.List()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            // Column 0 is checked for an icon only; its text is not read. A full row reads like
            // "icon|01/10/24|10:00:00 AM|Begin order upload process".
            std::string row = model->data(model->index(r, 0), Qt::DecorationRole).isNull() ? "-" : "icon";
            for (int c = 1; c < 4; ++c)
                row += "|" + model->data(model->index(r, c)).toString().toStdString();
            rows.push_back(row);
        }
        return rows;
    }
    static std::vector<std::string> Headings(CLogReportDlg& dlg)
    {
        std::vector<std::string> headings;
        QAbstractItemModel* model = dlg.List()->model();
        // Headings come from the model's columns, not its rows, so this also works on an empty
        // list, and an extra column would fail the comparison.
        for (int c = 0; c < model->columnCount(); ++c)
            headings.push_back(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        return headings;
    }
};

TEST_F(LogReport, EntriesOldestFirstWithTheirLevelsIcons)
{
    Start();
    // Removes whatever starting up may have logged, so that the rows can be compared exactly.
    app->DeleteLog();
    app->Log(0, "Begin order upload process", 0);
    // 61000 ms is one minute and one second, taking 10:00:00 to 10:01:01; the hour added below
    // gives 11:01:01. The last two entries share that time because the clock stands still between
    // them.
    clock.Advance(61000);
    app->Log(1, "Attempt 1 to connect failed.  Will retry.", 0);
    clock.Advance(3600 * 1000);
    app->Log(2, "Unable to upload order ORDER.20240110.0001 and a long text that makes the column wide", 1001);
    // An unknown level loses only its icon; the row itself must still be listed.
    app->Log(3, "a level past the known ones", 0);
    CLogReportDlg dlg(app.get());
    EXPECT_EQ(Headings(dlg), (std::vector<std::string>{"", "Date", "Time", "Message"}));
    EXPECT_EQ(Rows(dlg), (std::vector<std::string>{
                             "icon|01/10/24|10:00:00 AM|Begin order upload process",
                             "icon|01/10/24|10:01:01 AM|Attempt 1 to connect failed.  Will retry.",
                             "icon|01/10/24|11:01:01 AM|Unable to upload order ORDER.20240110.0001 and a long text "
                             "that makes the column wide",
                             "-|01/10/24|11:01:01 AM|a level past the known ones",
                         }));
    // The icons differ by level.
    QAbstractItemModel* model = dlg.List()->model();
    // The cache key tells icons apart by identity, not by pixels: copies of one QIcon share a key.
    auto icon = [&](int r) { return model->data(model->index(r, 0), Qt::DecorationRole).value<QIcon>().cacheKey(); };
    EXPECT_NE(icon(0), icon(1));
    EXPECT_NE(icon(1), icon(2));
    // Every column fits its widest text.
    QFontMetrics metrics(dlg.List()->font());
    EXPECT_GE(dlg.List()->header()->sectionSize(3),
              metrics.horizontalAdvance("Unable to upload order ORDER.20240110.0001 and a long text that makes the "
                                        "column wide"));
    dlg.show();
    SaveScreenshot(dlg, "uplinker-log-report");

    // Refresh shows what came since; Clear Log empties the file and the list.
    app->Log(0, "later", 0);
    // The entry was logged while the dialog was open, so it shows only after the click: four rows
    // become five.
    dlg.RefreshButton()->click();
    EXPECT_EQ(Rows(dlg).size(), 5u);
    dlg.ClearLogButton()->click();
    EXPECT_TRUE(Rows(dlg).empty());
    // A nonzero result from access means that the log file is gone, not merely emptied.
    EXPECT_NE(::access(CUplinkerApp::GetLogPath().c_str(), F_OK), 0);
    EXPECT_EQ(Headings(dlg), (std::vector<std::string>{"", "Date", "Time", "Message"}));
    dlg.CloseButton()->click();
    // A dialog's result starts as Rejected, so this shows that the button closed it by accepting.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(LogReport, MissingOrEmptyLogShowsHeadingsOnly)
{
    Start();
    app->DeleteLog();
    CLogReportDlg missing(app.get());
    EXPECT_TRUE(Rows(missing).empty());
    // The s suffix keeps the three trailing zero bytes; as a plain C string the text would end
    // after its fifth byte. The file then exists but holds no entries.
    zvtest::WriteFile(CUplinkerApp::GetLogPath(), "gLTZ\2\0\0\0"s);
    CLogReportDlg empty(app.get());
    EXPECT_TRUE(Rows(empty).empty());
    EXPECT_EQ(Headings(empty), (std::vector<std::string>{"", "Date", "Time", "Message"}));
}

// Texts such as "Order ID = 1001" and "Order ID = 1111" differ only in digits, yet kerning or
// uneven digit widths can make their lengths differ. A width remembered for one must therefore not
// be given for the other unless the font agrees.
TEST_F(LogReport, WidthsOfTextsThatDifferInDigitsAreTheFontsOwn)
{
    // Texts measured one after another, many alike but for their digits, in
    // proportional, monospace and bold fonts: every answer is the font's own.
    const char* texts[] = {
        "Starting upload for order ORDER.20240110.0001.  Order ID = 1001",
        "Starting upload for order ORDER.20240110.1111.  Order ID = 1111",
        "Starting upload for order ORDER.20240110.8888.  Order ID = 8888",
        "0", "1", "11", "77", "W1", "1W", "7.1", "1/1/11", "01/10/24", "11:11:11 AM", "10:00:00 PM",
        "W4A7Y1", "T1T", "fi11", "ffi7", "Zürich 12", "12 Zürich", "Ärger4711", "", "no digits at all",
        "Error: <StartOfRollResponse>  Code = 12  Status = Roll refused by the service",
    };
    for (QFont font : {QApplication::font(), QFont("Monospace"), QFont("Serif", 13, QFont::Bold)}) {
        QFontMetrics metrics(font);
        TextWidths widths(font);
        // The same TextWidths object answers both rounds, so the second asks again after all the
        // other texts have been measured, and anything kept from them must not change a result.
        for (int round = 0; round < 2; ++round)
            for (const char* text : texts) {
                bool folded = false;
                // The folded flag is only an output here and is not checked; the width has to be
                // right whichever value it takes.
                EXPECT_EQ(widths.Of(text, &folded), metrics.horizontalAdvance(QString::fromUtf8(text)))
                    << text << " in " << font.family().toStdString();
            }
    }
}

TEST_F(Windows, AboutBoxAndTrayMenuScreenshots)
{
    Start();
    GQXApplicationAboutDlg about(nullptr);
    about.show();
    EXPECT_EQ(about.windowTitle().toStdString(), "About Uplinker");
    SaveScreenshot(about, "uplinker-about");

    QMenu* menu = app->Tray().Menu();
    // Qt emits this signal when a menu pops up. The items are read before that, so it is emitted
    // by hand to let any handler bring the menu up to date first.
    emit menu->aboutToShow();
    std::vector<std::string> items;
    for (QAction* action : menu->actions())
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"About Uplinker...", "-", "Run Quelvar", "Send Orders Now", "Status...",
                                               "-", "Exit"}));
    EXPECT_EQ(menu->defaultAction()->text().toStdString(), "Run Quelvar");
    // popup returns at once, where exec would block the test until the menu closed.
    menu->popup(QPoint(0, 0));
    SaveScreenshot(*menu, "uplinker-tray-menu");
    menu->hide();

    // The icons, drawn twice their size: program, waiting, idle, the animation, alert.
    QImage strip(14 * 36, 36, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it needs filling before icons with transparent parts
    // are drawn on it.
    strip.fill(Qt::white);
    QPainter painter(&strip);
    int x = 2;
    // Twelve icons of 32 pixels at steps of 36 start at x = 2; the last begins at 398 and ends at
    // 430, inside the strip's 504.
    for (unsigned id : {2u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 1259u, 1260u, 1261u, 1262u, 1263u}) {
        QPixmap pixmap = UplinkerIcon(id).pixmap(16, 16);
        EXPECT_FALSE(pixmap.isNull()) << id;
        painter.drawPixmap(QRect(x, 2, 32, 32), pixmap);
        x += 36;
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    strip.save(QString(ZV_SCREENSHOT_DIR) + "/uplinker-icons.png");
}

} // namespace
