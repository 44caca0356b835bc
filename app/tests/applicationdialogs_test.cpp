// The customer's dialogs and the help pages opened from the main window's
// menu, as the user reaches them.
#include "gqxquelvarappframewindow.h"
#include "gqxquelvardiskbrowseframe.h"
#include "quelvartestapp.h"

#include "app/dialogs/cquelvarpropdlg.h"
#include "app/dialogs/csplash.h"
#include "app/dialogs/quelvarpreferences.h"
#include "app/help/gqhtmlframe.h"
#include "app/help/gqhtmlview.h"
#include "app/orderdialogs/dialogcontrols.h"
#include "browse/tree/gqxdriveview.h"
#include "framework/settings/gqxprofile.h"
#include "platform/docview/childframe.h"
#include "platform/docview/document.h"
#include "platform/docview/view.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/rawresources.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"
#include "resources/quelvarstrings.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

const platform::RawTable& quelvar_raw();

namespace {

struct QuelvarDialogs : QuelvarStarted {
    zvtest::ScriptedMessages messages;

    void Prepare() override { platform::SetCurrentRawTable(&quelvar_raw()); }
    GQXQuelvarAppFrameWindow* Frame() { return dynamic_cast<GQXQuelvarAppFrameWindow*>(app.GetMainFrame()); }
    // The main menu's item of that text (with its '&'), as the user picks it.
    QAction* MenuItem(const QString& menu, const QString& item)
    {
        for (QAction* top : Frame()->menuBar()->actions())
            if (top->text() == menu && top->menu())
                for (QAction* action : top->menu()->actions())
                    if (action->text() == item)
                        return action;
        ADD_FAILURE() << "no menu item " << menu.toStdString() << " > " << item.toStdString();
        return nullptr;
    }
    void Pick(const QString& menu, const QString& item)
    {
        app.RunIdlePass(); // the menu items' states, as a menu opening asks for them
        if (QAction* action = MenuItem(menu, item)) {
            EXPECT_TRUE(action->isEnabled()) << item.toStdString();
            action->trigger();
        }
    }
    std::vector<GQHtmlFrame*> HelpWindows()
    {
        std::vector<GQHtmlFrame*> frames;
        for (platform::ChildFrame* frame : Frame()->TopLevelFrames())
            if (auto* help = dynamic_cast<GQHtmlFrame*>(frame))
                frames.push_back(help);
        return frames;
    }
};

} // namespace

// Tools > Preferences opens the sheet on its first page; the camera browser's
// way in opens it on the Camera page. Help > About shows the version.
TEST_F(QuelvarDialogs, PreferencesAndAboutOpenFromTheMenu)
{
    int page = -1;
    zvtest::AnswerNextModal<QuelvarPreferences>([&](QuelvarPreferences* sheet) {
        page = sheet->Pages()->currentIndex();
        sheet->reject();
    });
    Pick("&Tools", "&Preferences...");
    EXPECT_EQ(page, QuelvarPreferences::kGeneralPage);
    zvtest::AnswerNextModal<QuelvarPreferences>([&](QuelvarPreferences* sheet) {
        page = sheet->Pages()->currentIndex();
        sheet->reject();
    });
    app.OnPreferences(true);
    EXPECT_EQ(page, QuelvarPreferences::kCameraPage);

    QString version;
    bool picture = false;
    zvtest::AnswerNextModal<CSplash>([&](CSplash* box) {
        if (auto* label = FindControl<QLabel>(box, CSplash::kVersionId))
            version = label->text();
        picture = box->Picture() != nullptr;
        box->accept();
    });
    Pick("&Help", "&About Quelvar");
    EXPECT_TRUE(version.contains("2.5")) << version.toStdString();
    EXPECT_TRUE(picture);
    app.ExitInstance();
}

