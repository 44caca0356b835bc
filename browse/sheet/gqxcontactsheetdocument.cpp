/*
 * Connects the sheet's commands to its model and passes the model's notices on to the two views.
 * The constructor fills the command table once, and the update handlers then read the model's
 * state whenever a command is refreshed. The view pointers are not owned and may be null, so each
 * forwarder tests them. Most notices go to the view that matches the stored mode, while an item
 * that goes away is reported to both. SetViewMode is the one place that swaps the views.
 */
#include "gqxcontactsheetdocument.h"

#include "gqxcontactsheet.h"

#include "platform/docview/application.h"
#include "platform/docview/childframe.h"
#include "platform/docview/commandupdate.h"

namespace {

// Shared by the sheets of the program and counted up by GetNextUntitledNumber, starting at 1.
int16_t untitledNumber = 1;

} // namespace

GQXContactSheetDocument::GQXContactSheetDocument()
{
    AddViewCommand(kCmdSmallThumbnails, kModeSmall);
    AddViewCommand(kCmdLargeThumbnails, kModeLarge);
    AddViewCommand(kCmdDetails, kModeDetails);
    AddSortCommand(kCmdSortName, 2);
    AddSortCommand(kCmdSortSize, 3);
    AddSortCommand(kCmdSortModified, 4);
    AddSortCommand(kCmdSortType, 5);
    AddSortCommand(kCmdSortCreated, 6);
    // Kind 4, the modified sort, with the reversing bit 0x8000 set.
    AddSortCommand(kCmdSortOldest, 0x8004);
    OnCommand(kCmdDelete, [this] { DeleteSelected(); });
    OnUpdateCommand(kCmdDelete, [this](platform::CommandUpdate& u) { u.Enable(GetSelectedCount() > 0); });
    OnCommand(kCmdRefresh, [this] { Refresh(); });
    OnCommand(kCmdSelectAll, [this] { SelectAll(); });
    // Disabled on an empty sheet and when nothing is left to select.
    OnUpdateCommand(kCmdSelectAll,
                    [this](platform::CommandUpdate& u) { u.Enable(ItemCount() > 0 && !IsAllSelected()); });
    OnCommand(kCmdSelectNone, [this] { SelectNone(); });
    OnUpdateCommand(kCmdSelectNone, [this](platform::CommandUpdate& u) { u.Enable(GetSelectedCount() > 0); });
    OnCommand(kCmdEditSelected, [this] { EditSelectedItems(); });
    OnUpdateCommand(kCmdEditSelected, [this](platform::CommandUpdate& u) { u.Enable(GetSelectedCount() > 0); });
}

GQXContactSheetDocument::~GQXContactSheetDocument()
{
    // Views that outlive the sheet must not draw its items, which go with it.
    for (GQXContactSheet* view : {grid_, details_})
        if (view)
            view->DetachDocument();
    grid_ = details_ = nullptr;
}

bool GQXContactSheetDocument::OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update)
{
    // Refused in whichever phase before the base class looks it up, so the handlers registered
    // above for this id run only with a selection.
    if (id == kCmdEditSelected && GetSelectedCount() == 0)
        return false;
    return GQXDocument::OnCmdMsg(id, phase, update);
}

// Has to run before a view is gone, since the pointers are tested for null and for nothing else.
void GQXContactSheetDocument::ViewDestroyed(GQXContactSheet* view)
{
    if (grid_ == view)
        grid_ = nullptr;
    if (details_ == view)
        details_ = nullptr;
}

// The check follows the stored mode and not the last command, so it stays right when the mode is
// changed from elsewhere.
void GQXContactSheetDocument::AddViewCommand(unsigned id, int mode)
{
    OnCommand(id, [this, mode] { SetViewMode(mode); });
    OnUpdateCommand(id, [this, mode](platform::CommandUpdate& u) {
        u.Enable(true);
        u.SetCheck(StoredViewMode() == mode ? 1 : 0);
    });
}

void GQXContactSheetDocument::AddSortCommand(unsigned id, unsigned kind)
{
    OnCommand(id, [this, kind] { SetSortKind(kind); });
    OnUpdateCommand(id, [this, kind](platform::CommandUpdate& u) {
        u.Enable(true);
        u.SetCheck(GetSortKind() == kind ? 1 : 0);
    });
}

