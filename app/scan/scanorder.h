#pragma once
// How scanned pictures join the order: through the order sheet that the
// browse shell offers, within the order's picture limit, by way of the day's
// camera download folder, where they stay only while the customer keeps
// camera downloads ("Camera Download Backup").
#include <string>

class GQXImage;

namespace scan {

// The folder scanned pictures are written to: the day's camera download
// folder, else "Download/" in the current folder; with a trailing '/'.
std::string DownloadFolder();
// Whether written pictures are kept after they joined the order (default: kept).
bool KeepsDownloads();
// Adds the picture file written into the download folder to the order; the
// file leaves the download folder unless downloads are kept. Not kept, it
// becomes the order's working copy itself (moved under the order's next
// picture name), else the order copies it. False without an order sheet,
// beyond the order's limit (34019 or 34020 shown) or when the sheet refused it.
bool JoinOrder(const std::string& path);
// Writes picture as the next numbered JPEG file of the download folder and
// joins that to the order. True when the picture joined the order.
bool SaveAcquiredPicture(GQXImage* picture);

} // namespace scan
