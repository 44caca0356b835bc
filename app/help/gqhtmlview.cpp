/*
 * Shows help pages in a text browser and decides for itself what each click does. OnInitialUpdate
 * sets the help folder and loads the page; clicks then go through ClassifyHelpLink, and so does
 * each resource the browser loads. Every source change updates the stored location, which the
 * timer checks to learn when the window should close.
 */
#include "gqhtmlview.h"

#include "helplinks.h"

#include "platform/docview/childframe.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/document.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTimerEvent>

namespace {

// A text browser that loads only what lies in the help folder.
class HelpBrowser final : public QTextBrowser {
public:
    // Keeps a reference, not a copy, so the folder that OnInitialUpdate sets later reaches this
    // browser.
    explicit HelpBrowser(const QString& folder) : folder_(folder) {}

    QVariant loadResource(int type, const QUrl& name) override
    {
        // The invalid QVariant means nothing was loaded; pictures pass this check as well as
        // pages.
        if (ClassifyHelpLink(name, folder_) != HelpLink::kNavigate)
            return {};
        return QTextBrowser::loadResource(type, name);
    }

private:
    const QString& folder_;
};

} // namespace

GQHtmlView::GQHtmlView() : browser_(new HelpBrowser(helpFolder_))
{
    browser_->setParent(this);
    // The browser must not follow links itself; it only reports the click, and OnLinkClicked
    // chooses.
    browser_->setOpenLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { OnNavigateComplete2(url); });
    OnCommand(kCmdBack, [this] { GoBack(); });
    OnCommand(kCmdForward, [this] { GoForward(); });
    for (unsigned id : {kCmdBack, kCmdForward})
        OnUpdateCommand(id, [](platform::CommandUpdate& update) { update.Enable(true); });
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OnLinkClicked(url); });
}

GQHtmlView::~GQHtmlView()
{
    if (timerId_ != 0)
        killTimer(timerId_);
}

void GQHtmlView::OnInitialUpdate()
{
    platform::View::OnInitialUpdate();
    platform::Document* document = GetDocument();
    if (!document || document->GetPathName().empty())
        return;
    QFileInfo page(QString::fromStdString(document->GetPathName()));
    // Must be set before Navigate: with an empty folder, loadResource would refuse the page
    // itself.
    helpFolder_ = page.absolutePath();
    Navigate(QUrl::fromLocalFile(page.absoluteFilePath()));
}

void GQHtmlView::Navigate(const QUrl& url) { browser_->setSource(url); }

void GQHtmlView::GoBack() { browser_->backward(); }

void GQHtmlView::GoForward() { browser_->forward(); }

void GQHtmlView::OnNavigateComplete2(const QUrl& location)
{
    location_ = location;
    // Later navigations find a nonzero id and keep the running timer, so there is never a second
    // one.
    if (timerId_ == 0)
        timerId_ = startTimer(kLocationPeriodMs);
}

void GQHtmlView::OnTimer()
{
    if (!Location().isEmpty())
        return;
    if (timerId_ != 0)
        killTimer(timerId_);
    // Zeroed before the frame closes, so the destructor does not kill the same timer again.
    timerId_ = 0;
    if (platform::ChildFrame* frame = GetParentFrame())
        frame->close();
}

void GQHtmlView::OnLinkClicked(const QUrl& url)
{
    // A relative link such as "b.htm" has no scheme and would be refused, so it is first resolved
    // against the current page.
    QUrl target = browser_->source().resolved(url);
    switch (ClassifyHelpLink(target, helpFolder_)) {
    case HelpLink::kNavigate:
        Navigate(target);
        break;
    case HelpLink::kExternal:
        OpenInDesktopBrowser(target);
        break;
    case HelpLink::kRefused:
        QApplication::beep();
        break;
    }
}

void GQHtmlView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        OnTimer();
    else
        platform::View::timerEvent(event);
}

void GQHtmlView::resizeEvent(QResizeEvent* event)
{
    platform::View::resizeEvent(event);
    browser_->setGeometry(rect());
}
