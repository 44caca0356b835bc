#pragma once
// The disk folder tree of the disk browser: the desktop as its one root, below
// it the documents folder, the computer with one item per drive, and the
// desktop's folders; every folder below is listed when it is first expanded.
// The folder the user settles on is reported to the frame through the tree's
// document; folder commands (new, delete, rename) and a label editor act on
// the folders themselves. Timers 1 to 5 are the tree's delays: 1 a keyboard
// selection settling (500 ms), 2 a deferred rebuild (1 s), 3 and 5 the
// reaction to changes the folder watch saw (1.5 s), 4 the end of the
// suppression of that reaction after the tree's own changes (3 s).
// Camera pictures dropped on a folder come through a staging folder.
#include "browse/model/cameradropplace.h"
#include "platform/docview/commandtarget.h"
#include "platform/shell/shellnamespace.h"

#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class GQXDiskTreeDoc;
class QMimeData;

namespace platform {
class FolderWatch;
class MountTableWatch;
}

// A tree item with the shell record it was listed from; the record goes with the item.
class DriveTreeItem : public QTreeWidgetItem {
public:
    DriveTreeItem() = default;
    explicit DriveTreeItem(platform::ShellItem record) : record_(std::move(record)), hasRecord_(true) {}

    bool HasRecord() const { return hasRecord_; }
    const platform::ShellItem& Record() const { return record_; }
    void SetRecord(platform::ShellItem record)
    {
        record_ = std::move(record);
        hasRecord_ = true;
    }
    // Its children were listed (they are again after ForgetChildren).
    bool ExpandedOnce() const { return expandedOnce_; }
    void SetExpandedOnce(bool once) { expandedOnce_ = once; }

private:
    platform::ShellItem record_;
    bool hasRecord_ = false;
    bool expandedOnce_ = false;
};

class GQXDriveView : public QTreeWidget, public platform::CommandTarget, public CameraStagingPlace {
public:
    enum Command : unsigned {
        kCmdSelect = 33561,
        kCmdNewFolder = 650,
        kCmdDelete = 659,
        kCmdRename = 687,
    };
    static constexpr unsigned kContextMenu = 611;
    enum Timer { kTimerSettle = 1, kTimerRebuild = 2, kTimerFiles = 3, kTimerSuppress = 4, kTimerFolders = 5 };

    explicit GQXDriveView(GQXDiskTreeDoc* document, QWidget* parent = nullptr);
    ~GQXDriveView() override;

    GQXDiskTreeDoc* GetDocument() const { return document_; }

    // Building.
    bool FillTree();
    bool PopulateChildren(DriveTreeItem* item);
    void SortChildren(DriveTreeItem* item);
    // The item's expand button follows whether the folder at path holds folders.
    void UpdateChildButton(DriveTreeItem* item, const std::string& path);
    int DeleteChildItems(DriveTreeItem* item);
    // Rebuilds item's children (the whole tree for the root), keeping the expanded items and the selection.
    bool RefreshSubtree(DriveTreeItem* item);
    // Rebuilds the whole tree, now or (deferred) after 1 s, selecting again what was selected.
    void RefreshTree(const std::string& fallback, bool deferred);

    // Items and paths. A label path is the root label followed by the labels
    // down to an item, joined by '/'; items without a file-system path have one.
    DriveTreeItem* RootItem() const { return root_; }
    DriveTreeItem* ComputerItem() const { return computer_; }
    DriveTreeItem* DocumentsItem() const { return documents_; }
    DriveTreeItem* SelectedItem() const { return selected_; }
    DriveTreeItem* ContextItem() const { return context_; }
    const std::string& RootLabel() const { return rootLabel_; }
    const std::string& ReportedPath() const { return reportedPath_; }
    std::string GetTreeItemPath(const DriveTreeItem* item) const;
    std::string GetItemFullPath(const DriveTreeItem* item) const;
    bool IsDriveItem(const DriveTreeItem* item) const;
    bool IsInDriveBranch(const DriveTreeItem* item) const;
    bool IsAncestorOfSelection(const DriveTreeItem* item) const;
    DriveTreeItem* FindChildByName(DriveTreeItem* item, const std::string& name);
    DriveTreeItem* FindItemByPath(const std::string& path);
    DriveTreeItem* FindItemByIdList(const platform::ItemIdList& list);
    bool SelectItemByIdList(const platform::ItemIdList& list, bool expandLast);
    bool ExpandToPath(const std::string& path, bool expandLast);
    bool IsVolumeReady(const std::string& path);
    bool FolderExists(const std::string& path);
    // The item's path as a list of one path; false when its drive is not ready.
    bool CopyItemPathToBuffer(const DriveTreeItem* item, std::vector<std::string>& list);
    void SetRedrawNested(bool on);

