/*
 * Turns drops on the MDI area's viewport into opened files. The event filter takes drag and drop
 * events before the viewport sees them, accepts those with at least one local file, and passes the
 * paths of a drop to DropFiles. That calls the opener for each regular file and then removes the
 * ones that lie in the temporary folder.
 */
#include "quelvarmdiclientwnd.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace {

// Null data or data without URLs gives an empty list. Folders are listed too, as their URLs are
// local; DropFiles skips them.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.push_back(url.toLocalFile().toStdString());
    return files;
}

// Whether path lies in folder or below it (links resolved on both sides).
bool IsInside(const std::string& path, const std::string& folder)
{
    std::error_code parentError, folderError;
    const std::string parent =
        std::filesystem::canonical(std::filesystem::path(path).parent_path(), parentError).string() + "/";
    // The added slash makes the comparison stop at whole folder names: /tmp/app2/ does not begin
    // with /tmp/app/, while /tmp/app/x/ does.
    const std::string base = std::filesystem::canonical(folder, folderError).string() + "/";
    // A path that cannot be resolved comes back empty, so two failures would both read "/" and
    // match; the error checks prevent that.
    return !parentError && !folderError && parent.compare(0, base.size(), base) == 0;
}

} // namespace

QuelvarMDIClientWnd::QuelvarMDIClientWnd(QMdiArea* area, std::string temporaryFolder, Opener open)
    : QObject(area), area_(area), viewport_(area->viewport()), temporaryFolder_(std::move(temporaryFolder)), open_(std::move(open))
{
    // Without this the viewport would get no drag events to filter.
    viewport_->setAcceptDrops(true);
    viewport_->installEventFilter(this);
}

int QuelvarMDIClientWnd::DropFiles(const std::vector<std::string>& paths)
{
    int opened = 0;
    for (const std::string& path : paths) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        if (!open_ || !open_(path))
            continue;
        // Counted before the clean-up, so the result tells what was opened, whether or not the
        // file is then removed.
        ++opened;
        // Only our own temporary copies go; a file the user keeps anywhere else stays.
        if (std::filesystem::is_symlink(path, error) || !IsInside(path, temporaryFolder_))
            continue;
        std::filesystem::remove(path, error);
    }
    return opened;
}

bool QuelvarMDIClientWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by address only: the area may be going away.
    if (watched != viewport_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and move events derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(event);
        if (LocalFiles(drag->mimeData()).empty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> files = LocalFiles(drop->mimeData());
        if (files.empty()) {
            drop->ignore();
            return true;
        }
        // Copy tells the drag's source that its files were not moved.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        area_->window()->activateWindow();
        DropFiles(files);
        return true;
    }
    default:
        return false;
    }
}
