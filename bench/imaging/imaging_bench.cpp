// Times creating a fresh 12-megapixel RGB memory image (which fills it with
// the background, so every page is touched: a median, goal under 10 ms), and
// CopyImage of a 12-megapixel RGB picture into a new Gray image and into an
// Indexed image (error diffusion onto the 256-colour standard palette)
// against ImageMagick doing the same to the same pixels, both as whole
// processes in pairs (bench/pairs.h): start, read in.ppm, copy, write the result.
//   imaging_bench --copy gray in.ppm out.pgm       convert in.ppm -colorspace Gray out.pgm
//   imaging_bench --copy indexed in.ppm out.ppm    convert in.ppm -dither FloydSteinberg -remap palette.ppm out.ppm
//
//   imaging_bench [width height]   (default 4000 x 3000)
#include "benchpicture.h"

#include "imaging/colour/gqpalette.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/colour/standardpalette.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/image/imagecopy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using namespace bench;

// The whole-process side: in.ppm copied into a Gray image written as a PGM,
// or into an Indexed image written as a PPM of its palette's colours, as
// ImageMagick writes it.
int CopyTool(const std::string& kind, const char* in, const char* out)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    GQXMemoryImage source;
    if (!ReadPpm(in, width, height, rgb) || source.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) != ImageOk)
        return 1;
    GQRect all = source.Bounds();
    if (source.WriteRect(rgb.data(), width * 3, &all, ChannelsRGB, 1, 0) != ImageOk)
        return 1;
    std::vector<uint8_t> gray(std::size_t(width) * height);
    GQXMemoryImage result;
    if (kind == "gray") {
        if (result.Create(ModeGray, int16_t(width), int16_t(height), nullptr) != ImageOk ||
            CopyImage(&result, &source, ChannelsRGB, 0, nullptr, 1) != ImageOk ||
            result.ReadRect(gray.data(), width, &all, ChannelsGray, 1) != ImageOk)
            return 1;
        FILE* f = std::fopen(out, "wb");
        if (!f)
            return 1;
        std::fprintf(f, "P5\n%d %d\n255\n", width, height);
        const bool ok = std::fwrite(gray.data(), 1, gray.size(), f) == gray.size();
        return std::fclose(f) == 0 && ok ? 0 : 1;
    }
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    GQXModeChangedImage diffused;
    if (result.Create(ModeIndexed, int16_t(width), int16_t(height), palette.get()) != ImageOk ||
        diffused.Attach(&source, ModeIndexed, palette.get(), DitherDiffusion) != ImageOk ||
        CopyImage(&result, &diffused, ChannelsGray, 0, nullptr, 1) != ImageOk ||
        result.ReadRect(gray.data(), width, &all, ChannelsGray, 1) != ImageOk)
        return 1;
    for (std::size_t i = 0; i < gray.size(); ++i) {
        const auto& entry = palette->Entry(gray[i]);
        rgb[3 * i] = entry.red, rgb[3 * i + 1] = entry.green, rgb[3 * i + 2] = entry.blue;
    }
    return WritePpm(out, width, height, rgb.data()) ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--copy")
        return CopyTool(argv[2], argv[3], argv[4]);
    BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    const int width = picture.width, height = picture.height;
    const std::string& dir = picture.dir;
    std::vector<uint8_t>& pixels = picture.pixels;
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    std::vector<uint8_t> paletteRgb;
    for (int i = 0; i < palette->Count(); ++i)
        paletteRgb.insert(paletteRgb.end(), {palette->Entry(i).red, palette->Entry(i).green, palette->Entry(i).blue});
    if (!WritePpm(dir + "/in.ppm", width, height, pixels.data()) ||
        !WritePpm(dir + "/palette.ppm", palette->Count(), 1, paletteRgb.data()))
        return 1;

    LoadReport load;
    std::vector<double> creates;
    for (int i = 0; i < kPairs; ++i)
        creates.push_back(TimeMs([&] {
            GQXMemoryImage fresh;
            return fresh.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk;
        }));
    const std::string self = argv[0], in = dir + "/in.ppm";
    const Paired gray = Pair([&] { return Run(self + " --copy gray " + in + " " + dir + "/ours.pgm"); },
                             [&] { return Run("convert " + in + " -colorspace Gray " + dir + "/gray.pgm"); });
    const Paired indexed = Pair(
        [&] { return Run(self + " --copy indexed " + in + " " + dir + "/ours.ppm"); },
        [&] {
            return Run("convert " + in + " -dither FloydSteinberg -remap " + dir + "/palette.ppm " + dir + "/indexed.ppm");
        });
    Run("rm -rf " + dir);
    std::printf("%d x %d RGB\n", width, height);
    std::printf("%-26s ours %9.2f ms (median of %d; goal < 10 ms)\n", "new RGB memory image", Median(creates), kPairs);
    Report("copy RGB -> Gray", "convert -colorspace Gray", gray);
    Report("copy RGB -> Indexed", "convert -remap", indexed);
    return gray.ok && indexed.ok ? 0 : 1;
}
