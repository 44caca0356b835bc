// Times a lossless 90-degree turn of a 12-megapixel NVQ picture (storage
// method 3) against jpegtran -rotate 90 on the equivalent JPEG (the same
// coefficients in a standard stream), file to file, in one run, and prints
// the ratio (ours / theirs). The best of several runs counts.
#include "jpcodec.h"
#include "nvqformat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kRuns = 5;

struct Rows {
    JpRowSource src;
    std::uint8_t* bits;
    int stride;
};

int RowProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* r = reinterpret_cast<Rows*>(self);
    if (op == kJpRowSource)
        *row = r->bits + std::size_t(band->top) * r->stride;
    return 1;
}

struct FileOut {
    JpIo io;
    std::FILE* file;
};

int WriteProc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    if (op != kJpIoWrite)
        return 0;
    *length = std::uint32_t(std::fwrite(buffer, 1, *length, reinterpret_cast<FileOut*>(self)->file));
    return 1;
}

template <typename Fn>
double BestSeconds(Fn fn)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main()
{
    char folder[] = "/tmp/nvqrotate-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string dir = folder;
    const int stride = int(DibStride(24, kWidth));
    std::vector<std::uint8_t> dib(40 + std::size_t(stride) * kHeight);
    auto* header = reinterpret_cast<BitmapInfo*>(dib.data());
    header->bmiHeader = BitmapInfoHeader{40, kWidth, kHeight, 1, 24, 0, 0, 2835, 2835, 0, 0};
    std::uint8_t* bits = dib.data() + 40;
    unsigned state = 7;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1103515245u + 12345u;
            int noise = int((state >> 16) % 13) - 6;
            double shade = 0.5 + 0.5 * std::sin(x / 170.0) * std::cos(y / 130.0);
            std::uint8_t* p = bits + std::size_t(y) * stride + 3 * x;
            p[0] = std::uint8_t(std::clamp(int(40 + 150 * shade) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(70 + 120 * (1 - shade)) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(90 + 100 * std::sin((x + y) / 90.0)) + noise, 0, 255));
        }
    const std::string nvq = dir + "/picture.nvq", jpeg = dir + "/picture.jpg";
    {
        CNvqFormat picture(nvq.c_str(), 0x1001);
        picture.SaveBitsAndHeader(header, bits, nullptr, nullptr, 3, 75, 0, 0);
    }
    {
        Rows rows{{RowProc}, bits, stride};
        JpImageDesc desc{3, stride, 3, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, nullptr};
        int q[3] = {75, 75, 75};
        JpEncodeParams params{};
        params.qualities = q;
        FileOut out{{WriteProc}, std::fopen(jpeg.c_str(), "wb")};
        if (!JP_CompressExt2(&rows.src, &desc, &params, &out.io, nullptr, nullptr))
            return 1;
        std::fclose(out.file);
    }
    double ours = BestSeconds([&] {
        if (!CNvqFormat::RotateNvq(nvq.c_str(), CNvqFormat::kRotate90, (dir + "/turned.nvq").c_str()))
            std::exit(1);
    });
    double theirs = BestSeconds([&] {
        std::string command = "jpegtran -rotate 90 -outfile " + dir + "/turned.jpg " + jpeg;
        if (std::system(command.c_str()) != 0)
            std::exit(1);
    });
    std::printf("%d x %d picture, best of %d runs\n", kWidth, kHeight, kRuns);
    std::printf("lossless 90-degree turn  %.3f s   jpegtran -rotate 90  %.3f s   ratio %.2f (goal <= 1.20)\n", ours,
                theirs, ours / theirs);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
