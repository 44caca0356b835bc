/*
 * Shows the desktop and the folders below it as a tree that lists a folder when it is first
 * expanded. A node is found by id list, by file system path or by a label path that starts with
 * the root's label. The root has no shell record, so several methods treat it apart. Nodes are
 * held by raw pointers, which FillTree and DeleteItem clear before the nodes go. A mount change
 * rebuilds the tree at once, while folder changes only start timers. A refresh keeps the selection
 * and the expanded folders as paths and replays them on the new nodes.
 */
#include "gqxdriveview.h"

#include "gqxdisktreedoc.h"

#include "framework/app/gqxwaitcursor.h"
#include "platform/files/mounttable.h"
#include "platform/shell/folderwatch.h"
#include "platform/shell/mounttablewatch.h"
#include "platform/shell/shellicons.h"

#include <QHeaderView>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The parts of a label path ('/' or '\' between them).
std::vector<std::string> LabelParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part is pushed even when it is empty, so "a/" gives "a" and "", and an empty path
    // gives one empty part.
    parts.push_back(part);
    return parts;
}

// Unchecked: it holds because the nodes put into this tree are DriveTreeItems. Null stays null.
DriveTreeItem* AsDrive(QTreeWidgetItem* item) { return static_cast<DriveTreeItem*>(item); }

} // namespace

GQXDriveView::GQXDriveView(GQXDiskTreeDoc* document, QWidget* parent)
    : QTreeWidget(parent), document_(document)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false); // the desktop has no button of its own
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setAutoScrollMargin(10);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // OnTimer gets ids that start at 1, so index 2 with its 1500 ms arrives as timer 3.
    static constexpr int kPeriods[5] = {500, 1000, 1500, 3000, 1500};
    for (int i = 0; i < 5; ++i) {
        timers_[i].setSingleShot(true);
        timers_[i].setInterval(kPeriods[i]);
        connect(&timers_[i], &QTimer::timeout, this, [this, i] { OnTimer(i + 1); });
    }
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
    // A drive arriving or leaving rebuilds the tree at once.
    mounts_ = std::make_unique<platform::MountTableWatch>();
    connect(mounts_.get(), &platform::MountTableWatch::changed, this, [this] { RefreshTree({}, false); });
    watch_ = std::make_unique<platform::FolderWatch>(
        this, [this](platform::FolderWatch::Change change) { OnWatchChange(change == platform::FolderWatch::Change::TreeChanged); });
    RegisterCommands();
    InstallLabelEditor();
    FillTree();
}

// The watch calls back into this view, so it is stopped while the view is still whole.
GQXDriveView::~GQXDriveView() { StopWatch(); }

void GQXDriveView::StartWatch(const std::string& path) { watch_->Start(path); }

void GQXDriveView::StopWatch() { watch_->Stop(); }

bool GQXDriveView::IsWatching() const { return watch_->IsRunning(); }

void GQXDriveView::OnWatchChange(bool treeChanged)
{
    // Bursts give one reaction 1.5 s after their first change; file changes take precedence.
    if (!treeChanged) {
        if (!TimerOf(kTimerFiles).isActive())
            TimerOf(kTimerFiles).start();
    } else if (!TimerOf(kTimerFolders).isActive() && !TimerOf(kTimerFiles).isActive()) {
        // A folder change starts nothing while a file reaction is waiting, but a file change still
        // starts its own timer when a folder reaction is waiting.
        TimerOf(kTimerFolders).start();
    }
}

