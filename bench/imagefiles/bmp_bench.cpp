// Times the BMP document file against ImageMagick's convert on the same
// pixels, each side as a whole process (start-up, reading the input file,
// the work, writing the output), in pairs (bench/pairs.h):
//   read:   bmp_bench read photo.bmp out.ppm  (ReadImage into a GQXMemoryImage, written out as PPM)
//           convert photo.bmp photo-im.ppm
//   write:  bmp_bench write photo.ppm out.bmp (PPM into a memory image, WriteImage to a new file)
//           convert photo.ppm bmp3:out-im.bmp
// The picture is photograph-like, 4000 x 3000 RGB unless given.
#include "docfilebench.h"

#include "imagefiles/gqxbmpimagedocfile.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<GQXBMPImageDocFile> BmpFile(const char* path)
{
    return bench::DocFileOnDisk<GQXBMPImageDocFile>(GQXBMPImageDocFile::CreateGQXBMPImageDocFile, path);
}

// Writes the picture out as convert does, so both sides do the same work.
int Read(const char* path, const char* ppm)
{
    auto file = BmpFile(path);
    GQXMemoryImage image;
    if (file->ReadHeader(nullptr) != 0 || file->CreateImage(&image) != 0 || file->ReadImage(&image, nullptr) != 0)
        return 1;
    GQRect all = image.Bounds();
    int width = all.right, height = all.bottom;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    if (image.ReadRect(rgb.data(), width * 3, &all, ChannelsRGB, 1) != 0)
        return 1;
    return bench::WritePpm(ppm, width, height, rgb.data()) ? 0 : 1;
}

int Write(const char* ppm, const char* out)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!bench::ReadPpm(ppm, width, height, rgb))
        return 1;
    GQXMemoryImage image;
    if (image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) != 0)
        return 1;
    GQRect all = image.Bounds();
    image.WriteRect(rgb.data(), width * 3, &all, ChannelsRGB, 1, 0);
    std::remove(out);
    auto file = BmpFile(out);
    return file->WriteImage(&image, nullptr) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "read") == 0)
        return Read(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "write") == 0)
        return Write(argv[2], argv[3]);

    bench::BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    std::string self = argv[0];
    std::string ppm = picture.dir + "/photo.ppm", bmp = picture.dir + "/photo.bmp";
    // The BMP is ImageMagick's own, so that both sides read a file neither wrote for itself.
    if (!bench::WritePpm(ppm, picture.width, picture.height, picture.pixels.data()) ||
        !bench::Run("convert " + ppm + " bmp3:" + bmp)) {
        std::fprintf(stderr, "cannot make the test picture (is imagemagick installed?)\n");
        return 1;
    }
    bench::LoadReport load;
    std::printf("%d x %d RGB picture, whole processes\n", picture.width, picture.height);
    bench::Report("read", "convert bmp -> ppm",
                  bench::Pair([&] { return bench::Run(self + " read " + bmp + " " + picture.dir + "/ours.ppm"); },
                              [&] { return bench::Run("convert " + bmp + " " + picture.dir + "/photo-im.ppm"); }),
                  0.5);
    bench::Report("write", "convert ppm -> bmp3",
                  bench::Pair([&] { return bench::Run(self + " write " + ppm + " " + picture.dir + "/ours.bmp"); },
                              [&] {
                                  std::remove((picture.dir + "/theirs.bmp").c_str());
                                  return bench::Run("convert " + ppm + " bmp3:" + picture.dir + "/theirs.bmp");
                              }),
                  0.5);
    // Our file must hold what ImageMagick's does: the same pixels.
    bool same = bench::Run("cmp " + picture.dir + "/photo-im.ppm " + ppm) &&
                bench::Run("cmp " + picture.dir + "/ours.ppm " + ppm) &&
                bench::Run("convert " + picture.dir + "/ours.bmp " + picture.dir + "/back.ppm") &&
                bench::Run("cmp " + picture.dir + "/back.ppm " + ppm);
    std::printf("pixels round-trip through both: %s\n", same ? "same" : "DIFFERENT");
    bench::Run("rm -rf " + picture.dir);
    return 0;
}
