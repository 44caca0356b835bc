/*
 * Runs the help window against real files in a test home folder. The fixture writes two linked
 * pages and one outside their folder, opens the first through the document template, and records
 * web links instead of opening a browser. Tests drive it by emitting the browser's signals,
 * triggering the tool bar's actions and calling OnTimer directly, so none waits for the 500 ms
 * tick.
 */
#include "gqhtmlframe.h"
#include "gqhtmlview.h"
#include "helplinks.h"
#include "htmldoctemplate.h"

#include "platform/docview/document.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include <fstream>

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class GQHtmlViewTest : public ::testing::Test {
protected:
    GQHtmlViewTest()
    {
        QDir().mkpath(QString::fromStdString(help));
        Write(help + "a.htm", "<html><body><h1>Getting started</h1><p>First page. "
                              "<a href=\"b.htm\">Prices</a> <a href=\"https://example.com/x\">Web</a> "
                              "<a href=\"../outside.htm\">Out</a> <a href=\"mailto:a@b\">Mail</a>"
                              "<img src=\"../secret.png\"></p></body></html>");
        Write(help + "b.htm", "<html><body><h1>Prices</h1><p>Second page.</p></body></html>");
        Write(zvtest::TestHome() + "outside.htm", "<html><body>Outside</body></html>");
        // Has to be installed before any link is clicked, or the test would start the desktop's
        // browser.
        SetDesktopBrowser([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
        // Opening runs the whole path from template to first navigation; if it fails, view stays
        // null and each test stops at its ASSERT_TRUE.
        doc = templ->OpenDocumentFile((help + "a.htm").c_str());
        view = dynamic_cast<GQHtmlView*>(doc ? doc->GetViews().front() : nullptr);
        frame = view ? view->GetParentFrame() : nullptr;
    }
    ~GQHtmlViewTest() override
    {
        // The recorder captures this fixture, so it must be removed before the fixture goes.
        SetDesktopBrowser(nullptr);
        // The QPointer turns null once the window is destroyed, so a test that closed it does not
        // cause a second delete.
        delete frame.data();
    }

    // Follows a link of the page as a click on it would.
    void Click(const char* href) { emit view->Browser()->anchorClicked(QUrl(QString::fromLatin1(href))); }
    // Uses the location the view stored, so it also checks that OnNavigateComplete2 was told of
    // the change.
    QString Page() const { return QFileInfo(view->Location().toLocalFile()).fileName(); }

    int argc = 1;
    char name[8] = "help";
    char* argv[2] = {name, nullptr};
    // QApplication keeps using argc and argv, so they are declared first and outlive it; it must
    // itself exist before any widget does.
    QApplication app {argc, argv};
    std::string help = zvtest::TestHome() + "Htm Files/";
    std::unique_ptr<platform::DocTemplate> templ = MakeHtmlDocTemplate(0);
    platform::Document* doc = nullptr;
    GQHtmlView* view = nullptr;
    QPointer<platform::ChildFrame> frame;
    std::vector<std::string> opened;
};

TEST_F(GQHtmlViewTest, OpensThePageAndGoesBackAndForward)
{
    ASSERT_TRUE(view);
    EXPECT_EQ(Page(), "a.htm");
    EXPECT_TRUE(view->Browser()->toPlainText().contains("First page"));
    EXPECT_EQ(view->HelpFolder(), QFileInfo(QString::fromStdString(help + "a.htm")).absolutePath());
    // The frame names its actions "command" plus the id, here kCmdBack and kCmdForward.
    QAction* back = frame->findChild<QAction*>("command32771");
    QAction* forward = frame->findChild<QAction*>("command32772");
    ASSERT_TRUE(back && forward);
    // Back on the first page does nothing and the window stays.
    back->trigger();
    // The location is still a.htm, so this tick must leave the window open.
    view->OnTimer();
    EXPECT_EQ(Page(), "a.htm");
    EXPECT_TRUE(frame->isVisible());
    Click("b.htm");
    EXPECT_EQ(Page(), "b.htm");
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    EXPECT_TRUE(frame->grab().save(QString(ZV_SCREENSHOT_DIR) + "/help-window.png"));
    back->trigger();
    EXPECT_EQ(Page(), "a.htm");
    forward->trigger();
    EXPECT_EQ(Page(), "b.htm");
    // Forward has nowhere left to go here, yet both commands stay enabled.
    EXPECT_TRUE(back->isEnabled() && forward->isEnabled());
}

TEST_F(GQHtmlViewTest, LinksInsideTheFolderOnly)
{
    ASSERT_TRUE(view);
    Click("https://example.com/x");
    Click("http://example.com/y");
    EXPECT_EQ(opened, (std::vector<std::string> {"https://example.com/x", "http://example.com/y"}));
    // These fail for different reasons: two name files outside the folder, three have schemes that
    // are not followed, and missing.htm would lie inside but does not exist.
    for (const char* refused : {"../outside.htm", "mailto:a@b", "file:///etc/hostname", "ftp://example.com/z",
                                "missing.htm", "javascript:close()"}) {
        Click(refused);
        EXPECT_EQ(Page(), "a.htm") << refused;
    }
    // Still only the two web links from above, so no refused link reached the desktop's opener.
    EXPECT_EQ(opened.size(), 2u);
    // A picture outside the folder is not loaded either.
    Write(zvtest::TestHome() + "secret.png", "not shown");
    auto* browser = view->Browser();
    // The file exists by now, so the refusal comes from its place and not from its absence.
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource,
                                       QUrl::fromLocalFile(QString::fromStdString(zvtest::TestHome() + "secret.png")))
                     .isValid());
    // The counterpart: a page inside the folder does load, so the check does not simply block
    // everything.
    EXPECT_TRUE(browser->loadResource(QTextDocument::HtmlResource,
                                      QUrl::fromLocalFile(QString::fromStdString(help + "b.htm")))
                    .isValid());
}