bool GQXDriveView::FillTree()
{
    platform::ShellItem desktop = platform::DesktopItem();
    selecting_ = true;
    // The current item is dropped while the nodes still exist, with selecting_ set for as long as
    // that change is signalled.
    setCurrentItem(nullptr);
    selecting_ = false;
    // These pointers must be null before clear() deletes the nodes they point to. A new member
    // that holds a node belongs here too.
    selected_ = previous_ = context_ = dragItem_ = dropTarget_ = dropHighlight_ = nullptr;
    root_ = computer_ = documents_ = nullptr;
    clear();
    desktopPath_ = desktop.path;
    rootLabel_ = desktop.name;
    root_ = new DriveTreeItem;
    root_->setText(0, QString::fromStdString(rootLabel_));
    root_->setIcon(0, platform::ShellIconImage(platform::ShellIcon::Desktop));
    root_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    addTopLevelItem(root_);
    {
        // The desktop's children keep the order they are listed in.
        QSignalBlocker quiet(this);
        for (platform::ShellItem& child : platform::ChildrenOf(desktop))
            AddChild(root_, std::move(child));
        // The root is marked as listed because PopulateChildren needs a record and the root has
        // none. Signals are blocked, so this expansion reaches no handler.
        root_->SetExpandedOnce(true);
        root_->setExpanded(true);
    }
    FindSpecialItems();
    return true;
}

void GQXDriveView::FindSpecialItems()
{
    // Looks only at the root's direct children and keeps the first of each kind. Either pointer
    // stays null if AddChild left that entry out.
    for (int i = 0; i < root_->childCount(); ++i) {
        DriveTreeItem* child = AsDrive(root_->child(i));
        if (child->Record().kind == platform::ShellItemKind::Computer && !computer_)
            computer_ = child;
        if (child->Record().kind == platform::ShellItemKind::Documents && !documents_) {
            documents_ = child;
            documentsPath_ = child->Record().path;
        }
    }
}

DriveTreeItem* GQXDriveView::AddChild(DriveTreeItem* parent, platform::ShellItem record)
{
    using namespace platform;
    // Three kinds of entry are listed: a file system ancestor with subfolders, a file system
    // folder, and the computer. Others give null, which callers must expect. The tests come before
    // record is moved into the node.
    unsigned a = record.attributes;
    bool listed = ((a & kShellFileSystemAncestor) && (a & kShellHasSubfolder)) ||
                  ((a & kShellFileSystem) && (a & kShellFolder)) || record.kind == ShellItemKind::Computer;
    if (!listed)
        return nullptr;
    auto* item = new DriveTreeItem(std::move(record));
    InitItem(item);
    parent->addChild(item);
    return item;
}

void GQXDriveView::InitItem(DriveTreeItem* item)
{
    const platform::ShellItem& record = item->Record();
    item->setText(0, QString::fromStdString(record.name));
    item->setIcon(0, platform::ShellIconImage(record.icon));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The indicator lets the user expand a node that has no child nodes yet, and that expansion is
    // what lists them. Without it a button appears only once a child has been added.
    item->setChildIndicatorPolicy((record.attributes & platform::kShellHasSubfolder)
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Returns false only for a node that cannot be listed; a folder that turns out empty still gives
// true.
bool GQXDriveView::PopulateChildren(DriveTreeItem* item)
{
    if (!item || !item->HasRecord())
        return false;
    GQXWaitCursor wait;
    bool any = false;
    // AddChild stands left of the ||, since on the right it would be skipped as soon as one child
    // had been added.
    for (platform::ShellItem& child : platform::ChildrenOf(item->Record()))
        any = AddChild(item, std::move(child)) || any;
    item->SetExpandedOnce(true);
    if (!any)
        UpdateChildButton(item, GetTreeItemPath(item));
    return true;
}

void GQXDriveView::SortChildren(DriveTreeItem* item)
{
    // The root is left out to keep the desktop's own order.
    if (!item || item == root_)
        return;
    std::vector<QTreeWidgetItem*> children;
    for (QTreeWidgetItem* child : item->takeChildren())
        children.push_back(child);
    // Stable, so entries that compare equal keep the order in which they were listed.
    std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return platform::CompareShellItems(AsDrive(a)->Record(), AsDrive(b)->Record()) < 0;
    });
    for (QTreeWidgetItem* child : children)
        item->addChild(child);
}

