/*
 * Keeps the sheets that are its direct children at its own full size, whenever it is resized or
 * gains a child, and hands commands on without handling any itself.
 */
#include "gqxviewcontainer.h"

#include "browse/grid/gqxcontactsheet.h"
#include "platform/docview/childframe.h"

#include <QChildEvent>

GQXViewContainer::GQXViewContainer(GQXContactSheet* sheet, QWidget* parent) : QWidget(parent), sheet_(sheet)
{
    sheet_->setParent(this);
    sheet_->setGeometry(0, 0, 100, 100);
    sheet_->show();
}

void GQXViewContainer::FillWithViews()
{
    for (GQXContactSheet* view : findChildren<GQXContactSheet*>(Qt::FindDirectChildrenOnly))
        view->setGeometry(rect());
}

void GQXViewContainer::resizeEvent(QResizeEvent*) { FillWithViews(); }

void GQXViewContainer::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // The details table arrives as the document starts.
    if (event->added())
        FillWithViews();
}

// False means not handled: this is the answer while the sheet has no document, and when the frame
// has no active view. A sheet outside any frame gets the command itself.
bool GQXViewContainer::OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update)
{
    if (!sheet_->GetDocument())
        return false;
    platform::ChildFrame* frame = sheet_->GetParentFrame();
    platform::View* active = frame ? frame->GetActiveView() : sheet_;
    return active && active->OnCmdMsg(id, phase, update);
}