TEST_F(GQHtmlViewTest, ClassifiesLinks)
{
    QString folder = QString::fromStdString(help);
    // Drops the trailing slash, so that folder + "2" below names the sibling "Htm Files2".
    folder.chop(1);
    QDir().mkpath(QString::fromStdString(zvtest::TestHome() + "Htm Files2"));
    Write(zvtest::TestHome() + "Htm Files2/x.htm", "x");
    // The link lies inside the folder but its target does not, which only resolving the path can
    // show.
    QFile::link(QString::fromStdString(zvtest::TestHome() + "outside.htm"), folder + "/link.htm");
    struct Case {
        QUrl url;
        HelpLink kind;
    };
    // The second case leaves the folder through ".." and comes back, so it resolves to the same
    // b.htm and is followed. "http:relative" has a web scheme but no host, so it is refused.
    const Case cases[] = {
        {QUrl::fromLocalFile(folder + "/b.htm"), HelpLink::kNavigate},
        {QUrl::fromLocalFile(folder + "/../Htm Files/b.htm"), HelpLink::kNavigate},
        {QUrl::fromLocalFile(folder + "2/x.htm"), HelpLink::kRefused}, // a folder that only starts alike
        {QUrl::fromLocalFile(folder + "/link.htm"), HelpLink::kRefused}, // a link leading out
        {QUrl::fromLocalFile(folder), HelpLink::kRefused},
        {QUrl("HTTPS://example.com/"), HelpLink::kExternal},
        {QUrl("http:relative"), HelpLink::kRefused},
        {QUrl("data:text/html,x"), HelpLink::kRefused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyHelpLink(c.url, folder), c.kind) << c.url.toString().toStdString();
}

TEST_F(GQHtmlViewTest, EmptiedLocationClosesTheWindowAtTheNextTick)
{
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsTimerRunning());
    // With a page loaded, a tick changes nothing.
    view->OnTimer();
    EXPECT_TRUE(frame->isVisible());
    // The browser reports an empty location, as after a page closed itself.
    emit view->Browser()->sourceChanged(QUrl());
    EXPECT_TRUE(view->Location().isEmpty());
    // The empty location alone does not close the window; the next tick does.
    EXPECT_TRUE(frame->isVisible());
    view->OnTimer();
    EXPECT_FALSE(view->IsTimerRunning());
    // No event loop runs here, so a deletion queued by the close has to be carried out by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Accepts either outcome of closing, a destroyed window or a hidden one.
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

TEST_F(GQHtmlViewTest, OneTimerFromTheFirstNavigationOn)
{
    ASSERT_TRUE(view);
    int timer = view->TimerId();
    EXPECT_NE(timer, 0);
    Click("b.htm");
    Click("a.htm");
    // Two more navigations keep the same id, so the timer was neither restarted nor doubled.
    EXPECT_EQ(view->TimerId(), timer);

    // A view that never navigated has no timer running, and closing it leaves none.
    GQHtmlView idle;
    EXPECT_FALSE(idle.IsTimerRunning());
}

} // namespace
