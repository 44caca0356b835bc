#pragma once
// A help window: the page's browser view under a Back / Forward tool bar, in
// a window of its own that the main window keeps, centred over the main
// window when it first shows.
#include "platform/docview/childframe.h"

#include <QSize>

class QToolBar;

class GQHtmlFrame : public platform::ChildFrame {
public:
    static constexpr unsigned kToolBarId = 130;

    GQHtmlFrame();

    // The size of the help windows made from now on (the help command sets it per page).
    static void SetNextWindowSize(QSize size);

    void RecalcLayout(bool notify = true) override;
    QToolBar* ToolBar() const { return toolBar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* toolBar_;
    bool placed_ = false;
};
