// The disk folder tree's folder commands (its context menu: Select, Create
// New Folder, Delete, Rename, with the rules that decide where Delete and
// Rename apply), its rebuilds, and its reaction to folders that changed.
#include "gqxdriveview.h"

#include "platform/docview/commandupdate.h"
#include "platform/files/mounttable.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/shell/fileoperation.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/popupmenu.h"
#include "resources/quelvarstrings.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// IsDriveItem, the root test and this label are separate checks in SharedFolderRules. The label is
// compared without regard to case, so a folder shown as "Recycled" is kept from Delete and Rename
// too.
constexpr const char* kRecycledLabel = "RECYCLED";
// A drive whose root holds this file keeps its folders' names.
constexpr const char* kNoRenameTag = "CL30CLIK.TAG";

// An unchecked cast: it holds only as long as the items put into the tree are DriveTreeItem
// objects. Null stays null, so a missing parent can be tested after the cast.
DriveTreeItem* AsDrive(QTreeWidgetItem* item) { return static_cast<DriveTreeItem*>(item); }

// The drive (mount table entry) that holds path: the longest mount point above it.
platform::MountEntry DriveOf(const std::string& path)
{
    // Stays a default entry when no mount point lies above path.
    platform::MountEntry best;
    for (const platform::MountEntry& entry : platform::ReadMountTable()) {
        const std::string& p = entry.point;
        // The added "/" makes the match end at a whole path part: /media/cam is above
        // /media/cam/DCIM but not above /media/cam2. The root is tested by itself because "/" plus
        // "/" would match no ordinary path.
        bool above = p == "/" || path == p || path.rfind(p + "/", 0) == 0;
        // With "/" and /media/cam both above /media/cam/DCIM, the longer /media/cam wins. Of two
        // entries with the same point the later one is taken, since a later mount covers the
        // earlier.
        if (above && p.size() >= best.point.size())
            best = entry;
    }
    return best;
}

bool IsOpticalDisc(const std::string& path)
{
    std::string type = DriveOf(path).type;
    return type == "iso9660" || type == "udf";
}

// Looks through the folder's own entries without regard to case, which a plain existence test
// would not do on a case-sensitive file system. A folder that cannot be opened counts as not
// holding the name.
bool FolderHoldsName(const std::string& folder, const char* name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void ShowSystemError(int error) { platform::ShowMessageText(0, std::strerror(error)); }

} // namespace

void GQXDriveView::RegisterCommands()
{
    // The menu resource is registered once for the process, while the handlers below belong to
    // each view and are set for every one.
    static bool registered = false;
    if (!registered) {
        registered = true;
        platform::RegisterMenuResource(kContextMenu, {{"Folder", 0,
                                                       {{"&Select", kCmdSelect},
                                                        {nullptr},
                                                        {"Create &New Folder", kCmdNewFolder},
                                                        {nullptr},
                                                        {"De&lete", kCmdDelete},
                                                        {"&Rename", kCmdRename}}}});
    }
    OnCommand(kCmdSelect, [this] { SelectItemFromClick(context_, true); });
    OnCommand(kCmdNewFolder, [this] { OnNewFolder(); });
    OnCommand(kCmdDelete, [this] { OnDelete(); });
    OnUpdateCommand(kCmdDelete, [this](platform::CommandUpdate& u) { u.Enable(CanDelete()); });
    // Only opens the label editor; the renaming belongs to the end of the edit, in EndLabelEdit.
    // The context item is tested here because it may be null.
    OnCommand(kCmdRename, [this] {
        if (context_)
            editItem(context_);
    });
    OnUpdateCommand(kCmdRename, [this](platform::CommandUpdate& u) { u.Enable(CanRename()); });
}

void GQXDriveView::ShowContextMenu(const QPoint& globalPoint)
{
    // Zero means that no command was chosen. Otherwise the number goes through the same routing as
    // any command, so it reaches the handlers set in RegisterCommands.
    unsigned command = platform::TrackPopupMenu(kContextMenu, globalPoint, this, this);
    if (command)
        RouteCommand(command);
}

