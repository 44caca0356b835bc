#pragma once
// The right side of a browse frame: the thumbnail sheet and the details table
// its document makes beside it; whichever shows fills the container.
// Commands go to the frame's active view.
#include "platform/docview/commandtarget.h"

#include <QWidget>

class GQXContactSheet;

class GQXViewContainer : public QWidget, public platform::CommandTarget {
public:
    // Takes sheet in as its child.
    explicit GQXViewContainer(GQXContactSheet* sheet, QWidget* parent = nullptr);

    GQXContactSheet* Sheet() const { return sheet_; }

    bool OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void FillWithViews();

    GQXContactSheet* sheet_;
};