    // Selection and reporting.
    void SelectFolder(const char* path);
    virtual void ReportFolder(const std::string& path, bool force);
    // The watch saw files change: the disk sheet scans its folder again.
    virtual void OnFolderContentsChanged(const std::string& path);
    void SelectItemFromClick(DriveTreeItem* item, bool report);
    void SaveLastFolder(const std::string& path);

    // Folder commands (the context menu's, on the context item).
    void SetContextItem(DriveTreeItem* item) { context_ = item; }
    void OnNewFolder();
    void OnDelete();
    bool CanDelete() const;
    bool CanRename() const;

    // The tree's timers, by number; tests fire them instead of waiting.
    bool IsTimerRunning(int timer) const;
    void FireTimer(int timer);
    bool IsWatchSuppressed() const { return suppressWatch_; }
    bool IsEditingLabel() const { return editingLabel_; }
    // Starts the suppression of watch reactions for 3 s (the tree's own changes).
    void SuppressWatch();
    // The folder watch on the selected folder: started at every selection change, stopped
    // before rebuilds and deletes and with the tree.
    void StartWatch(const std::string& path);
    void StopWatch();
    bool IsWatching() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Runs the drag of one folder out of the tree; the effect the drop answered.
    virtual Qt::DropAction RunDrag(QMimeData* data);
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class DriveLabelDelegate;
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnSelectionChanged(QTreeWidgetItem* current);
    void OnTimer(int timer);
    void OnSelectionSettled();
    void OnReportFolder(bool force);
    void OnFoldersChanged();
    void OnWatchChange(bool treeChanged);
    // The label editor closed with text; false keeps it open for a correction.
    bool EndLabelEdit(DriveTreeItem* item, const QString& text);
    void EditLabelLater(DriveTreeItem* item);
    void Select(DriveTreeItem* item);
    void ShowContextMenu(const QPoint& point);
    void RegisterCommands();
    void FindSpecialItems();
    DriveTreeItem* AddChild(DriveTreeItem* parent, platform::ShellItem record);
    void InitItem(DriveTreeItem* item);
    // Deletes item with its children; nothing the tree holds points at them afterwards.
    void DeleteItem(DriveTreeItem* item);
    void RebuildNow();
    // The drop of a folder of the tree, or of files, on target; the effect, or success.
    unsigned MoveOrCopyFolder(DriveTreeItem* source, DriveTreeItem* target, bool copy);
    bool DropFiles(const QMimeData* data, DriveTreeItem* target, bool& treeChanged, bool copy);
    // Marks item as the place a drop would go (none: no mark); the selection stays.
    void SetDropHighlight(DriveTreeItem* item);
    void InstallLabelEditor();
    DriveTreeItem* ItemAt(const QPoint& point) const;
    // Shows 688 for the drive at path until it is ready (Retry) or the user gives up (Cancel: false).
    bool WaitForDrive(const std::string& path);
    QTimer& TimerOf(int timer);

    GQXDiskTreeDoc* document_;
    DriveTreeItem* root_ = nullptr;
    DriveTreeItem* computer_ = nullptr;
    DriveTreeItem* documents_ = nullptr;
    DriveTreeItem* selected_ = nullptr;
    DriveTreeItem* previous_ = nullptr;
    DriveTreeItem* context_ = nullptr;
    DriveTreeItem* dragItem_ = nullptr;   // dragged out of this tree
    DriveTreeItem* dropTarget_ = nullptr; // under the pointer in a drag over the tree
    DriveTreeItem* dropHighlight_ = nullptr;
    QPoint dragStart_;
    bool dragArmed_ = false;
    bool dragRan_ = false; // since the press: its release is no click on a label
    std::string firstDroppedPath_;
    std::string rootLabel_;
    std::string desktopPath_;
    std::string documentsPath_;
    std::string reportedPath_;
    std::string reselectPath_;
    QTimer timers_[5];
    int redrawOff_ = 0;
    bool selecting_ = false;
    bool reselectDocuments_ = false;
    bool suppressWatch_ = false;
    bool buttonDown_ = false;
    bool refuseLabelEdit_ = false;
    bool editingLabel_ = false;
    std::unique_ptr<platform::MountTableWatch> mounts_;
    std::unique_ptr<platform::FolderWatch> watch_;
};
