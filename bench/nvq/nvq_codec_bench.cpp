// Times the NVQ codec against libjpeg-turbo's own cjpeg and djpeg on the same
// 4000 x 3000 photograph-like pixels at the same quality, in one run, and
// prints the ratios (ours / theirs). Storage method 3 is the comparable one
// (standard Huffman tables, 4:2:0, accurate DCT); method 4 is timed as well.
// Each side reads its input from and writes its output to files in one
// temporary folder; the best of several runs counts.
#include "nvqbench.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace nvqbench;

namespace {

struct Picture {
    JpRowSource src;
    JpRowSink sink;
    std::vector<std::uint8_t> pixels;
};

Picture* PictureOf(JpRowSource* s) { return reinterpret_cast<Picture*>(s); }

int SourceProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    if (op == kJpRowSource)
        *row = PictureOf(self)->pixels.data() + std::size_t(band->top) * kWidth * 3;
    return 1;
}

int SinkProc(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* p = reinterpret_cast<Picture*>(reinterpret_cast<char*>(self) - offsetof(Picture, sink));
    if (op == kJpRowStart)
        p->pixels.resize(std::size_t(band->width) * band->height * band->pixelSize);
    if (op == kJpRowSink)
        *row = p->pixels.data() + std::size_t(band->top) * band->width * band->pixelSize;
    return 1;
}

double Encode(Picture& picture, const std::string& path, int method)
{
    int q3[3] = {75, 75, 75}, q4[3] = {95, 95, 95};
    JpEncodeParams params{};
    params.qualities = method == 3 ? q3 : q4;
    params.tableSet = method == 3 ? 0 : 2;
    params.scheme = method == 3 ? 2 : 4;
    params.entropy = method == 3 ? 0 : 2;
    params.writeHeader = method == 4;
    JpImageDesc desc{3, kWidth * 3, 3, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, nullptr};
    return BestSeconds([&] {
        FileIo out = OpenFileIo(path, "wb");
        if (!JP_CompressExt(&picture.src, &desc, &params, &out.io, nullptr, nullptr))
            std::exit(1);
        std::fclose(out.file);
    });
}

double Decode(const std::string& path, int method)
{
    return BestSeconds([&] {
        Picture decoded{{SourceProc}, {SinkProc}, {}};
        FileIo in = OpenFileIo(path, "rb");
        JpDecodeParams params{nullptr, 0, method == 4, method == 3 ? 2 : 4};
        if (!JP_DeCompressExt(&decoded.sink, &in.io, &params, nullptr, nullptr))
            std::exit(1);
        std::fclose(in.file);
    });
}

} // namespace

int main()
{
    TempFolder folder("nvqbench");
    if (folder.path.empty())
        return 1;
    const std::string& dir = folder.path;
    Picture picture{{SourceProc}, {SinkProc}, std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 3)};
    PaintPhoto(picture.pixels.data(), std::size_t(kWidth) * 3);
    {
        std::FILE* ppm = std::fopen((dir + "/in.ppm").c_str(), "wb");
        std::fprintf(ppm, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), ppm);
        std::fclose(ppm);
    }
    double ourEncode = Encode(picture, dir + "/m3.nvqs", 3);
    double theirEncode = BestSeconds([&] { Run("cjpeg -quality 75 -outfile " + dir + "/peer.jpg " + dir + "/in.ppm"); });
    double ourDecode = Decode(dir + "/m3.nvqs", 3);
    double theirDecode = BestSeconds([&] { Run("djpeg -pnm -outfile " + dir + "/peer.ppm " + dir + "/peer.jpg"); });
    double m4Encode = Encode(picture, dir + "/m4.nvqs", 4);
    double m4Decode = Decode(dir + "/m4.nvqs", 4);

    std::printf("%d x %d picture, best of %d runs\n", kWidth, kHeight, kRuns);
    std::printf("method 3 encode  %.3f s   cjpeg -quality 75  %.3f s   ratio %.2f (goal <= 1.10)\n", ourEncode,
                theirEncode, ourEncode / theirEncode);
    std::printf("method 3 decode  %.3f s   djpeg              %.3f s   ratio %.2f (goal <= 1.10)\n", ourDecode,
                theirDecode, ourDecode / theirDecode);
    std::printf("method 4 encode  %.3f s   decode %.3f s\n", m4Encode, m4Decode);
    return 0;
}
