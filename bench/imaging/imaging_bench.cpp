// Times creating a fresh 12-megapixel RGB memory image (which fills it with
// the background, so every page is touched), and CopyImage of a 12-megapixel
// RGB picture into a new Gray image and into an
// Indexed image (error diffusion onto the 256-colour standard palette), and
// ImageMagick doing the same to the same pixels:
//   convert in.ppm -colorspace Gray out.pgm
//   convert in.ppm -dither FloydSteinberg -remap palette.ppm out.ppm
// ImageMagick's times include reading and writing its files, so its plain
// "convert in.ppm out.ppm" is timed too and subtracted; the ratio shown is
// ours / (ImageMagick - that baseline), the stricter figure.
//
//   imaging_bench [width height]   (default 4000 x 3000)
#include "benchpicture.h"
#include "gqpalette.h"
#include "gqxmemoryimage.h"
#include "gqxmodechangedimage.h"
#include "imagecopy.h"
#include "standardpalette.h"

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

void Report(const char* what, double ours, double theirs, double baseline)
{
    const double net = theirs - baseline;
    std::printf("%-34s ours %8.1f ms   ImageMagick %8.1f ms (%.1f ms without file I/O)   ratio %.2f (%.2f of the "
                "total)\n",
                what, ours, theirs, net, ours / net, ours / theirs);
}
} // namespace

int main(int argc, char** argv)
{
    BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    const int width = picture.width, height = picture.height;
    const std::string& dir = picture.dir;
    std::vector<uint8_t>& pixels = picture.pixels;
    GQXMemoryImage& source = picture.image;
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    std::vector<uint8_t> paletteRgb;
    for (int i = 0; i < palette->Count(); ++i)
        paletteRgb.insert(paletteRgb.end(), {palette->Entry(i).red, palette->Entry(i).green, palette->Entry(i).blue});
    if (!WritePpm(dir + "/in.ppm", width, height, pixels.data()) ||
        !WritePpm(dir + "/palette.ppm", palette->Count(), 1, paletteRgb.data()))
        return 1;

    const double create = Best([&] {
        GQXMemoryImage fresh;
        return fresh.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk;
    });
    const double ourGray = Best([&] {
        GQXMemoryImage gray;
        return gray.Create(ModeGray, int16_t(width), int16_t(height), nullptr) == ImageOk &&
               CopyImage(&gray, &source, ChannelsRGB, 0, nullptr, 1) == ImageOk;
    });
    const double ourIndexed = Best([&] {
        GQXMemoryImage indexed;
        GQXModeChangedImage diffused;
        return indexed.Create(ModeIndexed, int16_t(width), int16_t(height), palette.get()) == ImageOk &&
               diffused.Attach(&source, ModeIndexed, palette.get(), DitherDiffusion) == ImageOk &&
               CopyImage(&indexed, &diffused, ChannelsGray, 0, nullptr, 1) == ImageOk;
    });
    const std::string in = dir + "/in.ppm";
    const double baseline = Best([&] { return Run("convert " + in + " " + dir + "/copy.ppm"); });
    const double theirGray = Best([&] { return Run("convert " + in + " -colorspace Gray " + dir + "/gray.pgm"); });
    const double theirIndexed = Best([&] {
        return Run("convert " + in + " -dither FloydSteinberg -remap " + dir + "/palette.ppm " + dir + "/indexed.ppm");
    });
    Run("rm -rf " + dir);
    if (ourGray < 0 || ourIndexed < 0 || theirGray < 0 || theirIndexed < 0 || baseline < 0) {
        std::fprintf(stderr, "a run failed (is ImageMagick installed? scripts/install-deps --bench)\n");
        return 1;
    }
    std::printf("%d x %d RGB, best of %d\n", width, height, kRepeats);
    std::printf("%-34s ours %8.1f ms (goal < 10 ms)\n", "new RGB memory image, filled", create);
    Report("CopyImage RGB -> Gray", ourGray, theirGray, baseline);
    Report("CopyImage RGB -> Indexed, diffusion", ourIndexed, theirIndexed, baseline);
    return 0;
}
