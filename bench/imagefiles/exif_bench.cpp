// Times reading the metadata of camera JPEG files, as a folder scan does:
//   probe: each file through CreateDocumentFile (mask 0x10000), its header
//          read (the Exif block parsed), every published value turned into
//          its display text. The ratio compares whole processes: this
//          program started with --probe over all the files, against
//          exiv2 -pt over the same files (each start-up once, every tag read
//          and printed as text). The in-process figure is shown beside it.
//   thumbnail: LoadThumbnail of each file's Exif thumbnail (160 x 120), per file.
// The files are 4000 x 3000 pictures (smooth, so they stay small) that
// exiftool gives a camera-like Exif block in Motorola order, a thumbnail, a
// GPS IFD and a maker note; 1000 of them unless given.
#include "docfilebench.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/gqxpropertyset.h"
#include "imagefiles/propertytext.h"
#include "imaging/image/gqxmemoryimage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using bench::Ms;
using bench::Run;

namespace {

// A smooth picture coded by our encoder, then given its camera metadata by the peers.
bool MakeCameraFile(const std::string& folder, const std::string& path)
{
    const int width = 4000, height = 3000;
    GQXMemoryImage image;
    if (image.Create(ModeRGB, width, height, nullptr) != 0)
        return false;
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = uint8_t(y * 255 / height);
            row[size_t(x) * 3 + 1] = uint8_t(128);
            row[size_t(x) * 3 + 2] = uint8_t(128);
        }
        GQRect line {0, int16_t(y), int16_t(width), int16_t(y + 1)};
        image.WriteRect(row.data(), width * 3, &line, ChannelsRGB, 1, 0);
    }
    if (bench::DocFileOnDisk<GQXJPEGImageDocFile>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, path)
            ->WriteImage(&image, nullptr) != 0)
        return false;
    std::string thumbnail = folder + "/thumb.jpg";
    return Run("convert -size 160x120 gradient:red-blue " + thumbnail) &&
           Run("exiftool -q -overwrite_original -ExifByteOrder=Big-endian -Make=Kestrin '-Model=QV 3000' "
               "-Orientation#=1 -XResolution=72 -YResolution=72 -ResolutionUnit=inches "
               "'-ModifyDate=2024:05:06 07:08:09' '-DateTimeOriginal=2024:05:06 07:08:09' "
               "'-CreateDate=2024:05:06 07:08:09' -ExposureTime=1/250 -FNumber=2.8 -ISO=200 -EXIF:Flash#=1 "
               "-FocalLength=6.3 -ColorSpace#=1 -ExposureProgram#=2 -MeteringMode#=5 '-UserComment=Camera picture' "
               "-ExifImageWidth=4000 -ExifImageHeight=3000 '-ThumbnailImage<=" + thumbnail + "' "
               "-GPSLatitude=12.5 -GPSLatitudeRef=N " + path) &&
           Run("exiv2 -M'set Exif.Photo.MakerNote Undefined " + std::string(
               "75 69 83 84 82 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0") + "' " + path);
}

GQXDocumentFile* MakeJpeg()
{
    return GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile();
}

// Every published value of each file as text; the number of texts, or -1
// when a file is not an Exif JPEG.
long ProbeFiles(const std::vector<std::string>& paths)
{
    long texts = 0;
    for (const std::string& path : paths) {
        GQXDiskFile disk{GQPathString(path.c_str())};
        std::unique_ptr<GQXDocumentFile> doc = CreateDocumentFile(&disk, FileTypePictureMask, true, true);
        if (!doc || doc->GetFormatId() != FileTypeExifJPEG)
            return -1;
        const GQXPropertySet* set = doc->GetPropertySet();
        for (GQXProperty* p = set ? set->GetFirst() : nullptr; p; p = set->GetNext(p)) {
            GQString text;
            FormatPropertyText(*p, text);
            texts += text.GetLength() > 0;
        }
    }
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterFileType(MakeJpeg, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg", "JPEG File Format");
    // The whole-process side of the comparison: probe the files named.
    if (argc > 1 && std::string(argv[1]) == "--probe") {
        long texts = ProbeFiles(std::vector<std::string>(argv + 2, argv + argc));
        std::printf("%ld\n", texts);
        return texts < 0;
    }
    int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    char folderTemplate[] = "/tmp/exif_benchXXXXXX";
    if (!mkdtemp(folderTemplate))
        return 1;
    std::string folder = folderTemplate;
    std::string first = folder + "/camera0000.jpg";
    if (!MakeCameraFile(folder, first)) {
        std::fprintf(stderr, "could not make the camera file (needs exiftool, exiv2, convert)\n");
        return 1;
    }
    std::vector<std::string> paths = {first};
    std::string list = first;
    for (int i = 1; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/camera%04d.jpg", i);
        paths.push_back(folder + name);
        list += " " + paths.back();
    }
    if (!Run("for f in " + list.substr(first.size()) + "; do cp " + first + " $f; done"))
        return 1;
    long texts = 0;
    auto probe = [&] { return (texts = ProbeFiles(paths)) >= 0; };
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    auto oursWhole = [&] { return Run(self + " --probe " + list); };
    auto exiv2 = [&] { return Run("exiv2 -pt " + list); };
    bench::LoadReport load;
    // The files are warm after the pairs' warm-ups.
    bench::Paired whole = bench::Pair(oursWhole, exiv2);
    std::vector<double> inProcess;
    for (int r = 0; r < bench::kPairs; ++r)
        inProcess.push_back(bench::TimeMs(probe));
    const double ours = bench::Median(inProcess);

    // LoadThumbnail alone, summed over the files (each file probed first, untimed).
    std::vector<double> thumbnailRuns;
    for (int r = 0; r < bench::kPairs; ++r) {
        double sum = 0;
        for (const std::string& path : paths) {
            GQXDiskFile disk{GQPathString(path.c_str())};
            std::unique_ptr<GQXDocumentFile> doc = CreateDocumentFile(&disk, FileTypePictureMask, true, true);
            if (!doc)
                return 1;
            auto start = std::chrono::steady_clock::now();
            if (doc->LoadThumbnail() != 0 || !doc->GetLoadedImage())
                return 1;
            sum += Ms(start);
        }
        thumbnailRuns.push_back(sum);
    }
    const double thumbnails = bench::Median(thumbnailRuns);

    std::printf("%d camera JPEG files of 4000 x 3000 (%ld bytes each), warm; probe + published values as text (%ld "
                "texts)\n",
                count, long(GQXDiskFile(GQPathString(first.c_str())).GetSize()), texts);
    bench::Report("probe, whole processes", "exiv2 -pt", whole, 1.0, 1000);
    std::printf("probe in process (median of %d): %.1f ms\n", bench::kPairs, ours);
    std::printf("Exif thumbnail LoadThumbnail (median of %d): %.3f ms per file\n", bench::kPairs, thumbnails / count);
    Run("rm -rf " + folder);
    return 0;
}
