/*
 * Shows a camera's folders as a tree, connects to the camera when the root is asked for, and
 * reports the chosen folder to the document. Mouse and key releases store a text in folderText_
 * and queue OnDeferredInit, which either connects and fills the tree or takes the current item,
 * then reports a path. The camera has a current folder that both listing and dragging move, so the
 * folder meant must be selected before anything is read by number. reported_ keeps the last
 * reported path so that a drag can put the camera back there.
 */
#include "gqxcamview.h"

#include "ccameracatalogmanager.h"
#include "ccameradatasource.h"
#include "gqxcameractrl.h"
#include "gqxcameradocfile.h"
#include "gqxcameratreedoc.h"

#include "browse/model/browseshell.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/settings/gqxbasicconfig.h"
#include "platform/shell/shellicons.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

enum Image { kRootImage, kFolderImage, kSelectedFolderImage };

QIcon TreeIcon(Image image)
{
    // The style's stand-ins for the tree's bitmap: the camera, a folder, the open folder.
    switch (image) {
    case kRootImage:
        return platform::ShellIconImage(platform::ShellIcon::RemovableDrive);
    case kFolderImage:
        return platform::ShellIconImage(platform::ShellIcon::Folder);
    default:
        return platform::ShellIconImage(platform::ShellIcon::OpenFolder);
    }
}

// May be null, so OnDeferredInit, RefreshTree and StartDrag test it before use.
GQXCameraCtrl* Camera() { return CurrentBrowseShell().GetCameraProxy(); }

} // namespace

GQXCamView::GQXCamView(GQXCameraTreeDoc* document, QWidget* parent) : QTreeWidget(parent), document_(document)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing dropped here would reach the camera, so the tree takes no drops.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    auto* root = new QTreeWidgetItem(this, QStringList(QString::fromStdString(rootLabel_)));
    root->setIcon(0, TreeIcon(kRootImage));
    // The parent test leaves the root's icon alone; just the folders below it switch between
    // closed and open.
    connect(this, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        if (before && before->parent())
            before->setIcon(0, TreeIcon(kFolderImage));
        if (now && now->parent())
            now->setIcon(0, TreeIcon(kSelectedFolderImage));
    });
}

QTreeWidgetItem* GQXCamView::RootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

void GQXCamView::RequestFolder(const std::string& folder)
{
    folderText_ = folder;
    // Two requests made before the timer fires both read the later text, since folderText_ holds
    // one value. With this as the context, Qt drops the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] { OnDeferredInit(); });
}

bool GQXCamView::Connect(GQXCameraCtrl& camera)
{
    BrowseShell& shell = CurrentBrowseShell();
    bool connectedBefore = camera.IsDeviceEnabled();
    // Both the shell's flag and the device must say connected; if either does not, the device is
    // locked again below.
    if (shell.IsCameraConnected() && connectedBefore)
        return true;
    GQXWaitCursor wait;
    shell.SetStatusText(kStatusPane, platform::FormatResourceString(kConnectingString, {}));
    GQXBasicConfig* settings = shell.Settings();
    // Without settings both speed and port go out as 0.
    camera.SetCameraConfigParams(int16_t(settings ? settings->GetBaudRate() : 0),
                                 int16_t(settings ? settings->GetComPort() : 0));
    // LockDevice gives 0 on success, so a camera that answers at once shows no box. Otherwise the
    // loop goes on until a lock succeeds or the user picks something other than Retry.
    int r = camera.LockDevice();
    while (r != 0) {
        if (platform::ShowMessage(quelvarstrings::kCameraRetrySteps, {}, platform::MessageButtons::RetryCancel) !=
            platform::MessageAnswer::Retry) {
            if (!connectedBefore) {
                shell.ReportCameraError(r);
                shell.SetStatusText(kStatusPane, "");
            }
            return false;
        }
        r = camera.LockDevice();
    }
    shell.SetStatusText(kStatusPane, "");
    return true;
}

void GQXCamView::LabelRoot(GQXCameraCtrl& camera)
{
    // The zeroed buffer and the forced last byte keep this a terminated string, even when the
    // identifier fills the buffer or nothing is written.
    char identifier[GQXCameraCtrl::kDeviceIdentifierSize] = {};
    camera.GetDeviceIdentifier(identifier, sizeof identifier);
    identifier[sizeof identifier - 1] = '\0';
    // This overwrites the requested folder, so a caller that still needs the old text must save it
    // first, as RefreshTree does.
    folderText_ = identifier;
    if (QTreeWidgetItem* root = RootItem())
        root->setText(0, QString::fromStdString(folderText_));
}

