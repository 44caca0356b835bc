// Times a lossless 90-degree turn of a 12-megapixel NVQ picture (storage
// method 3) against jpegtran -rotate 90 on the equivalent JPEG (the same
// coefficients in a standard stream), file to file, both as whole processes
// (ours is this program with --rotate), in pairs (bench/pairs.h).
#include "nvqbench.h"

#include "nvqlib/picture/nvqformat.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace nvqbench;

namespace {

// The codec hands RowProc only the src pointer, which is cast back to Rows, so src has to stay the
// first member.
struct Rows {
    JpRowSource src;
    std::uint8_t* bits;
    int stride;
};

int RowProc(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* r = reinterpret_cast<Rows*>(self);
    // Points into the caller's pixels without copying, so bits must outlive the encode; with a
    // stride of 12000, row 2 starts at byte 24000.
    if (op == kJpRowSource)
        *row = r->bits + std::size_t(band->top) * r->stride;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The timed child enters here, before the folder and the test picture are made, so its time
    // covers only the turn; Run reads the exit code and ends the benchmark if it isn't 0.
    if (argc == 4 && std::string(argv[1]) == "--rotate")
        return CNvqFormat::RotateNvq(argv[2], CNvqFormat::kRotate90, argv[3]) ? 0 : 1;
    TempFolder folder("nvqrotate");
    if (folder.path.empty())
        return 1;
    const std::string& dir = folder.path;
    const int stride = int(DibStride(24, kWidth));
    // One block holds the 40-byte header with the pixel rows straight after it, hence the offset
    // of 40 for bits.
    std::vector<std::uint8_t> dib(40 + std::size_t(stride) * kHeight);
    auto* header = reinterpret_cast<BitmapInfo*>(dib.data());
    header->bmiHeader = BitmapInfoHeader{40, kWidth, kHeight, 1, 24, 0, 0, 2835, 2835, 0, 0};
    std::uint8_t* bits = dib.data() + 40;
    PaintPhoto(bits, std::size_t(stride));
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
        // The parameters keep a pointer to q, so q must live until the compress call returns.
        params.qualities = q;
        FileIo out = OpenFileIo(jpeg, "wb");
        if (!JP_CompressExt2(&rows.src, &desc, &params, &out.io, nullptr, nullptr))
            return 1;
        // Closing flushes the buffered tail of the JPEG, which jpegtran, a separate process, could
        // not see otherwise.
        std::fclose(out.file);
    }
    bench::LoadReport load;
    const std::string self = argv[0];
    // Both sides start through Run, so each pays for a shell as well.
    const bench::Paired p = bench::Pair([&] { return Run(self + " --rotate " + nvq + " " + dir + "/turned.nvq"); },
                                        [&] { return Run("jpegtran -rotate 90 -outfile " + dir + "/turned.jpg " + jpeg); });
    std::printf("%d x %d picture, file to file, whole processes\n", kWidth, kHeight);
    bench::Report("lossless 90-degree turn", "jpegtran -rotate 90", p, 1.2);
    return 0;
}