void GQXDriveView::UpdateChildButton(DriveTreeItem* item, const std::string& path)
{
    if (!item)
        return;
    if (platform::HasSubfolders(path)) {
        // No subfolders remain on disk, so child nodes left from an earlier listing go as well.
        // With the second policy the button comes back by itself when a child is added.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    } else if (item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || item->childCount() > 0) {
        DeleteChildItems(item);
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

int GQXDriveView::DeleteChildItems(DriveTreeItem* item)
{
    int count = 0;
    // Deleting a node also takes it out of its parent, so child 0 is a different one each time
    // round. The count covers direct children only.
    while (item && item->childCount() > 0) {
        DeleteItem(AsDrive(item->child(0)));
        ++count;
    }
    return count;
}

void GQXDriveView::DeleteItem(DriveTreeItem* item)
{
    // No pointer of the tree may outlive the item or its children.
    for (DriveTreeItem** held : {&selected_, &previous_, &context_, &dragItem_, &dropTarget_, &dropHighlight_}) {
        // Climbs from the held node to the root, so a pointer to the item itself and one to a node
        // deep below it are both caught. It must run before the delete, since it reads the parent
        // links.
        for (QTreeWidgetItem* p = *held; p; p = p->parent()) {
            if (p == item) {
                *held = nullptr;
                break;
            }
        }
    }
    delete item;
}

void GQXDriveView::OnItemExpanded(QTreeWidgetItem* it)
{
    DriveTreeItem* item = AsDrive(it);
    // Listing happens once; RefreshSubtree resets the mark to have a node listed again.
    if (item->ExpandedOnce() || !item->HasRecord())
        return;
    if (PopulateChildren(item))
        SortChildren(item);
}

std::string GQXDriveView::GetTreeItemPath(const DriveTreeItem* item) const
{
    if (!item)
        return {};
    if (item->HasRecord())
        return platform::PathFromIdList(item->Record().absolute);
    return item == root_ ? desktopPath_ : std::string();
}

std::string GQXDriveView::GetItemFullPath(const DriveTreeItem* item) const
{
    if (!item)
        return {};
    // Inside a drive the result is a file system path. Elsewhere it is the labels joined from the
    // root down, and the root's label in front is how ExpandToPath and FindItemByPath tell the two
    // forms apart.
    if (IsInDriveBranch(item))
        return GetTreeItemPath(item);
    if (!item->HasRecord() && item != root_)
        return {};
    std::string path = item->text(0).toStdString();
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        path = p->text(0).toStdString() + "/" + path;
    return path;
}

bool GQXDriveView::IsDriveItem(const DriveTreeItem* item) const
{
    // The parent is tested first because computer_ may be null: a top-level node would otherwise
    // equal it and pass for a drive.
    return item && item->parent() && item->parent() == computer_;
}

bool GQXDriveView::IsInDriveBranch(const DriveTreeItem* item) const
{
    // Starts at the item itself, so a drive counts as part of its own branch.
    for (const QTreeWidgetItem* p = item; p; p = p->parent()) {
        if (IsDriveItem(static_cast<const DriveTreeItem*>(p)))
            return true;
    }
    return false;
}

bool GQXDriveView::IsAncestorOfSelection(const DriveTreeItem* item) const
{
    if (!selected_ || !item || selected_ == item || selected_ == root_)
        return false;
    for (const QTreeWidgetItem* p = selected_->parent(); p; p = p->parent()) {
        if (p == item)
            return true;
    }
    return false;
}

DriveTreeItem* GQXDriveView::FindChildByName(DriveTreeItem* item, const std::string& name)
{
    if (!item)
        return nullptr;
    // Labels match in any case, a mount point only exactly. Nothing is expanded here, so children
    // not yet listed are not found.
    for (int i = 0; i < item->childCount(); ++i) {
        DriveTreeItem* child = AsDrive(item->child(i));
        if (SameIgnoringCase(child->text(0).toStdString(), name))
            return child;
        // A drive answers to its mount point too.
        if (IsDriveItem(child) && child->Record().path == name)
            return child;
    }
    return nullptr;
}

namespace {

// The first item id of an item's relative list.
std::string RelativeId(const DriveTreeItem* item)
{
    std::vector<std::string> ids = platform::ItemIdsOf(item->Record().relative);
    return ids.empty() ? std::string() : ids.front();
}

DriveTreeItem* SiblingWithId(QTreeWidgetItem* parent, const std::string& id)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        DriveTreeItem* child = static_cast<DriveTreeItem*>(parent->child(i));
        if (child->HasRecord() && RelativeId(child) == id)
            return child;
    }
    return nullptr;
}

} // namespace