void GQXCamView::OnDeferredInit()
{
    GQXCameraCtrl* camera = Camera();
    if (!camera)
        return;
    QTreeWidgetItem* chosen = nullptr;
    // The root's starting label asks for connecting and listing anew. Another text means the tree
    // already stands, and the item now selected is the one to report.
    if (folderText_ == rootLabel_) {
        if (!Connect(*camera))
            return; // the tree stays as it was; the frame is told nothing
        CurrentBrowseShell().SetCameraConnected(true);
        QTreeWidgetItem* root = nullptr;
        for (int i = 0; i < topLevelItemCount() && !root; ++i)
            if (topLevelItem(i)->text(0).toStdString() == rootLabel_)
                root = topLevelItem(i);
        // The root no longer carries its starting label once LabelRoot has run, so the first
        // top-level item stands in.
        if (!root)
            root = RootItem();
        // Folders found before stay only until the camera lists them again.
        qDeleteAll(root->takeChildren());
        LabelRoot(*camera);
        // A camera without folders, a failed listing and an empty one all end with the root
        // chosen. Folders added before a failure stay in the tree.
        if (camera->CameraSupportsFolders() && AddFolders(*camera, root, nullptr) && root->childCount()) {
            QTreeWidgetItem* first = root->child(0);
            // Goes one level deeper when it can: with DCIM holding 100ABC, 100ABC is chosen,
            // folderText_ becomes 100ABC and the path reported below is DCIM\100ABC. If DCIM is
            // empty, DCIM itself is chosen.
            chosen = first->childCount() ? first->child(0) : first;
            expandItem(root);
            expandItem(first);
            folderText_ = chosen->text(0).toStdString();
            scrollToItem(chosen);
        } else {
            chosen = root;
        }
        setCurrentItem(chosen);
    } else {
        chosen = currentItem();
    }
    // The root's text is a label, not a folder, so choosing the root is reported as an empty path.
    if (!chosen || chosen == RootItem())
        folderText_.clear();
    std::string folder = chosen && camera->CameraSupportsFolders() && !folderText_.empty()
                             ? GetItemFolderPath(chosen)
                             : folderText_;
    // StartDrag selects this folder on the camera again after a drag, so it must match what the
    // document is told.
    reported_ = folder;
    if (document_)
        document_->NotifyFolderChosen(folder);
    setFocus();
}

// A null path means the top level, where the camera is first sent to its root. The recursion
// passes the path of the folder just entered. Having no folders counts as success.
bool GQXCamView::AddFolders(GQXCameraCtrl& camera, QTreeWidgetItem* parent, const std::string* path)
{
    if (!path && camera.SetFolderName("\\") != 0)
        return false;
    int32_t count = 0;
    camera.GetFolderNumber(&count);
    if (count < 1)
        return true;
    // The camera numbers its folders from 1. The index counts the camera's folders and not the
    // tree's rows, so sorting the rows during the loop does no harm.
    for (int32_t i = 1; i <= count; ++i) {
        // Back to the folder being listed: the path from the root, one name at a time.
        SelectCameraFolder(camera, path ? *path : std::string());
        char name[GQXCameraCtrl::kFolderNameSize] = {};
        if (camera.GetFolderName(name, sizeof name, i) != 0)
            return false;
        name[sizeof name - 1] = '\0';
        // Entering the folder makes the count below refer to its subfolders. It also moves the
        // camera away from the listed folder, which is why each round begins by selecting that
        // folder again.
        int r = camera.SetFolderName(name);
        auto* item = new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(name)));
        item->setIcon(0, TreeIcon(kFolderImage));
        parent->sortChildren(0, Qt::AscendingOrder);
        // Tested after the item is added, so a folder that cannot be entered still shows in the
        // tree although the listing stops.
        if (r != 0)
            return false;
        int32_t below = 0;
        camera.GetFolderNumber(&below);
        if (below > 0) {
            // At the top level the inner path is the bare name, such as DCIM; below it, DCIM and
            // 100ABC join to DCIM\100ABC.
            std::string inner = path ? *path + "\\" + name : std::string(name);
            if (!AddFolders(camera, item, &inner))
                return false;
        }
    }
    return true;
}

std::string GQXCamView::GetItemFolderPath(const QTreeWidgetItem* item) const
{
    if (!item || !item->parent())
        return {};
    std::string path = item->text(0).toStdString();
    // Climbs until the item without a parent, the root, and puts each name in front: C inside B
    // inside A gives C, then B\C, then A\B\C. Empty names are skipped so that no doubled backslash
    // appears.
    for (const QTreeWidgetItem* up = item->parent(); up && up->parent(); up = up->parent()) {
        std::string text = up->text(0).toStdString();
        if (!text.empty())
            path = text + "\\" + path;
    }
    return path;
}

QTreeWidgetItem* GQXCamView::FindFolderItem(const std::string& path, QTreeWidgetItem* first) const
{
    QTreeWidgetItem* item = first ? first : RootItem();
    if (!item)
        return nullptr;
    // A bare name matches just the item a search starts from, which in the recursion is a first
    // child. The others are compared by full path.
    if (item->text(0).toStdString() == path)
        return item;
    QTreeWidgetItem* parent = item->parent();
    int start = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    int count = parent ? parent->childCount() : topLevelItemCount();
    // For DCIM\101ABC the search enters DCIM, passes 100ABC, whose path differs, and returns its
    // sibling 101ABC. Children are searched before the item that holds them.
    for (int i = start; i < count; ++i) {
        QTreeWidgetItem* sibling = parent ? parent->child(i) : topLevelItem(i);
        if (sibling->childCount())
            if (QTreeWidgetItem* found = FindFolderItem(path, sibling->child(0)))
                return found;
        // The root is left out because its path is empty and would match an empty search.
        if (sibling->parent() && GetItemFolderPath(sibling) == path)
            return sibling;
    }
    return nullptr;
}

