// Times the JPEG document file against the peer tools on the same files,
// each side as a whole process (start-up, reading the input file, the work,
// and for encoding writing the output file), in pairs (bench/pairs.h):
//   decode:    jpeg_bench decode photo.jpg    (ReadImage into a GQXMemoryImage, kept in memory)
//              djpeg -outfile /dev/null photo.jpg (decodes every row; its writes to /dev/null cost nothing)
//   encode:    jpeg_bench encode photo.ppm out.jpg   (WriteImage, quality 95, a new file;
//              the PPM's rows read as the encoder asks, as cjpeg does)
//              cjpeg -quality 95 -sample 2x1 -outfile out.jpg photo.ppm
//   thumbnail: jpeg_bench thumbnail photo.jpg (MakeThumbnail, 96 x 96 box)
//              vipsthumbnail -s 96 photo.jpg
// The picture is photograph-like, 4000 x 3000 unless given.
#include "docfilebench.h"

#include "imagefiles/gqxjpegimagedocfile.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<GQXJPEGImageDocFile> JpegFile(const char* path)
{
    return bench::DocFileOnDisk<GQXJPEGImageDocFile>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, path);
}

int Decode(const char* path)
{
    auto file = JpegFile(path);
    GQXMemoryImage image;
    if (file->ReadHeader(nullptr) != 0 || file->CreateImage(&image) != 0)
        return 1;
    return file->ReadImage(&image, nullptr) == 0 ? 0 : 1;
}

// An RGB picture whose rows are read from a PPM file as the encoder asks for
// them, so that, like cjpeg, the encoding process never holds the whole picture.
class PpmRows : public GQXImage {
public:
    explicit PpmRows(const char* path) : file_(std::fopen(path, "rb"))
    {
        int width = 0, height = 0, maxValue = 0;
        if (!file_ || std::fscanf(file_, "P6 %d %d %d", &width, &height, &maxValue) != 3 || std::fgetc(file_) == EOF)
            return;
        start_ = next_ = std::ftell(file_);
        mode_ = ModeRGB;
        width_ = int16_t(width);
        height_ = int16_t(height);
        channels_ = ChannelsRGB;
    }
    ~PpmRows() override
    {
        if (file_)
            std::fclose(file_);
    }
    int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask, uint32_t) override
    {
        for (int y = rect->top; y < rect->bottom; ++y) {
            long at = start_ + (long(y) * width_ + rect->left) * 3;
            std::size_t bytes = std::size_t(rect->right - rect->left) * 3;
            // Rows asked for in order are read on without a seek, as cjpeg reads them.
            if ((at != next_ && std::fseek(file_, at, SEEK_SET) != 0) ||
                std::fread(buffer + std::size_t(y - rect->top) * stride, 1, bytes, file_) != bytes)
                return ImageBadArgument;
            next_ = at + long(bytes);
        }
        return ImageOk;
    }

private:
    std::FILE* file_;
    long start_ = 0;
    long next_ = -1; // where the file stands after the last row read
};

int Encode(const char* ppm, const char* out)
{
    PpmRows image(ppm);
    if (image.Width() < 1)
        return 1;
    auto file = JpegFile(out);
    file->SetQuality(95);
    return file->WriteImage(&image, nullptr) == 0 ? 0 : 1;
}

int Thumbnail(const char* path)
{
    auto file = JpegFile(path);
    return file->MakeThumbnail(nullptr) == 0 && file->GetLoadedImage() ? 0 : 1;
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
    bench::LoadReport load;
    std::printf("%d x %d photograph-like picture, whole processes\n", picture.width, picture.height);
    bench::Report("decode", "djpeg to /dev/null",
                  bench::Pair([&] { return bench::Run(self + " decode " + jpg); },
                              [&] { return bench::Run("djpeg -outfile /dev/null " + jpg); }),
                  1.1);
    bench::Report("encode", "cjpeg -quality 95",
                  bench::Pair(
                      [&] {
                          std::remove((picture.dir + "/ours.jpg").c_str());
                          return bench::Run(self + " encode " + ppm + " " + picture.dir + "/ours.jpg");
                      },
                      [&] {
                          return bench::Run("cjpeg -quality 95 -sample 2x1 -outfile " + picture.dir + "/theirs.jpg " +
                                            ppm);
                      }),
                  1.1);
    bench::Report("thumbnail", "vipsthumbnail -s 96",
                  bench::Pair([&] { return bench::Run(self + " thumbnail " + jpg); },
                              [&] { return bench::Run("vipsthumbnail -s 96 -o " + picture.dir + "/thumb.jpg " + jpg); }),
                  1.0);
    bench::Run("rm -rf " + picture.dir);
    return 0;
}