bool GQXDriveView::SelectItemByIdList(const platform::ItemIdList& list, bool expandLast)
{
    // An empty list names no node below the root and gives false, so the root cannot be selected
    // this way.
    std::vector<std::string> ids = platform::ItemIdsOf(list);
    if (ids.empty() || !root_)
        return false;
    DriveTreeItem* current = root_;
    // Children exist only after their parent was expanded, so every node before the last is
    // opened. With three ids, the first two nodes are expanded and the third is selected. On a
    // miss the opened nodes stay open and the selection is left alone.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        DriveTreeItem* found = SiblingWithId(current, ids[i]);
        if (!found)
            return false;
        current = found;
        if (i + 1 < ids.size())
            current->setExpanded(true); // lists it on its first expansion
    }
    Select(current);
    if (expandLast)
        current->setExpanded(true);
    scrollToItem(current);
    return true;
}

DriveTreeItem* GQXDriveView::FindItemByIdList(const platform::ItemIdList& list)
{
    std::vector<std::string> ids = platform::ItemIdsOf(list);
    if (ids.empty() || !root_)
        return nullptr;
    DriveTreeItem* current = root_;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Unlike SelectItemByIdList this changes nothing in the tree: it gives up at a collapsed
        // node, even one whose children were listed before.
        if (!current->isExpanded())
            return nullptr;
        current = SiblingWithId(current, ids[i]);
        if (!current)
            return nullptr;
    }
    return current;
}

DriveTreeItem* GQXDriveView::FindItemByPath(const std::string& path)
{
    if (path.empty() || !root_)
        return nullptr;
    if (path.rfind(rootLabel_, 0) != 0) {
        platform::ItemIdList list;
        return platform::IdListFromPath(path, list) ? FindItemByIdList(list) : nullptr;
    }
    std::vector<std::string> parts = LabelParts(path);
    DriveTreeItem* current = root_;
    // Part 0 is the root's own label. This branch expands nodes on its way, while the id list
    // branch above does not.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        current->setExpanded(true);
        current = FindChildByName(current, parts[i]);
        if (!current)
            return nullptr;
    }
    return current;
}

bool GQXDriveView::ExpandToPath(const std::string& path, bool expandLast)
{
    if (path.empty())
        return true;
    if (!root_)
        return false;
    if (path.rfind(rootLabel_, 0) != 0) {
        platform::ItemIdList list;
        return platform::IdListFromPath(path, list) && SelectItemByIdList(list, expandLast);
    }
    std::vector<std::string> parts = LabelParts(path);
    DriveTreeItem* current = root_;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        current = FindChildByName(current, parts[i]);
        if (!current)
            return false;
        // For root/A/B, A is opened so that B can be found, and B only if expandLast is set. The
        // root's label alone skips the loop and selects the root.
        if (i + 1 < parts.size() || expandLast)
            current->setExpanded(true);
    }
    // The computer holds no folder to show: the desktop stands in for it.
    Select(current == computer_ ? root_ : current);
    return true;
}

bool GQXDriveView::IsVolumeReady(const std::string& given)
{
    std::string path = given;
    // A label path is turned into a real path first, since the drives below are compared by path.
    if (path.rfind(rootLabel_, 0) == 0) {
        if (DriveTreeItem* item = FindItemByPath(path))
            path = GetTreeItemPath(item);
    }
    // Only a drive's own root can lack its medium; folders on it are checked as folders.
    for (const platform::MountEntry& drive : platform::Drives()) {
        if (drive.point == path)
            return platform::IsDriveReady(path);
    }
    if (computer_) {
        for (int i = 0; i < computer_->childCount(); ++i) {
            if (AsDrive(computer_->child(i))->Record().path == path)
                return platform::IsDriveReady(path);
        }
    }
    // Whatever is not the root of a drive counts as ready, existing or not.
    return true;
}