bool GQXCamView::RefreshTree(std::string& wanted)
{
    QTreeWidgetItem* root = RootItem();
    GQXCameraCtrl* camera = Camera();
    if (!root || !camera)
        return false;
    qDeleteAll(root->takeChildren());
    // Must be read before LabelRoot, which puts the identifier into folderText_.
    std::string saved = folderText_;
    LabelRoot(*camera);
    if (!camera->CameraSupportsFolders() || !AddFolders(*camera, root, nullptr))
        return false;
    // The caller's string is filled in too, so it learns which folder was looked for. If both are
    // empty, nothing is searched and the result is false, with the tree already rebuilt.
    if (wanted.empty())
        wanted = saved;
    QTreeWidgetItem* found = wanted.empty() ? nullptr : FindFolderItem(wanted);
    if (!found)
        return false;
    expandItem(root);
    folderText_ = found->text(0).toStdString();
    scrollToItem(found);
    // Must come before the queued work runs, since OnDeferredInit takes the path from the current
    // item and not from the text requested.
    setCurrentItem(found);
    RequestFolder(folderText_);
    return true;
}

void GQXCamView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressPoint_ = event->position().toPoint();
        pressedItem_ = itemAt(pressPoint_);
        BrowseShell& shell = CurrentBrowseShell();
        if (!shell.IsCameraConnected())
            shell.HideSplash();
        // A drag needs an item under the pointer and a connected camera; mouseMoveEvent starts it
        // and the release disarms it.
        dragArmed_ = pressedItem_ && shell.IsCameraConnected();
    }
    QTreeWidget::mousePressEvent(event);
}

void GQXCamView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressPoint_ = event->position().toPoint();
        // The item under the release point counts, which may differ from the one pressed. A
        // release on empty space requests nothing.
        pressedItem_ = itemAt(pressPoint_);
        if (pressedItem_)
            RequestFolder(pressedItem_->text(0).toStdString());
        dragArmed_ = false;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void GQXCamView::keyReleaseEvent(QKeyEvent* event)
{
    // Qt moves the current item on the key press, so by the release it is already the new one.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && currentItem())
        RequestFolder(currentItem()->text(0).toStdString());
    QTreeWidget::keyReleaseEvent(event);
}

void GQXCamView::mouseMoveEvent(QMouseEvent* event)
{
    // One pixel away from the press point is enough to start a drag. The base class does not see
    // that move.
    if ((event->buttons() & Qt::LeftButton) && dragArmed_ && !dragging_ &&
        event->position().toPoint() != pressPoint_) {
        StartDrag();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void GQXCamView::StartDrag()
{
    // Cleared before anything can fail, so one press gives at most one attempt.
    dragArmed_ = false;
    GQXCameraCtrl* camera = Camera();
    if (!camera)
        return;
    // A drag carries the pictures of the folder it starts from.
    bool root = !pressedItem_ || !pressedItem_->parent();
    std::string folder = root ? std::string() : GetItemFolderPath(pressedItem_);
    int16_t count = 0;
    int r = 0;
    // Here the camera's total decides whether there is anything to drag. For a folder below the
    // root, the scanned count replaces it further down.
    if (!camera->CameraSupportsFolders() || root) {
        r = camera->GetTotalImagesInCamera(&count);
    }
    CQuelvarCameraCatalogManager pictures(camera);
    if (r == 0)
        r = pictures.Scan(folder.c_str(), false);
    if (r != 0) {
        CurrentBrowseShell().ReportCameraError(r);
        return;
    }
    if (!root || !camera->CameraSupportsFolders())
        count = int16_t(pictures.GetCount());
    // Both counts must be above zero: a root drag with 12 pictures on the camera but none in the
    // scan still ends here.
    if (count == 0 || pictures.GetCount() == 0) {
        platform::ShowMessage(quelvarstrings::kNoPicturesInCamera);
        return;
    }
    // The pointers come from pictures, which stays in scope until the drag call has returned.
    std::vector<GQXCameraDocFile*> items;
    for (GQXDocumentFile* item : pictures.Items())
        items.push_back(static_cast<GQXCameraDocFile*>(item));
    // While this is set, mouseMoveEvent starts no second drag.
    dragging_ = true;
    RunCameraDrag(this, std::move(items));
    dragging_ = false;
    // The sheet's pictures are numbered in the folder it shows: make that folder current again.
    if (camera->CameraSupportsFolders())
        SelectCameraFolder(*camera, reported_);
}
