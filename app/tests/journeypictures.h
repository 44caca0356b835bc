#pragma once
// The folder of photos the journey starts from, as a camera card and a
// scanner leave them: camera JPEGs with Exif and a stored thumbnail, a TIFF,
// a 16-colour BMP, a JPEG cut short in copying and a text file that only
// calls itself a JPEG. Written by hand (the TIFF, the BMP and the Exif block)
// or by Qt's JPEG writer, never by the program under test.
#include <QImage>

#include <string>
#include <vector>

namespace journey {

// The camera pictures' size and the size of the thumbnail stored in their
// Exif block (smaller than the box the program makes thumbnails for, so a
// stored one is told from a made one).
inline constexpr int kCameraWidth = 3000;
inline constexpr int kCameraHeight = 2000;
inline constexpr int kStoredThumbnailWidth = 150;
inline constexpr int kStoredThumbnailHeight = 100;

// The picture number n (1 to 6) shows: bands of its own colours and its
// number, large. Busy pictures carry fine grain as well, so their files are
// several times larger than those of the plain ones.
QImage CameraPicture(int n, bool busy);

// The names in the folder.
struct PhotoFolder {
    std::string path; // with a trailing '/'
    std::vector<std::string> camera; // IMG_0001.JPG to IMG_0006.JPG, the last two busy
    std::string tiff = "scan.tif";
    std::string bmp = "drawing.bmp";
    std::string truncated = "broken.jpg";
    std::string text = "photo.jpg";
};

// Makes the folder (created when missing) and fills it.
PhotoFolder MakePhotoFolder(const std::string& folder);

// A JPEG of picture with an Exif block (camera maker, model, date, size)
// holding a thumbnail of it in its second directory.
std::string ExifJpeg(const QImage& picture);

// Means of the red, green and blue of picture over a grid of cells of
// columns x rows: compared across a lossy round trip, they tell the same
// picture from another, and from itself turned or cropped otherwise.
std::vector<double> CellMeans(const QImage& picture, int columns, int rows);

} // namespace journey
