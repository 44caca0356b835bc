// The disk folder tree's selection, its report to the frame, the mouse, the
// keys and the label editor.
#include "gqxdriveview.h"

#include "gqxdisktreedoc.h"

#include "browse/model/browseshell.h"
#include "browse/model/contactsheetmodel.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/settings/gqxbasicconfig.h"
#include "framework/text/gqpathstring.h"
#include "platform/files/folders.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <strings.h>
#include <utility>

namespace {

DriveTreeItem* AsDrive(QTreeWidgetItem* item) { return static_cast<DriveTreeItem*>(item); }

} // namespace

// The label editor: a line edit whose text goes to the tree's check and rename
// instead of straight into the item.
class DriveLabelDelegate : public QStyledItemDelegate {
public:
    explicit DriveLabelDelegate(GQXDriveView* view) : QStyledItemDelegate(view), view_(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = static_cast<QLineEdit*>(editor);
        DriveTreeItem* item = AsDrive(view_->itemFromIndex(index));
        // A refused name returns false while the editor is still handing over its text, so the new
        // edit is queued rather than opened from inside this call.
        if (!view_->EndLabelEdit(item, line->text()))
            view_->EditLabelLater(item);
    }

private:
    GQXDriveView* view_;
};

// Picks the start folder in three steps: the root's own label, compared without regard to case,
// then a folder that exists on a ready volume, and otherwise SAMPLES under the program folder. A
// null name also ends at SAMPLES. The report is forced in all three cases.
void GQXDriveView::SelectFolder(const char* given)
{
    std::string path;
    if (given && root_ && ::strcasecmp(given, rootLabel_.c_str()) == 0) {
        Select(root_);
        path = GetTreeItemPath(root_);
    } else if (given && FolderExists(given) && IsVolumeReady(given)) {
        path = given;
        ExpandToPath(path, false);
    } else {
        path = platform::ProgramFolder() + "SAMPLES";
        ExpandToPath(path, false);
    }
    ReportFolder(path, true);
}

// Stores the path at once but delivers it from the event loop, after the current mouse or
// selection handler has returned. With this as the context object, Qt drops the call if the view
// is destroyed first.
void GQXDriveView::ReportFolder(const std::string& path, bool force)
{
    reportedPath_ = path;
    QMetaObject::invokeMethod(this, [this, force] { OnReportFolder(force); }, Qt::QueuedConnection);
}

void GQXDriveView::OnReportFolder(bool force)
{
    // The selection is read when the queued call runs, so a selection made since the request wins;
    // the stored path serves when nothing is selected.
    std::string folder = selected_ ? GetTreeItemPath(selected_) : reportedPath_;
    if (document_)
        document_->ReportFolderToFrame(folder, force);
    SaveLastFolder(reportedPath_);
}

void GQXDriveView::SaveLastFolder(const std::string& path)
{
    if (GQXBasicConfig* settings = CurrentBrowseShell().Settings())
        settings->SetLastFolder(GQString(path.c_str()));
}

void GQXDriveView::OnFolderContentsChanged(const std::string&)
{
    // Only the folder is read again (a document's own Refresh may rebuild the whole browser).
    if (ContactSheetModel* sheet = CurrentBrowseShell().GetDiskDocument())
        sheet->ContactSheetModel::Refresh();
}

void GQXDriveView::OnSelectionChanged(QTreeWidgetItem* current)
{
    // Selection changes raised while this method is at work are ignored, which prevents re-entry.
    if (selecting_)
        return;
    selecting_ = true;
    selected_ = AsDrive(current);
    // The timer restarts on each change, so running through several rows with the arrow keys
    // settles once, on the last one. With the button held it is not started, because the release
    // does the reporting.
    if (selected_ && !buttonDown_) {
        TimerOf(kTimerSettle).stop();
        TimerOf(kTimerSettle).start();
    }
    // The old watch ends before the new path is known, so an item without a path leaves nothing
    // watched.
    StopWatch();
    std::string path = GetTreeItemPath(selected_);
    if (!path.empty())
        StartWatch(path);
    selecting_ = false;
}

// Runs when the settle timer fires. The checks go from volume to folder, since a folder on an
// unready drive cannot be tested for existence; a path is reported only when they all pass.
void GQXDriveView::OnSelectionSettled()
{
    std::string path = GetItemFullPath(selected_);
    if (!IsVolumeReady(path) && !WaitForDrive(path)) {
        // Giving up on the drive moves the selection to the parent, and the unreachable path is
        // not reported.
        if (selected_ && selected_->parent())
            Select(AsDrive(selected_->parent()));
        return;
    }
    if (selected_) {
        if (selected_ == computer_) {
            Select(root_);
            return;
        }
        path = GetItemFullPath(selected_);
        // The documents item and items with an empty path are exempt from the existence test.
        if (selected_ != documents_ && !path.empty() && !FolderExists(path)) {
            platform::ShowMessage(quelvarstrings::kFolderGone);
            Select(previous_);
            return;
        }
        // The expand button is brought up to date only where no children are on view.
        if (!selected_->isExpanded() || selected_->childCount() == 0)
            UpdateChildButton(selected_, GetTreeItemPath(selected_));
    }
    ReportFolder(path, false);
}