// Help pages open in help windows of their own, beside the main window and
// kept by it, at the size of their command; a page open already comes to the
// front. Only names ending in something holding "htm" are help pages.
TEST_F(QuelvarDialogs, HelpPagesOpenInWindowsOfTheirOwn)
{
    const std::string folder = platform::DataFolder() + "HTM Files/";
    std::filesystem::create_directories(folder);
    for (const char* page : {"pricing.htm", "get_started.htm", "Website.htm"})
        std::ofstream(folder + page) << "<html><body><h1>" << page << "</h1><p>Prints and prices.</p></body></html>";
    Frame()->resize(900, 700);

    Pick("&Help", "&Pricing");
    ASSERT_EQ(HelpWindows().size(), 1u);
    GQHtmlFrame* pricing = HelpWindows().front();
    EXPECT_EQ(pricing->parentWidget(), nullptr) << "a window of its own";
    EXPECT_TRUE(pricing->IsTopLevel());
    EXPECT_EQ(pricing->size(), QSize(600, 450));
    QApplication::processEvents();
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    EXPECT_TRUE(pricing->grab().save(QString(ZV_SCREENSHOT_DIR) + "/quelvar-help-pricing.png", "PNG"));

    app.OnHelpPage(QuelvarApplication::kCmdHelpGetStarted);
    ASSERT_EQ(HelpWindows().size(), 2u);
    EXPECT_EQ(HelpWindows().back()->size(), QSize(275, 370));
    Pick("&Help", "&Pricing");
    EXPECT_EQ(HelpWindows().size(), 2u) << "the open page is not opened twice";

    struct Case {
        std::string name;
        bool help;
    };
    for (const Case& c : {Case {"page.html", true}, Case {"page.htm", true}, Case {"PAGE.HTM", false},
                          Case {"htm.txt", false}}) {
        std::ofstream(folder + c.name) << "<html></html>";
        const std::size_t before = HelpWindows().size();
        platform::Document* opened = app.OpenDocumentFile(folder + c.name);
        EXPECT_EQ(HelpWindows().size(), before + (c.help ? 1 : 0)) << c.name;
        // Any other name takes the picture road, where a page is no picture.
        EXPECT_EQ(opened != nullptr, c.help) << c.name;
    }
    // Closing the program closes its help windows.
    QPointer<GQHtmlFrame> held(pricing);
    app.ExitInstance();
    Frame()->close();
    QApplication::processEvents();
    EXPECT_TRUE(held.isNull() || !held->isVisible());
}

// The disk browser's properties command shows the picture's properties.
TEST_F(QuelvarDialogs, PropertiesOfABrowsedPicture)
{
    const std::string folder = zvtest::TestHome() + "props";
    QDir().mkpath(QString::fromStdString(folder));
    quelvartest::WriteBitmap(folder + "/one.bmp", 64, 48);
    // Through the tree, whose own report of "Last Folder" would come later otherwise.
    app.DiskBrowseFrame()->Tree()->SelectFolder(folder.c_str());
    QApplication::processEvents();
    Frame()->MdiArea()->setActiveSubWindow(app.DiskBrowseFrame());
    for (int pass = 0; pass < 5; ++pass) {
        app.RunIdlePass();
        QApplication::processEvents();
    }
    Frame()->RouteCommand(32788); // Select All
    QString title;
    zvtest::AnswerNextModal<CQuelvarPropDlg>([&](CQuelvarPropDlg* dialog) {
        title = dialog->windowTitle();
        dialog->accept();
    });
    Frame()->RouteCommand(651); // Properties (F3)
    EXPECT_FALSE(title.isEmpty());
    app.ExitInstance();
}

