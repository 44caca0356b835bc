/*
 * Packs paths into drag data and reads them back, and recognises this program's own drags. OwnDrag
 * puts the data's address in running, which IsOwnDrag compares by identity, so a copy with equal
 * content does not count.
 */
#include "filedragdata.h"

#include <QUrl>

namespace platform {

namespace {

const QMimeData* running = nullptr;

} // namespace

QMimeData* MakeFileDragData(const std::vector<std::string>& paths, bool cameraPictures)
{
    // The object has no parent, so the caller must pass on or delete it.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    if (cameraPictures)
        data->setData(QString::fromLatin1(kCameraDownloadMimeType), QByteArray("1"));
    return data;
}

bool OffersFiles(const QMimeData* data) { return data && data->hasFormat(QString::fromLatin1(kUriListMimeType)); }

std::vector<std::string> DroppedPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (!OffersFiles(data))
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

bool NamesFiles(const QMimeData* data)
{
    // The mark is tested first, so that camera data never reaches DroppedPaths here.
    return OffersFiles(data) && (HasCameraMark(data) || !DroppedPaths(data).empty());
}

bool HasCameraMark(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(kCameraDownloadMimeType));
}

// Keeping the previous pointer lets scopes nest; they must end in reverse order.
OwnDrag::OwnDrag(const QMimeData* data) : previous_(running) { running = data; }
OwnDrag::~OwnDrag() { running = previous_; }

// Without a drag running is null, so null data must be refused first.
bool IsOwnDrag(const QMimeData* data) { return data && data == running; }

bool IsOwnCameraDrag(const QMimeData* data) { return IsOwnDrag(data) && HasCameraMark(data); }

} // namespace platform