// Asks again after each Retry until the volume is ready, and returns false on any other answer. A
// ready volume returns true without a message.
bool GQXDriveView::WaitForDrive(const std::string& path)
{
    while (!IsVolumeReady(path)) {
        if (platform::ShowMessage(quelvarstrings::kDeviceNotReady, {path}, platform::MessageButtons::RetryCancel) !=
            platform::MessageAnswer::Retry)
            return false;
    }
    return true;
}

void GQXDriveView::SelectItemFromClick(DriveTreeItem* item, bool report)
{
    if (!item)
        return;
    // The release handler sets previous_ to the selected item before calling, so this test holds
    // for a plain click.
    if (item == previous_)
        Select(item);
    if (report)
        ReportFolder(GetItemFullPath(item), false);
}

void GQXDriveView::mousePressEvent(QMouseEvent* event)
{
    QPoint point = event->position().toPoint();
    DriveTreeItem* item = ItemAt(point);
    if (event->button() == Qt::RightButton) {
        context_ = item;
        if (item && !TimerOf(kTimerRebuild).isActive()) {
            // Moving the focus to the tree closes the open label editor before the menu appears.
            if (editingLabel_)
                setFocus();
            ShowContextMenu(viewport()->mapToGlobal(point));
        }
        return; // the right button never changes the selection
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (editingLabel_) {
        setFocus(); // ends the edit
        return;
    }
    // Where on the row the press lies: its expand button, or its icon and label.
    QRect row = visualItemRect(item);
    // The item's rectangle starts after the indentation. With row.left() at 40, a press at x 25 is
    // on the button and one at 60 is on the label.
    bool onButton = item && point.x() < row.left();
    bool onLabel = item && !onButton;
    bool selectedDrive = false;
    if (item && item == selected_ && onLabel) {
        // Stops this press from starting an edit. For a folder the branch below clears the flag
        // again, so it stays set for a selected drive.
        refuseLabelEdit_ = true;
        selectedDrive = IsDriveItem(item);
    } else if (item && onLabel && IsDriveItem(item)) {
        std::string drive = GetTreeItemPath(item);
        if (!IsVolumeReady(drive)) {
            // Cancel returns before the base class sees the press, so the selection stays where it
            // was.
            if (!WaitForDrive(drive))
                return;
            ReportFolder(drive, false);
        }
    }
    dragStart_ = point;
    dragItem_ = dropTarget_ = nullptr;
    bool hasPath = item && !GetTreeItemPath(item).empty();
    // Must be noted before the base class moves the selection: the release goes back to this item
    // if the clicked folder has vanished.
    previous_ = selected_;
    if ((hasPath && !selectedDrive) || onButton) {
        dragArmed_ = !TimerOf(kTimerRebuild).isActive();
        // Set before the base class handles the press, because OnSelectionChanged reads it to
        // decide whether to start the settle timer.
        buttonDown_ = true;
        refuseLabelEdit_ = false;
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // Empty space, an item without a folder of its own, or the selected drive's label: nothing.
    dragArmed_ = false;
}

void GQXDriveView::mouseReleaseEvent(QMouseEvent* event)
{
    bool dragged = false;
    if (event->button() == Qt::LeftButton) {
        dragItem_ = dropTarget_ = nullptr;
        dragArmed_ = false;
        // Reads and clears the flag in one step, so one drag affects one release.
        dragged = std::exchange(dragRan_, false);
    }
    if (event->button() == Qt::LeftButton && buttonDown_) {
        buttonDown_ = false;
        refuseLabelEdit_ = false;
        if (selected_) {
            std::string path = GetItemFullPath(selected_);
            // The folder may have been removed since the tree was read, so it is tested again
            // before it is reported.
            if (selected_ != documents_ && !path.empty() && !FolderExists(path)) {
                platform::ShowMessage(quelvarstrings::kFolderGone);
                Select(previous_);
                return;
            }
            previous_ = selected_;
            SelectItemFromClick(selected_, true);
        }
    }
    // After a drag the release starts no label edit.
    if (!dragged)
        QTreeWidget::mouseReleaseEvent(event);
}

void GQXDriveView::focusOutEvent(QFocusEvent* event)
{
    // The release may go elsewhere once the focus is lost; a flag left set would keep later
    // selections from settling.
    buttonDown_ = false;
    QTreeWidget::focusOutEvent(event);
}

void GQXDriveView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        return;
    QTreeWidget::keyPressEvent(event);
}

void GQXDriveView::InstallLabelEditor() { setItemDelegate(new DriveLabelDelegate(this)); }

bool GQXDriveView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Qt calls this for triggers that are not enabled too, and the base class turns those down. A
    // call from code, such as editItem, arrives as AllEditTriggers and must pass the checks below.
    if (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger))
        return QTreeWidget::edit(index, trigger, event);
    DriveTreeItem* item = AsDrive(itemFromIndex(index));
    if (!item || refuseLabelEdit_)
        return false;
    if (!item->HasRecord() || !(item->Record().attributes & platform::kShellCanRename)) {
        refuseLabelEdit_ = false;
        return false;
    }
    if (!QTreeWidget::edit(index, trigger, event))
        return false;
    // Set only once an editor is really open, as mouse presses are spent on closing it while this
    // is true.
    editingLabel_ = true;
    return true;
}

