// The disk folder tree as a drop target (files and folders dropped on a
// folder are moved or copied there) and as the source of a drag of one folder.
#include "gqxdriveview.h"

#include "browse/model/browseshell.h"
#include "browse/model/dropdecision.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/settings/gqxbasicconfig.h"
#include "platform/files/folders.h"
#include "platform/files/mounttable.h"
#include "platform/files/pathparts.h"
#include "platform/shell/filedragdata.h"
#include "platform/shell/fileoperation.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/sound.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder made and removed at once tells whether a failed drop's target can be written.
constexpr const char* kWriteProbe = "foo123zxre";

DriveTreeItem* AsDrive(QTreeWidgetItem* item) { return static_cast<DriveTreeItem*>(item); }

// Effects other than copy and move become IgnoreAction, which Qt treats as a refused drop.
Qt::DropAction ActionOf(unsigned effect)
{
    return effect == kDropEffectCopy ? Qt::CopyAction : effect == kDropEffectMove ? Qt::MoveAction : Qt::IgnoreAction;
}

// False when the shell has no settings, so dropped pictures are then planned without naming.
bool NamePictures()
{
    GQXBasicConfig* settings = CurrentBrowseShell().Settings();
    return settings && settings->GetNameSetting() == 1;
}

} // namespace

void GQXDriveView::SetDropHighlight(DriveTreeItem* item)
{
    if (dropHighlight_ == item)
        return;
    // An empty QVariant takes the background role away and gives the item its normal look back.
    // The old item must still exist here, which is why dropEvent clears the mark before it
    // rebuilds any branch.
    if (dropHighlight_)
        dropHighlight_->setData(0, Qt::BackgroundRole, QVariant());
    dropHighlight_ = item;
    // The drop highlight is no selection: the caret stays where it is.
    if (item)
        item->setBackground(0, palette().brush(QPalette::Inactive, QPalette::Highlight));
}

void GQXDriveView::dragEnterEvent(QDragEnterEvent* event)
{
    // dragArmed_ stays set while this tree's own drag runs, so dragItem_ survives the pointer
    // leaving and entering again. For a drag from elsewhere, items left from an earlier drag are
    // forgotten here.
    if (!dragArmed_)
        dragItem_ = dropTarget_ = nullptr;
    const QMimeData* data = event->mimeData();
    unsigned effect = TreeDragEnterEffect(platform::OffersFiles(data),
                                          event->modifiers() & Qt::ControlModifier);
    if (effect == kDropEffectNone) {
        event->ignore();
        return;
    }
    if (!dragArmed_) {
        // Camera pictures have no files before the drop: they are not asked for them.
        std::vector<std::string> paths = platform::HasCameraMark(data) ? std::vector<std::string>()
                                                                        : platform::DroppedPaths(data);
        // Kept for dragMoveEvent, which needs a source path at each move; only the first path of
        // several is used. An own drag takes the path from dragItem_ instead.
        firstDroppedPath_ = paths.empty() ? std::string() : paths.front();
    }
    event->setDropAction(ActionOf(effect));
    event->accept();
}

void GQXDriveView::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    TreeDragState state;
    state.offersFiles = platform::OffersFiles(data);
    state.cameraMark = platform::HasCameraMark(data);
    state.control = event->modifiers() & Qt::ControlModifier;
    state.shift = event->modifiers() & Qt::ShiftModifier;
    dropTarget_ = ItemAt(event->position().toPoint());
    if (dropTarget_) {
        state.targetPath = GetTreeItemPath(dropTarget_);
        state.target = dropTarget_ == computer_   ? TreeTarget::Computer
                       : IsDriveItem(dropTarget_) ? TreeTarget::Drive
                                                  : TreeTarget::Folder;
        // Only drives are asked whether they are ready; a folder counts as ready and is judged by
        // its existence alone.
        state.targetReady = state.target != TreeTarget::Drive || IsVolumeReady(state.targetPath);
        state.targetExists = dropTarget_ == computer_ || FolderExists(state.targetPath);
        // dropEvent acts on dropTarget_ alone, so clearing it here is what makes a drop on a
        // missing folder or an unready drive end in a beep.
        if (!state.targetReady || !state.targetExists)
            dropTarget_ = nullptr;
    }
    state.sourcePath = dragItem_ ? GetTreeItemPath(dragItem_) : firstDroppedPath_;
    unsigned effect = TreeDragOverEffect(state);
    // The computer stays the drop target but gets no mark, since dropEvent refuses it.
    SetDropHighlight(dropTarget_ && dropTarget_ != computer_ ? dropTarget_ : nullptr);
    // The base class may accept or ignore the event by its own rules, so the tree's answer is set
    // after this call and is the one that counts.
    QTreeWidget::dragMoveEvent(event); // scrolls near the edges
    if (effect == kDropEffectNone) {
        event->ignore();
        return;
    }
    event->setDropAction(ActionOf(effect));
    event->accept();
}

