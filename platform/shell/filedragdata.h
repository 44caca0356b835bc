#pragma once
// Files in drag data: offered as a list of file URLs, read back as paths.
// Camera pictures carry a mark as well; a drop trusts the mark only in a drag
// this program started and still runs (any other program can put it on its
// data), since it lets the drop delete the files it names.
#include "dragformats.h"

#include <QMimeData>
#include <string>
#include <vector>

namespace platform {

// Data offering paths as file URLs, with the camera mark when asked.
QMimeData* MakeFileDragData(const std::vector<std::string>& paths, bool cameraPictures = false);
// The data offers a file list.
bool OffersFiles(const QMimeData* data);
// The local paths of the file list, in order (URLs of other schemes left out).
// Camera pictures are downloaded and written when their list is first asked
// for: only a drop asks.
std::vector<std::string> DroppedPaths(const QMimeData* data);
// The data names at least one file; what a drag's enter and move ask, so
// camera pictures are not asked for their list (and not written) before the drop.
bool NamesFiles(const QMimeData* data);
// The data carries the camera mark, whoever put it there.
bool HasCameraMark(const QMimeData* data);

// Marks data as the data of a drag this program runs, for the scope's life:
// hold one around QDrag::exec.
class OwnDrag {
public:
    explicit OwnDrag(const QMimeData* data);
    ~OwnDrag();
    OwnDrag(const OwnDrag&) = delete;
    OwnDrag& operator=(const OwnDrag&) = delete;

private:
    const QMimeData* previous_;
};

// data is that of a drag this program runs (a drop from within the program
// hands the drag's own data object to the target).
bool IsOwnDrag(const QMimeData* data);
// The camera mark, in a drag of our own.
bool IsOwnCameraDrag(const QMimeData* data);

} // namespace platform