bool GQXContactSheetDocument::IsAllSelected() const
{
    // Also true for an empty sheet (0 >= 0), which is why the Select All update tests the item
    // count too.
    return GetSelectedCount() >= ItemCount();
}

int16_t GQXContactSheetDocument::GetNextUntitledNumber()
{
    return untitledNumber++;
}

const std::string& GQXContactSheetDocument::GetTypeName() const
{
    // Static, so the returned reference outlives the call.
    static const std::string name = "ContactSheet";
    return name;
}

GQXContactSheet* GQXContactSheetDocument::GetActiveView() const
{
    // Falls back to the grid when there is no table, and is null when there is neither.
    return StoredViewMode() == kModeDetails && details_ ? details_ : grid_;
}

platform::ChildFrame* GQXContactSheetDocument::GetFrame() const
{
    // Asks the grid even while the table is showing.
    return grid_ ? grid_->GetParentFrame() : nullptr;
}

void GQXContactSheetDocument::SetViewMode(int mode)
{
    // A call made from inside a running switch is dropped, so the steps below finish with the mode
    // they began with.
    if (switching_)
        return;
    switching_ = true;
    platform::ChildFrame* frame = GetFrame();
    int stored = StoredViewMode();
    // With the mode unchanged no view is touched, but the model is still told at the end.
    if (mode != stored) {
        if (mode == kModeDetails) {
            if (grid_ && details_) {
                // The view coming in takes over the place of the one going out.
                QRect place = grid_->geometry();
                grid_->setEnabled(false);
                grid_->hide();
                details_->setGeometry(place);
                details_->setEnabled(true);
                details_->show();
                if (frame)
                    frame->SetActiveView(details_);
                details_->RecalcLayout();
                details_->SetViewMode(mode);
            }
            // Done even without a table, so pending grid work ends with the mode.
            if (grid_)
                grid_->ResetPendingItems();
            // The table never asks for thumbnails.
            ClearThumbnailRequests();
        } else {
            // Swaps views only when leaving the table; between modes 1 and 2 the grid stays and
            // just changes its thumbnail size mode.
            if (stored == kModeDetails && grid_ && details_) {
                QRect place = details_->geometry();
                details_->setEnabled(false);
                details_->hide();
                grid_->setGeometry(place);
                grid_->setEnabled(true);
                grid_->show();
            }
            if (frame && grid_)
                frame->SetActiveView(grid_);
            if (grid_)
                grid_->SetViewMode(mode);
        }
    }
    // The stored mode changes last. Until here GetActiveView still answers by the old mode, which
    // is why the steps above address the views directly.
    ContactSheetModel::SetViewMode(mode);
    switching_ = false;
}

void GQXContactSheetDocument::RecalcActiveLayout()
{
    if (GQXContactSheet* view = GetActiveView())
        view->RecalcLayout();
}

void GQXContactSheetDocument::UpdateLayout()
{
    if (GQXContactSheet* view = GetActiveView())
        view->RecalcLayout();
}

void GQXContactSheetDocument::RedrawItem(Item* item)
{
    if (GQXContactSheet* view = GetActiveView())
        view->RedrawItem(item);
}

void GQXContactSheetDocument::InvalidateActiveView()
{
    if (GQXContactSheet* view = GetActiveView())
        view->Invalidate();
}

void GQXContactSheetDocument::ClearPendingItems()
{
    // Goes to the grid whatever the mode, not to the active view.
    if (grid_)
        grid_->ClearPendingItems();
}

void GQXContactSheetDocument::ForgetItem(Item* item)
{
    // The hidden view is told as well, so that it doesn't hold on to the item until it is shown
    // again.
    for (GQXContactSheet* view : {grid_, details_})
        if (view)
            view->ForgetItem(item);
}

void GQXContactSheetDocument::SetTitles(const std::string& title)
{
    if (platform::ChildFrame* frame = GetFrame())
        frame->setWindowTitle(QString::fromStdString(title));
    SetTitle(title);
    SetName(title);
}

void GQXContactSheetDocument::OnIdle()
{
    // A true answer asks for another pass soon; otherwise the next step waits for ordinary idle
    // time.
    if (OnIdleStep())
        platform::Application::RequestPromptIdle();
}
