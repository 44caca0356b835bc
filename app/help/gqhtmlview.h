#pragma once
// The browser view of a help window: it shows the document's page (HTML
// without scripts), follows links inside the help folder, hands web links to
// the desktop's browser and refuses the rest. From the first completed
// navigation on, a 500 ms tick watches the location: once it is empty, the
// help window closes.
#include "platform/docview/view.h"

#include <QUrl>

class QTextBrowser;

class GQHtmlView : public platform::View {
public:
    static constexpr int kLocationPeriodMs = 500;
    // Back and Forward, never disabled: without history the browser does nothing.
    static constexpr unsigned kCmdBack = 32771;
    static constexpr unsigned kCmdForward = 32772;

    GQHtmlView();
    ~GQHtmlView() override;

    // Navigates to the document's page; its folder becomes the help folder.
    void OnInitialUpdate() override;
    void Navigate(const QUrl& url);
    void GoBack();
    void GoForward();
    // The location watch's tick (the timer calls it; tests may too).
    void OnTimer();

    QUrl Location() const { return location_; }
    QString HelpFolder() const { return helpFolder_; }
    bool IsTimerRunning() const { return timerId_ != 0; }
    // The location timer's id, 0 while it does not run.
    int TimerId() const { return timerId_; }
    QTextBrowser* Browser() const { return browser_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnNavigateComplete2(const QUrl& location);
    void OnLinkClicked(const QUrl& url);

    QTextBrowser* browser_;
    QString helpFolder_;
    // Where the browser is, as it last reported.
    QUrl location_;
    int timerId_ = 0;
};