// The download folder chooser: the chosen folder alone; Cancel; a folder
// that cannot be written (gone by the time it was chosen) refused with kPictureNotWritten.
TEST_F(QuelvarDialogs, ChoosesADownloadFolderThatCanBeWritten)
{
    const std::string parent = zvtest::TestHome() + "downloads/";
    struct Case {
        std::string name;
        bool cancel, vanish, chosen;
    };
    for (const Case& c : {Case {"kept", false, false, true}, Case {"cancelled", true, false, false},
                          Case {"vanished", false, true, false}}) {
        const std::string wanted = parent + c.name;
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(wanted)));
        messages.shown.clear();
        zvtest::AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(wanted));
            if (c.cancel)
                return dialog->reject();
            static_cast<QDialog*>(dialog)->accept();
            if (c.vanish)
                QDir().rmdir(QString::fromStdString(wanted));
        });
        std::string folder = parent;
        EXPECT_EQ(app.ChooseDownloadFolder(folder), c.chosen) << c.name;
        EXPECT_EQ(folder, c.chosen ? wanted : parent) << c.name;
        EXPECT_EQ(messages.shown.size(), c.vanish ? 1u : 0u) << c.name;
        if (c.vanish && !messages.shown.empty()) {
            EXPECT_EQ(messages.shown[0].id, quelvarstrings::kPictureNotWritten);
        }
    }
    std::string saved;
    EXPECT_FALSE(app.GetSavedDownloadFolder(saved)) << "nothing in the program saves one";
    app.ExitInstance();
}

namespace {

struct StartPage {
    std::string name;
    QSize size;
    bool operator==(const StartPage&) const = default;
};
struct StartCase {
    uint32_t showPricing;
    bool promotion;
    std::vector<StartPage> pages;
};

// Quelvar started with "Show Pricing at Startup" and the promotion as the case says.
struct QuelvarStartUp : QuelvarStarted, ::testing::WithParamInterface<StartCase> {
    void Prepare() override
    {
        const std::string help = platform::DataFolder() + "HTM Files/";
        std::filesystem::create_directories(help);
        for (const char* page : {"get_started.htm", "pricing.htm", "promotion.htm"})
            std::ofstream(help + page) << "<html><body>" << page << "</body></html>";
        if (!GetParam().promotion)
            zvtest::WriteFile(platform::DataFolder() + "nvquploader", "");
        settings.SetDWORD("Show Pricing at Startup", GetParam().showPricing);
        settings.SetString("Upload Time", "04:30");
    }
    std::vector<StartPage> Pages()
    {
        std::vector<StartPage> shown;
        for (platform::ChildFrame* frame : app.GetMainFrame()->TopLevelFrames())
            if (auto* page = dynamic_cast<GQHtmlFrame*>(frame); page && page->GetActiveView())
                shown.push_back(
                    {std::filesystem::path(page->GetActiveView()->GetDocument()->GetPathName()).filename().string(),
                     page->size()});
        return shown;
    }
    GQXProfile settings {"Software", "Zentova", "Quelvar", nullptr, nullptr};
};

const StartPage kGetStarted {"get_started.htm", {275, 370}}, kPromotion {"promotion.htm", {600, 450}};

} // namespace

// Start-up shows the getting-started page when the settings ask for it and
// the promotion's page while the promotion runs (the Pricing command later
// shows the prices); the settings' defaults are in the store from the start,
// and a value that was there stays.
TEST_P(QuelvarStartUp, ShowsTheStartPagesAndStoresTheDefaults)
{
    EXPECT_TRUE(Pages() == GetParam().pages) << Pages().size() << " pages";
    if (GetParam().promotion) {
        app.GetMainFrame()->RouteCommand(QuelvarApplication::kCmdHelpPricing);
        ASSERT_FALSE(Pages().empty());
        EXPECT_EQ(Pages().back().name, "pricing.htm");
    }
    EXPECT_EQ(settings.GetDWORD("Default Item Size", 99), 1u);
    EXPECT_EQ(std::string(settings.GetString("Order Folder", "").CStr()), platform::DataFolder() + "Order Folder/");
    EXPECT_EQ(std::string(settings.GetString("Upload Time", "").CStr()), "04:30");
    app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Cases, QuelvarStartUp,
                         ::testing::Values(StartCase {0, false, {}}, StartCase {1, false, {kGetStarted}},
                                           StartCase {0, true, {kPromotion}},
                                           StartCase {1, true, {kGetStarted, kPromotion}}));