bool GQXDriveView::FolderExists(const std::string& given)
{
    std::string path = given;
    DriveTreeItem* item = FindItemByPath(path);
    if (item)
        path = GetTreeItemPath(item);
    struct stat st {};
    // The folder must also be searchable by the user, hence X_OK. The computer has no folder of
    // its own but still counts as existing.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0)
        return true;
    return item && item == computer_;
}

bool GQXDriveView::CopyItemPathToBuffer(const DriveTreeItem* item, std::vector<std::string>& list)
{
    std::string path = GetTreeItemPath(item);
    // On false the caller's list is left as it was.
    if (!IsVolumeReady(path))
        return false;
    list = {path};
    return true;
}

void GQXDriveView::SetRedrawNested(bool on)
{
    // Counts the calls, so only the outermost pair touches the widget: off, off, on, on gives 1,
    // 2, 1, 0 and updates return at the last. A surplus "on" is ignored.
    if (!on) {
        if (redrawOff_++ == 0)
            setUpdatesEnabled(false);
    } else if (redrawOff_ > 0 && --redrawOff_ == 0) {
        setUpdatesEnabled(true);
    }
}

bool GQXDriveView::RefreshSubtree(DriveTreeItem* item)
{
    if (!item)
        return false;
    // The selected node may be deleted below, so it is remembered as a path. The documents node is
    // remembered by a flag, because FillTree sets documents_ anew.
    std::string kept;
    if (selected_ && selected_ == documents_)
        reselectDocuments_ = true;
    else if (selected_)
        kept = GetItemFullPath(selected_);
    auto selectAgain = [&]() -> bool {
        if (reselectDocuments_) {
            reselectDocuments_ = false;
            if (documents_)
                Select(documents_);
            return true;
        }
        return kept.empty() || ExpandToPath(kept, false);
    };
    bool whole = item == root_;
    if (!whole && !item->isExpanded()) {
        // Listed anew at its next expansion.
        DeleteChildItems(item);
        item->SetExpandedOnce(false);
        if (item->HasRecord() && (item->Record().attributes & platform::kShellHasSubfolder))
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        if (reselectDocuments_ || kept.empty()) {
            selectAgain();
        } else {
            // A selection that was below the collapsed item has lost its node, so the root takes
            // its place.
            DriveTreeItem* again = FindItemByPath(kept);
            Select(again ? again : root_);
        }
        return true;
    }
    // The expanded folders, in display order, from the item's first child to the end of the tree.
    std::vector<std::string> expanded;
    QTreeWidgetItem* first = item->childCount() ? item->child(0) : nullptr;
    if (!first) {
        selectAgain();
        return true;
    }
    // A parent comes before its children in this order, so the replay opens each folder before
    // those inside it.
    for (QTreeWidgetItem* p = first; p; p = itemBelow(p)) {
        if (p->isExpanded()) {
            std::string path = GetItemFullPath(AsDrive(p));
            if (!path.empty())
                expanded.push_back(path);
        }
    }
    // Painting is off while nodes are deleted and rebuilt; the matching call stands just before
    // the return.
    SetRedrawNested(false);
    if (whole) {
        FillTree();
    } else {
        bool wasExpanded = item->isExpanded();
        DeleteChildItems(item);
        item->SetExpandedOnce(false);
        if (wasExpanded) {
            // Expanding a node that is already open signals nothing, so it is closed first; the
            // signal then makes OnItemExpanded list the children.
            item->setExpanded(false);
            item->setExpanded(true);
        }
    }
    // ExpandToPath also selects each folder it opens, so the kept selection must be restored after
    // this loop.
    for (const std::string& path : expanded)
        ExpandToPath(path, true);
    bool result = selectAgain();
    SetRedrawNested(true);
    return result;
}

void GQXDriveView::Select(DriveTreeItem* item)
{
    // With null the selection is cleared as well, so that no row stays highlighted without a
    // current item.
    setCurrentItem(item);
    if (!item)
        clearSelection();
}

DriveTreeItem* GQXDriveView::ItemAt(const QPoint& point) const { return AsDrive(itemAt(point)); }
