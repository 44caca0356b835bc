// Times CopyImage of a 12-megapixel RGB picture into a Gray image and into an
// Indexed image (error diffusion onto the 256-colour standard palette), and
// ImageMagick doing the same to the same pixels:
//   convert in.ppm -colorspace Gray out.pgm
//   convert in.ppm -dither FloydSteinberg -remap palette.ppm out.ppm
// ImageMagick's times include reading and writing its files, so its plain
// "convert in.ppm out.ppm" is timed too and subtracted; the ratio shown is
// ours / (ImageMagick - that baseline), the stricter figure.
//
//   imaging_bench [width height]   (default 4000 x 3000)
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
constexpr int kRepeats = 3;

double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

template <typename F>
double Best(F f)
{
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!f())
            return -1;
        best = std::min(best, Ms(start));
    }
    return best;
}

// A photograph-like test picture: smooth gradients with some texture.
std::vector<uint8_t> MakePicture(int width, int height)
{
    std::vector<uint8_t> px(std::size_t(width) * height * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &px[(std::size_t(y) * width + x) * 3];
            int n = int(noise >> 28) - 8;
            p[0] = uint8_t(std::clamp(x * 255 / width + n, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / height + n, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y) / 7) % 256 + n, 0, 255));
        }
    return px;
}

bool WritePpm(const std::string& path, int width, int height, const uint8_t* rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    bool ok = std::fwrite(rgb, 3, std::size_t(width) * height, f) == std::size_t(width) * height;
    return std::fclose(f) == 0 && ok;
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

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
    const int width = argc > 2 ? std::atoi(argv[1]) : 4000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 3000;
    char folder[] = "/tmp/imaging-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder;

    std::vector<uint8_t> pixels = MakePicture(width, height);
    GQXMemoryImage source;
    if (source.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) != ImageOk)
        return 1;
    GQRect all = source.Bounds();
    source.WriteRect(pixels.data(), width * 3, &all, ChannelsRGB, 1, 0);
    std::unique_ptr<GQPalette> palette(MakeStandardPalette());
    std::vector<uint8_t> paletteRgb;
    for (int i = 0; i < palette->Count(); ++i)
        paletteRgb.insert(paletteRgb.end(), {palette->Entry(i).red, palette->Entry(i).green, palette->Entry(i).blue});
    if (!WritePpm(dir + "/in.ppm", width, height, pixels.data()) ||
        !WritePpm(dir + "/palette.ppm", palette->Count(), 1, paletteRgb.data()))
        return 1;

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
    Report("CopyImage RGB -> Gray", ourGray, theirGray, baseline);
    Report("CopyImage RGB -> Indexed, diffusion", ourIndexed, theirIndexed, baseline);
    return 0;
}