namespace {

struct FolderRules {
    bool readOnly = false;
    std::string path;
};

// The rules Delete and Rename share: a folder of the file system that is
// neither a drive, the root, the recycle folder nor on a disc.
bool SharedFolderRules(const GQXDriveView& view, const DriveTreeItem* item, FolderRules& rules)
{
    if (!item)
        return false;
    rules.path = view.GetTreeItemPath(item);
    // An empty path marks an item that has no place in the file system. It is refused before the
    // stat below, which needs a real path.
    if (rules.path.empty() || view.IsDriveItem(item) || item == view.RootItem() ||
        ::strcasecmp(item->text(0).toUtf8().constData(), kRecycledLabel) == 0)
        return false;
    struct stat st {};
    if (::stat(rules.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Looks at the owner's write bit alone, not at the rights of the running user: mode 0555 is
    // read-only here, 0755 is not. Only CanDelete uses the result; CanRename ignores it.
    rules.readOnly = !(st.st_mode & S_IWUSR);
    return !IsOpticalDisc(rules.path);
}

} // namespace

bool GQXDriveView::CanDelete() const
{
    FolderRules rules;
    return SharedFolderRules(*this, context_, rules) && !rules.readOnly;
}

bool GQXDriveView::CanRename() const
{
    FolderRules rules;
    // DriveOf may use rules.path only because SharedFolderRules ran first and returned true. The
    // tag file is looked for in the root of the mounted drive, not in the folder itself. A folder
    // above the selection is refused, as its new name would change the path of the selected
    // folder.
    return SharedFolderRules(*this, context_, rules) && !FolderHoldsName(DriveOf(rules.path).point, kNoRenameTag) &&
           !IsAncestorOfSelection(context_);
}

void GQXDriveView::RefreshTree(const std::string& fallback, bool deferred)
{
    // While a deferred rebuild is waiting, further requests are dropped, immediate ones included,
    // so the selection remembered by the first request stays the one to restore.
    if (TimerOf(kTimerRebuild).isActive())
        return;
    // The documents item is remembered by a flag instead of its path, so that RebuildNow selects
    // that special item again and not another item that leads to the same folder. Without any
    // selection the fallback is used, then the last reported path.
    if (selected_ && selected_ == documents_)
        reselectDocuments_ = true;
    else if (selected_)
        reselectPath_ = GetItemFullPath(selected_);
    else
        reselectPath_ = !fallback.empty() ? fallback : reportedPath_;
    if (deferred) {
        TimerOf(kTimerRebuild).start();
        return;
    }
    RebuildNow();
}

void GQXDriveView::RebuildNow()
{
    StopWatch();
    // Item pointers taken before this call must not be used after it. That is why the selection is
    // carried over as a flag or a path, and documents_ is read again below.
    FillTree();
    if (reselectDocuments_ && documents_) {
        reselectDocuments_ = false;
        Select(documents_);
    } else {
        SelectFolder(reselectPath_.c_str());
    }
}

void GQXDriveView::OnNewFolder()
{
    DriveTreeItem* parent = context_;
    if (!parent)
        return;
    std::string folder = GetTreeItemPath(parent);
    if (folder.empty())
        return;
    // Only the root folder "/" is likely to end in a slash already; the test keeps the joined path
    // from getting two.
    if (folder.back() != '/')
        folder += '/';
    std::string base = platform::FormatResourceString(quelvarstrings::kNewFolderName, {});
    std::string name = base;
    // Counts up until the name is free: if base and base(1) exist, base(2) is made. Files count as
    // well as folders, because access only asks whether the name exists.
    for (int n = 1; ::access((folder + name).c_str(), F_OK) == 0; ++n)
        name = base + "(" + std::to_string(n) + ")";
    if (::mkdir((folder + name).c_str(), 0777) != 0) {
        platform::ShowMessage(quelvarstrings::kNewFolderFailed);
        return;
    }
    // Called only once the folder exists, so a failed attempt does not hold back reactions to
    // changes made by others.
    SuppressWatch();
    // The full path can be a label path where the item has no file-system path, so newPath, which
    // the tree uses to find and report the item, is built apart from the path given to mkdir.
    std::string fullPath = GetItemFullPath(parent);
    std::string newPath = fullPath + (fullPath.empty() || fullPath.back() == '/' ? "" : "/") + name;
    UpdateChildButton(parent, GetTreeItemPath(parent));
    DriveTreeItem* item = nullptr;
    if (parent != root_ && !parent->isExpanded()) {
        // Listed anew with the new folder among its children.
        DeleteChildItems(parent);
        // Without this reset the expansion would take the children as already listed and leave the
        // item empty.
        parent->SetExpandedOnce(false);
        parent->setExpanded(true);
        item = FindItemByPath(newPath);
    } else {
        // The root or an open parent gets just the one new item, so that its other children, with
        // whatever is expanded below them, stay as they are.
        parent->setExpanded(true);
        platform::ShellItem parentRecord = parent == root_ ? platform::DesktopItem() : parent->Record();
        for (platform::ShellItem& child : platform::ChildrenOf(parentRecord)) {
            if (child.name != name || child.kind != platform::ShellItemKind::Folder)
                continue;
            // Sorted into place among the folders (the special items stay first).
            int at = parent->childCount();
            // With folders A and C at places 3 and 4, a new B goes in at 4, before C. If no folder
            // sorts after it, it goes to the end. Items of other kinds are passed over, so they
            // never decide the place.
            for (int i = 0; i < parent->childCount(); ++i) {
                const platform::ShellItem& other = AsDrive(parent->child(i))->Record();
                if (other.kind == platform::ShellItemKind::Folder && platform::CompareShellItems(child, other) < 0) {
                    at = i;
                    break;
                }
            }
            item = new DriveTreeItem(std::move(child));
            InitItem(item);
            parent->insertChild(at, item);
            reportedPath_ = newPath;
            break;
        }
        // The folder was made but the shell listing does not show it. It is removed again, so that
        // a reported failure leaves nothing behind on the disk.
        if (!item) {
            ::rmdir((folder + name).c_str());
            platform::ShowMessage(quelvarstrings::kNewFolderFailed);
            return;
        }
    }
    // Selects without reporting, since the label editor opens next and the name may still change.
    SelectItemFromClick(item, false);
    if (item) {
        scrollToItem(item);
        editItem(item);
    }
}

void GQXDriveView::OnDelete()
{
    DriveTreeItem* item = context_;
    if (!item)
        return;
    std::string path = GetTreeItemPath(item);
    SuppressWatch();
    // No watch may hold the folder while it goes; the next selection starts one.
    StopWatch();
    platform::FileOperation op;
    op.kind = platform::FileOperationKind::Delete;
    op.from = {path};
    op.flags = platform::kFofSilent | platform::kFofAllowUndo;
    int result = platform::RunFileOperation(op);
    // A result of zero can still mean that the operation was broken off. The folder may then still
    // be there, so its item stays in the tree.
    if (result == 0 && op.anyOperationsAborted)
        return;
    // When the file operation fails, a plain rmdir is tried, which removes an empty folder only.
    // The error shown is the one from rmdir.
    if (result != 0 && ::rmdir(path.c_str()) != 0) {
        ShowSystemError(errno);
        return;
    }
    // The selection moves to the parent while the item still exists, so the deletion never takes
    // away the selected item itself.
    if (item == selected_ && item->parent())
        Select(AsDrive(item->parent()));
    DeleteItem(item);
}

void GQXDriveView::OnFoldersChanged()
{
    DriveTreeItem* item = selected_;
    std::string path = item ? GetTreeItemPath(item) : reportedPath_;
    // Example: with /data/a/b/c selected and b removed, c and b are both missing, so the walk
    // below ends at a, which is selected and listed again.
    if (!FolderExists(path)) {
        // Up to the nearest folder that still exists.
        DriveTreeItem* reached = item;
        while (reached) {
            DriveTreeItem* parent = AsDrive(reached->parent());
            if (!parent) {
                reached = root_;
                break;
            }
            reached = parent;
            if (reached == root_ || FolderExists(GetTreeItemPath(reached)))
                break;
        }
        // Reached with null when nothing was selected and the reported folder is gone.
        if (!reached)
            reached = root_;
        // Selecting comes before the rebuild, because the old selection lies among the items that
        // the rebuild removes.
        Select(reached);
        RefreshSubtree(reached);
        return;
    }
    RefreshSubtree(item ? item : root_);
}
