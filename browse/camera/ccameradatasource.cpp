/*
 * Supplies dragged camera pictures as a list of local files, downloading them only when the list
 * is first requested. A request for the list reaches retrieveData, which looks up the drop place
 * under the pointer, has RenderFiles write the pictures there and keeps the resulting URLs for
 * later requests. The base class finds no place; the derived class searches the widgets under the
 * pointer. RunCameraDrag wraps the items in such an object and passes it to a replaceable runner,
 * which owns it from then on.
 */
#include "ccameradatasource.h"

#include "gqxcameradocfile.h"

#include "browse/model/browseshell.h"
#include "browse/model/cameradropplace.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "framework/text/gqpathstring.h"
#include "platform/shell/dragformats.h"
#include "platform/shell/filedragdata.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <memory>

CCameraDataSource::CCameraDataSource(std::vector<GQXCameraDocFile*> items) : items_(std::move(items)) {}

QStringList CCameraDataSource::formats() const
{
    return {QString::fromLatin1(platform::kUriListMimeType), QString::fromLatin1(platform::kCameraDownloadMimeType)};
}

bool CCameraDataSource::hasFormat(const QString& type) const { return formats().contains(type); }

std::string CCameraDataSource::MakeTargetName(const std::string& name, CameraDropPlace& place,
                                              const std::string& folder)
{
    return place.CameraDropPath(folder, name);
}

// Works through the items in order and collects the path of each file that reached the disk. One
// failed picture does not stop the rest: with three items and one failure, two paths come back,
// the result is kRendered and the message about unwritten pictures still appears.
int CCameraDataSource::RenderFiles(CameraDropPlace& place, std::vector<std::string>& written)
{
    written.clear();
    std::string folder = place.CameraDropFolder();
    if (folder.empty() || items_.empty())
        return kNothing;
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, int(items_.size()));
    int failed = 0;
    bool cancelled = false;
    for (std::size_t k = 0; k < items_.size() && !cancelled; ++k) {
        GQXCameraDocFile* item = items_[k];
        progress.SetPos(int(k));
        GQString name;
        // Without a name there is no target path, so the picture counts as failed before anything
        // is downloaded.
        if (item->GetCopyName(name) != 0) {
            ++failed;
            continue;
        }
        std::string target = MakeTargetName(name.CStr(), place, folder);
        GQPathString path(target.c_str());
        progress.SetText(
            platform::FormatResourceString(quelvarstrings::kDownloadingImage, {path.GetFileName()}).c_str());
        GQXFile* file = nullptr;
        int r = item->DownloadAsJPEG(&file, GQXUIContext::GetCurrent());
        // Takes ownership whatever the code says, so a file handed over along with an error is
        // released too.
        std::unique_ptr<GQXFile> downloaded(file);
        // Only a picture that was downloaded and fully copied is marked, listed and backed up, so
        // the list never names a file whose copy failed.
        if (r == 0 && downloaded && CopyFileToDisk(*downloaded, path)) {
            item->SetWritten(true);
            written.push_back(target);
            CurrentBrowseShell().BackupCameraDownload(target);
        } else {
            ++failed;
            if (r != 0)
                CurrentBrowseShell().ReportCameraError(r);
        }
        // Cancelling is looked at after a picture is finished, so the current one is completed
        // and, if written, is in the list that the clean-up below removes.
        cancelled = progress.IsCancelled();
    }
    if (cancelled) {
        // Nothing of a cancelled drop stays behind.
        for (const std::string& path : written)
            std::remove(path.c_str());
        written.clear();
        return kCancelled;
    }
    progress.Finish();
    if (failed)
        platform::ShowMessage(quelvarstrings::kPictureNotWritten);
    // Failures alone do not decide the result; kNothing means that not a single file was written.
    return written.empty() ? kNothing : kRendered;
}

QVariant CCameraDataSource::retrieveData(const QString& type, QMetaType preferred) const
{
    if (type == QString::fromLatin1(platform::kCameraDownloadMimeType))
        return QByteArray("1");
    if (type != QString::fromLatin1(platform::kUriListMimeType))
        return {};
    // The file list can be requested several times during one drag. Once a place has been found,
    // later requests reuse the stored URLs instead of downloading again, even if that attempt
    // failed or was cancelled. While no place is found the flag stays false, so the next request
    // looks again.
    if (!rendered_) {
        // The window under the pointer now decides where. Windows that take no
        // camera pictures get an empty list and leave the pictures to the drop
        // (the main window's browser area asks as the drag passes over it).
        if (CameraDropPlace* place = PlaceUnderPointer()) {
            rendered_ = true;
            std::vector<std::string> written;
            // Qt declares retrieveData const, but RenderFiles is a non-const virtual, hence the
            // cast; the cached results are mutable members for the same reason.
            auto* self = const_cast<CCameraDataSource*>(this);
            if (self->RenderFiles(*place, written) == kRendered)
                for (const std::string& path : written)
                    urls_.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        }
    }
    // The same URLs are given in the form the caller prefers: encoded text with each entry ended
    // by CR LF, as the uri-list format requires, or a list of QUrl values.
    if (preferred.id() == QMetaType::QByteArray) {
        QByteArray list;
        for (const QUrl& url : urls_)
            list += url.toEncoded() + "\r\n";
        return list;
    }
    QVariantList list;
    for (const QUrl& url : urls_)
        list.push_back(url);
    return list;
}

CameraDropPlace* CCameraDataSource::PlaceUnderPointer() const { return nullptr; }

std::function<QWidget*()>& CQuelvarCameraDataSource::WidgetUnderPointer()
{
    static std::function<QWidget*()> find = [] { return QApplication::widgetAt(QCursor::pos()); };
    // Returned by reference, so assigning to the result replaces the lookup for all later drags.
    return find;
}

CameraDropPlace* CQuelvarCameraDataSource::PlaceOf(QWidget* widget)
{
    // Starts at the widget itself and climbs through its parents, so the innermost place wins; a
    // null widget falls straight through to null.
    for (; widget; widget = widget->parentWidget())
        if (auto* place = dynamic_cast<CameraDropPlace*>(widget))
            return place;
    return nullptr;
}

CameraDropPlace* CQuelvarCameraDataSource::PlaceUnderPointer() const { return PlaceOf(WidgetUnderPointer()()); }

CameraDragRunner& CameraDragLoop()
{
    static CameraDragRunner run = [](QWidget* source, std::unique_ptr<QMimeData> data) {
        auto* drag = new QDrag(source);
        // The drop targets trust the camera mark only in a drag of our own.
        platform::OwnDrag own(data.get());
        // QDrag takes ownership of the data here, hence the release. The own-drag mark was made
        // from the same pointer beforehand and lasts until exec returns, which covers the whole
        // drag.
        drag->setMimeData(data.release());
        return drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    };
    return run;
}

Qt::DropAction RunCameraDrag(QWidget* source, std::vector<GQXCameraDocFile*> items)
{
    return CameraDragLoop()(source, std::make_unique<CQuelvarCameraDataSource>(std::move(items)));
}
