#pragma once
// The main window's order pane: the order tool bar at the top, a strip as
// wide as a 36-point letter at the left, and the order sheet in the rest.
// Commands reach the order sheet (its view and document).
#include "platform/docview/commandtarget.h"

#include <QWidget>

class QuelvarOrderToolBar;
namespace platform {
class View;
}

class GQXOrderViewContainer : public QWidget, public platform::CommandTarget {
public:
    explicit GQXOrderViewContainer(QWidget* parent = nullptr);

    // The order sheet the pane shows (the order's own view); null until one is set.
    void SetOrderSheet(platform::View* sheet);
    platform::View* OrderSheet() const { return sheet_; }
    QuelvarOrderToolBar* ToolBar() const { return toolBar_; }
    int StripWidth() const { return stripWidth_; }

    bool OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceSheet();

    int stripWidth_;
    QuelvarOrderToolBar* toolBar_;
    platform::View* sheet_ = nullptr;
};
