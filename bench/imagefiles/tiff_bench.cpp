// Times the TIFF document file against libtiff's tools on the same files,
// each side as a whole process (start-up, reading the file, the work, and
// for writing the new file), in pairs (bench/pairs.h):
//   read:  tiff_bench read photo-X.tif     (ReadImage into a GQXMemoryImage)
//          tiffinfo -D photo-X.tif          (decodes every strip)
//          for X = none, packbits, lzw2 (LZW with predictor 2), made by tiffcp
//   write: tiff_bench copy photo-none.tif out.tif  (ReadImage, then WriteImage to a new file)
//          tiffcp -c none photo-none.tif out.tif
// The picture is photograph-like RGB, 4000 x 3000 (36 MB) unless given.
#include "docfilebench.h"

#include "imagefiles/gqxtiffimagedocfile.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<GQXTiffImageDocFile> TiffFile(const char* path)
{
    return bench::DocFileOnDisk<GQXTiffImageDocFile>(GQXTiffImageDocFile::CreateGQXTiffImageDocFile, path);
}

bool Read(const char* path, GQXMemoryImage& image)
{
    auto file = TiffFile(path);
    return file->ReadHeader(nullptr) == 0 && file->CreateImage(&image) == 0 && file->ReadImage(&image, nullptr) == 0;
}

int Write(GQXMemoryImage& image, const char* path)
{
    auto file = TiffFile(path);
    file->SetHeaderFromImage(&image);
    return file->WriteImage(&image, nullptr) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "read") == 0) {
        GQXMemoryImage image;
        return Read(argv[2], image) ? 0 : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "copy") == 0) {
        GQXMemoryImage image;
        return Read(argv[2], image) ? Write(image, argv[3]) : 1;
    }

    bench::BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    std::string self = argv[0];
    std::string made = picture.dir + "/made.tif";
    if (Write(picture.image, made.c_str()) != 0) {
        std::fprintf(stderr, "cannot write the test picture\n");
        return 1;
    }
    const char* kinds[][2] = {{"none", "none"}, {"packbits", "packbits"}, {"lzw2", "lzw:2"}};
    for (auto& kind : kinds)
        if (!bench::Run(std::string("tiffcp -c ") + kind[1] + " " + made + " " + picture.dir + "/photo-" + kind[0] +
                        ".tif")) {
            std::fprintf(stderr, "cannot make the test files (is libtiff-tools installed?)\n");
            return 1;
        }
    bench::LoadReport load;
    std::printf("%d x %d photograph-like RGB picture, whole processes\n", picture.width, picture.height);
    for (auto& kind : kinds) {
        std::string file = picture.dir + "/photo-" + kind[0] + ".tif";
        bench::Paired read = bench::Pair([&] { return bench::Run(self + " read " + file); },
                                         [&] { return bench::Run("tiffinfo -D " + file); });
        bench::Report((std::string("read ") + kind[0]).c_str(), "tiffinfo -D", read, 1.5, 500);
    }
    std::string source = picture.dir + "/photo-none.tif";
    bench::Paired copy = bench::Pair(
        [&] {
            std::remove((picture.dir + "/ours.tif").c_str());
            return bench::Run(self + " copy " + source + " " + picture.dir + "/ours.tif");
        },
        [&] {
            std::remove((picture.dir + "/theirs.tif").c_str());
            return bench::Run("tiffcp -c none " + source + " " + picture.dir + "/theirs.tif");
        });
    bench::Report("write none", "tiffcp -c none", copy, 1.5);
    bench::Run("rm -rf " + picture.dir);
    return 0;
}