void GQXDriveView::EditLabelLater(DriveTreeItem* item)
{
    // The pointer is only compared during the walk and is used once it is found in the tree, so a
    // deleted item is never touched.
    QMetaObject::invokeMethod(
        this,
        [this, item] {
            // The item may have gone meanwhile.
            for (QTreeWidgetItemIterator it(this); *it; ++it) {
                if (*it == item) {
                    editItem(item);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
}

// True means the edit is over, including when there is nothing to rename; false makes the delegate
// open the editor again.
bool GQXDriveView::EndLabelEdit(DriveTreeItem* item, const QString& text)
{
    editingLabel_ = false;
    if (!item || !item->HasRecord())
        return true;
    std::string name = text.toStdString();
    // Only leading white space goes: "  Trip " becomes "Trip ". For a name of blanks alone the
    // search returns npos, and the erase empties the string.
    name.erase(0, name.find_first_not_of(" \t\r\n\f\v"));
    if (name.empty()) {
        platform::ShowMessage(quelvarstrings::kInvalidNameCaption);
        return false;
    }
    // A device name is refused before the folder is touched, so tree and disk agree.
    if (GQPathString(name.c_str()).ValidateFileName() == GQPathString::kNameReserved)
        return false;
    platform::ShellItem renamed;
    {
        GQXWaitCursor wait;
        if (!platform::RenameShellItem(item->Record(), name, renamed))
            return false;
    }
    // The record comes from the rename, and the label shows its name rather than the typed text.
    item->SetRecord(std::move(renamed));
    item->setText(0, QString::fromStdString(item->Record().name));
    // Keeps the change notices caused by this rename from triggering a refresh.
    SuppressWatch();
    if (item == selected_)
        ReportFolder(GetItemFullPath(item), false);
    // Its folders are listed anew under the new name.
    if (item->ExpandedOnce()) {
        // Read first, because collapsing loses it. The item is collapsed and marked as never
        // expanded so that setExpanded(true) is a real change and lists the children afresh.
        bool expanded = item->isExpanded();
        DeleteChildItems(item);
        item->SetExpandedOnce(false);
        item->setExpanded(false);
        if (expanded)
            item->setExpanded(true);
    }
    return true;
}

// Calling this again while the timer runs starts the interval over, so the pause lasts from the
// latest call.
void GQXDriveView::SuppressWatch()
{
    suppressWatch_ = true;
    TimerOf(kTimerSuppress).start();
}

// Timer numbers start at 1 and the array at 0, so timer 1 is timers_[0]; a number of 0 would index
// before the array.
QTimer& GQXDriveView::TimerOf(int timer) { return timers_[timer - 1]; }

bool GQXDriveView::IsTimerRunning(int timer) const { return timers_[timer - 1].isActive(); }

// Runs a pending timer's work now instead of at its time; an idle timer does nothing.
void GQXDriveView::FireTimer(int timer)
{
    if (timers_[timer - 1].isActive())
        OnTimer(timer);
}

void GQXDriveView::OnTimer(int timer)
{
    // Stopped before the work, so each start gives one run and the handler may start the timer
    // again.
    TimerOf(timer).stop();
    switch (timer) {
    case kTimerSettle:
        OnSelectionSettled();
        break;
    case kTimerRebuild:
        RefreshTree(reselectPath_, false);
        break;
    case kTimerFiles:
        // A notice that falls due during suppression is dropped, not postponed.
        if (!suppressWatch_)
            OnFolderContentsChanged(reportedPath_);
        break;
    case kTimerSuppress:
        suppressWatch_ = false;
        break;
    case kTimerFolders:
        if (!suppressWatch_)
            OnFoldersChanged();
        break;
    }
}