void GQXDriveView::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropHighlight(nullptr);
    buttonDown_ = false;
    QTreeWidget::dragLeaveEvent(event);
}

void GQXDriveView::dropEvent(QDropEvent* event)
{
    // Refused until proven otherwise: each early return below leaves the event ignored, and only
    // the end of a successful drop accepts it.
    event->ignore();
    DriveTreeItem* target = dropTarget_;
    // Ends the drag state on every way out. Clearing dragItem_ also tells mouseMoveEvent, still
    // waiting in RunDrag, that the drop was handled in this tree.
    auto finish = [this] {
        dragItem_ = dropTarget_ = nullptr;
        dragArmed_ = false;
    };
    if (!target || target == computer_) {
        platform::MessageBeep();
        SetDropHighlight(nullptr);
        Select(previous_);
        finish();
        return;
    }
    // Comes before the files are touched, so that the folder watch does not react to the tree's
    // own move or copy.
    SuppressWatch();
    // Stays true for a folder of this tree; DropFiles sets its own answer, false when only files
    // arrive.
    bool treeChanged = true;
    bool copy = event->dropAction() == Qt::CopyAction;
    std::string targetPath = GetTreeItemPath(target);
    bool ok = false;
    if (dragItem_) {
        FolderDropRefusal refusal = RefuseFolderDrop(GetTreeItemPath(dragItem_), targetPath);
        if (refusal != FolderDropRefusal::None)
            platform::MessageBeep();
        else
            ok = MoveOrCopyFolder(dragItem_, target, copy) != kDropEffectNone;
    } else {
        ok = DropFiles(event->mimeData(), target, treeChanged, copy);
    }
    SetDropHighlight(nullptr);
    if (!ok) {
        // A folder dropped on its own parent, or on the selected folder, gets the same-folder
        // message instead of the write test.
        if (dragItem_ && (dragItem_->parent() == target || selected_ == target)) {
            platform::ShowMessage(quelvarstrings::kMoveToSameFolder);
        } else {
            std::string probe = platform::JoinPath(targetPath, kWriteProbe);
            // Finds the reason for the failure: on a read-only file system mkdir fails and its
            // error text is shown. If the probe can be made, the target is writable and no further
            // message appears.
            if (::mkdir(probe.c_str(), 0700) == 0)
                ::rmdir(probe.c_str());
            else
                platform::ShowMessageText(0, std::strerror(errno));
        }
        if (treeChanged && selected_ != target)
            Select(previous_);
        buttonDown_ = false;
        finish();
        return;
    }
    if (dragItem_) {
        if (dragItem_ == previous_) {
            // The shown folder moved: it is shown at its new place.
            reportedPath_ = platform::JoinPath(GetItemFullPath(target), platform::LastPathPart(GetTreeItemPath(dragItem_)));
            previous_ = target;
        } else {
            Select(previous_);
            buttonDown_ = false;
        }
    }
    if (treeChanged) {
        DriveTreeItem* sourceParent = dragItem_ ? AsDrive(dragItem_->parent()) : nullptr;
        // The parent of the target is rebuilt, not just the target, so the target's own item is
        // made anew as well. The root has no parent and stands for itself.
        DriveTreeItem* targetBranch = target == root_ ? root_ : AsDrive(target->parent());
        // A branch inside the source's parent goes with that parent's rebuild.
        for (QTreeWidgetItem* p = targetBranch; sourceParent && p; p = p->parent()) {
            // With /data/trip dropped on /data/b/old, the source's parent is data and the target
            // branch is b, which lies inside it, so only data is rebuilt. This also keeps
            // targetBranch from pointing at an item that the first rebuild has deleted.
            if (p == sourceParent || sourceParent == root_) {
                targetBranch = nullptr;
                break;
            }
        }
        if (sourceParent)
            RefreshSubtree(sourceParent);
        if (targetBranch == root_)
            RefreshTree(reportedPath_, false);
        else if (targetBranch)
            RefreshSubtree(targetBranch);
    } else {
        // Only files arrived, so the folders of the tree stay and just the disk sheet scans its
        // folder again.
        OnFolderContentsChanged(reportedPath_);
    }
    finish();
    // This action is what the source of the drag gets back; for the tree's own drag it is the
    // result of RunDrag.
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

unsigned GQXDriveView::MoveOrCopyFolder(DriveTreeItem* source, DriveTreeItem* target, bool copy)
{
    std::vector<std::string> from, to;
    // Both paths are fetched before anything is changed, and either drive not being ready ends the
    // drop.
    if (!CopyItemPathToBuffer(source, from) || !CopyItemPathToBuffer(target, to)) {
        platform::ShowMessage(quelvarstrings::kDriveNotReady);
        return kDropEffectNone;
    }
    platform::FileOperation op;
    op.kind = copy ? platform::FileOperationKind::Copy : platform::FileOperationKind::Move;
    op.from = from;
    op.to = to;
    op.flags = platform::kFofSilent | platform::kFofNoConfirmMkdir;
    GQXWaitCursor wait;
    // An operation that was broken off counts as no effect, even if its result is zero, and
    // dropEvent then takes the path for failed drops.
    if (platform::RunFileOperation(op) != 0 || op.anyOperationsAborted)
        return kDropEffectNone;
    return copy ? kDropEffectCopy : kDropEffectMove;
}

bool GQXDriveView::DropFiles(const QMimeData* data, DriveTreeItem* target, bool& treeChanged, bool copy)
{
    // Set first, so that each early return reports an unchanged tree.
    treeChanged = false;
    if (!platform::OffersFiles(data))
        return false;
    std::vector<std::string> dropped = platform::DroppedPaths(data);
    if (dropped.empty())
        return false;
    std::vector<std::string> folder;
    if (!CopyItemPathToBuffer(target, folder)) {
        platform::ShowMessage(quelvarstrings::kDriveNotReady);
        return false;
    }
    TreeFileDrop drop = PlanTreeFileDrop(dropped, folder.front(), copy, platform::HasCameraMark(data),
                                         platform::IsOwnCameraDrag(data), NamePictures());
    // Taken from the plan before it runs, so the caller gets this answer even when the run fails.
    treeChanged = drop.treeChanged;
    GQXWaitCursor wait;
    return RunTreeFileDrop(drop);
}

void GQXDriveView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !dragArmed_ || dragItem_) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    QPoint moved = event->position().toPoint() - dragStart_;
    // Small movements during a click are no drag: 2 pixels both ways are ignored, 3 pixels in
    // either direction start one.
    if (std::abs(moved.x()) < 3 && std::abs(moved.y()) < 3) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // The item under the press is dragged, not the one the pointer has reached by now.
    DriveTreeItem* item = ItemAt(dragStart_);
    std::vector<std::string> path;
    // The last condition also fills path, and the line below the block reads path.front(), so the
    // order matters. The root, the computer, drives and the documents folder cannot be dragged.
    if (!item || item == computer_ || item == root_ || IsDriveItem(item) ||
        ::strcasecmp(GetTreeItemPath(item).c_str(), documentsPath_.c_str()) == 0 ||
        !CopyItemPathToBuffer(item, path)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (platform::IsSystemFolder(path.front()) && !(event->modifiers() & Qt::ControlModifier)) {
        platform::ShowMessage(quelvarstrings::kSystemFolderMove);
        // Disarmed so that further movement with the button down does not show the message again.
        dragArmed_ = false;
        return;
    }
    // Must be set before RunDrag, because the tree's own drag and drop handlers run inside that
    // call and tell an own drag by this item.
    dragItem_ = item;
    dragRan_ = true;
    refuseLabelEdit_ = true;
    std::string remembered = reportedPath_;
    QMimeData* data = platform::MakeFileDragData(path);
    Qt::DropAction effect;
    {
        // Lives only for the block, so the data is marked as this program's own exactly while the
        // drag runs.
        platform::OwnDrag own(data);
        effect = RunDrag(data);
    }
    if (effect != Qt::IgnoreAction) {
        if (reportedPath_ != remembered)
            SelectFolder(reportedPath_.c_str());
        // dropEvent clears dragItem_, so if it is still set the folder was moved to a place
        // outside this tree, and its old parent has to be listed again.
        if (dragItem_ && effect == Qt::MoveAction) {
            if (DriveTreeItem* parent = AsDrive(dragItem_->parent()))
                RefreshSubtree(parent);
            dragItem_ = nullptr;
        } else if (!dragItem_ && buttonDown_) {
            SelectItemFromClick(selected_, true);
            buttonDown_ = false;
        }
    } else if (dragItem_ && dragItem_ != previous_) {
        buttonDown_ = true;
        SelectItemFromClick(previous_, false);
        dragItem_ = nullptr;
    }
    dragArmed_ = false;
    refuseLabelEdit_ = false;
}

Qt::DropAction GQXDriveView::RunDrag(QMimeData* data)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the button is released or the drag is cancelled, with events handled meanwhile.
    // The QDrag owns the data and is deleted by Qt, so neither may be used afterwards.
    return drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}
