// Times the JPEG document file against the peer tools on the same files,
// each side as a whole process (start-up, reading the input file, the work,
// and for encoding writing the output file), best of several runs:
//   decode:    jpeg_bench decode photo.jpg    (ReadImage into a GQXMemoryImage)
//              djpeg -outfile photo-djpeg.ppm photo.jpg (the whole picture out, as ours holds it)
//   encode:    jpeg_bench encode photo.ppm out.jpg   (WriteImage, quality 95, a new file)
//              cjpeg -quality 95 -sample 2x1 -outfile out.jpg photo.ppm
//   thumbnail: jpeg_bench thumbnail photo.jpg (MakeThumbnail, 96 x 96 box)
//              vipsthumbnail -s 96 photo.jpg
// The picture is photograph-like, 4000 x 3000 unless given.
#include "benchpicture.h"
#include "gqxdiskfile.h"
#include "gqxjpegimagedocfile.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<GQXJPEGImageDocFile> JpegFile(const char* path)
{
    std::unique_ptr<GQXJPEGImageDocFile> file(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    GQXDiskFile disk{GQPathString(path)};
    file->SetFile(&disk);
    return file;
}

int Decode(const char* path)
{
    auto file = JpegFile(path);
    GQXMemoryImage image;
    if (file->ReadHeader(nullptr) != 0 || file->CreateImage(&image) != 0)
        return 1;
    return file->ReadImage(&image, nullptr) == 0 ? 0 : 1;
}

int Encode(const char* ppm, const char* out)
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!bench::ReadPpm(ppm, width, height, pixels))
        return 1;
    GQXMemoryImage image;
    if (image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) != ImageOk)
        return 1;
    GQRect all = image.Bounds();
    image.WriteRect(pixels.data(), width * 3, &all, ChannelsRGB, 1, 0);
    auto file = JpegFile(out);
    file->SetQuality(95);
    return file->WriteImage(&image, nullptr) == 0 ? 0 : 1;
}

int Thumbnail(const char* path)
{
    auto file = JpegFile(path);
    return file->MakeThumbnail(nullptr) == 0 && file->GetLoadedImage() ? 0 : 1;
}

void Report(const char* what, double ours, double theirs, double goal)
{
    double ratio = ours / theirs;
    std::printf("%-10s ours %8.1f ms   peer %8.1f ms   ratio %.2f (goal <= %.1f: %s)\n", what, ours, theirs, ratio,
                goal, ratio <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "decode") == 0)
        return Decode(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "encode") == 0)
        return Encode(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "thumbnail") == 0)
        return Thumbnail(argv[2]);

    bench::BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    std::string self = argv[0];
    std::string ppm = picture.dir + "/photo.ppm", jpg = picture.dir + "/photo.jpg";
    if (!bench::WritePpm(ppm, picture.width, picture.height, picture.pixels.data()) ||
        !bench::Run("cjpeg -quality 95 -sample 2x1 -outfile " + jpg + " " + ppm)) {
        std::fprintf(stderr, "cannot make the test picture (is libjpeg-turbo-progs installed?)\n");
        return 1;
    }
    std::printf("%d x %d photograph-like picture, whole processes, best of %d\n", picture.width, picture.height,
                bench::kRepeats);
    double ourDecode = bench::Best([&] { return bench::Run(self + " decode " + jpg); });
    double theirDecode =
        bench::Best([&] { return bench::Run("djpeg -outfile " + picture.dir + "/photo-djpeg.ppm " + jpg); });
    double ourEncode = bench::Best([&] {
        std::remove((picture.dir + "/ours.jpg").c_str());
        return bench::Run(self + " encode " + ppm + " " + picture.dir + "/ours.jpg");
    });
    double theirEncode = bench::Best(
        [&] { return bench::Run("cjpeg -quality 95 -sample 2x1 -outfile " + picture.dir + "/theirs.jpg " + ppm); });
    double ourThumbnail = bench::Best([&] { return bench::Run(self + " thumbnail " + jpg); });
    double theirThumbnail = bench::Best(
        [&] { return bench::Run("vipsthumbnail -s 96 -o " + picture.dir + "/thumb.jpg " + jpg); });
    Report("decode", ourDecode, theirDecode, 1.1);
    Report("encode", ourEncode, theirEncode, 1.1);
    if (theirThumbnail > 0)
        Report("thumbnail", ourThumbnail, theirThumbnail, 1.0);
    else
        std::printf("thumbnail  ours %8.1f ms   (vipsthumbnail not found)\n", ourThumbnail);
    bench::Run("rm -rf " + picture.dir);
    return 0;
}
