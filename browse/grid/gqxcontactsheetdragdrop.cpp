// The contact sheets as drag sources of their selected files and as drop
// targets that copy files into the folder they show.
#include "gqxcontactsheet.h"

#include "gqxcontactsheetdocument.h"

#include "browse/model/dropdecision.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/shell/filedragdata.h"
#include "platform/shell/fileoperation.h"

#include <QDrag>
#include <QDropEvent>

namespace {

std::string ShownFolder(const GQXContactSheetDocument* document)
{
    GQString folder;
    return document && document->GetFolderPath(folder) == 0 ? std::string(folder.CStr()) : std::string();
}

} // namespace

void GQXContactSheet::StopAutoScroll()
{
    GQXView::StopAutoScroll();
    if (!dragArmed_ || !document_)
        return;
    dragArmed_ = false;
    std::vector<std::string> paths;
    for (Item* item : document_->Selection()) {
        GQString path;
        if (item->GetPath(path) == 0 && path.GetLength() > 0)
            paths.push_back(path.CStr());
    }
    if (paths.empty())
        return;
    QMimeData* data = platform::MakeFileDragData(paths);
    platform::OwnDrag own(data);
    // The source sheet changes nothing after a move: the target's rescan and the watch show it.
    RunDrag(data);
}

Qt::DropAction GQXContactSheet::RunDrag(QMimeData* data)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    return drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

namespace {

// A sheet's answer to a drag: copy, or nothing.
void Answer(QDragMoveEvent* event, unsigned effect)
{
    if (effect == kDropEffectNone) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace

void GQXContactSheet::dragEnterEvent(QDragEnterEvent* event)
{
    Answer(event, SheetDragEnterEffect(platform::OffersFiles(event->mimeData())));
}

void GQXContactSheet::dragMoveEvent(QDragMoveEvent* event)
{
    Answer(event, SheetDragOverEffect(platform::NamesFiles(event->mimeData()), ShownFolder(document_)));
}

void GQXContactSheet::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    std::vector<std::string> dropped = platform::DroppedPaths(data);
    std::string folder = ShownFolder(document_);
    if (!platform::OffersFiles(data) || dropped.empty() || folder.empty()) {
        event->ignore();
        return;
    }
    platform::FileOperation op = SheetDropOperation(dropped, folder, platform::IsOwnCameraDrag(data));
    platform::RunFileOperation(op);
    // The sheet's own rescan: what the shell's refresh of the visible browser would do.
    document_->ContactSheetModel::Refresh();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
