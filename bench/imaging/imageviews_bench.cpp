// Times the image views on a 12-megapixel RGB picture against libvips and
// ImageMagick doing the same to the same pixels, each in one run:
//   fitting into 1000 x 750 by nearest neighbour and bilinearly (CopyImage
//   through a resized view of quality 0 and 1),
//   a 9 x 9 blur (the two-pass 9-tap blur through a filtered view),
//   a free rotation by 12.5 degrees (a rotated view),
//   a 96 x 72 thumbnail (the thumbnail accumulator, written in bands of 16
//   rows as a decoder does).
// The peers' times include starting, reading the picture and writing the
// result, so each peer's crop of the picture to the result's size (at most
// the picture's) is timed too and subtracted; the ratio shown is ours /
// (peer - that baseline), the stricter figure, then ours / peer. libvips runs with
// its default threads and, for comparison, with one thread (ours uses one);
// ImageMagick uses its default threads.
//
//   imageviews_bench [width height]   (default 4000 x 3000)
#include "benchpicture.h"
#include "gqblur2pass.h"
#include "gqxfilteredimage.h"
#include "gqxmemoryimage.h"
#include "gqxrotatedimage.h"
#include "gqxthumbnailimage.h"
#include "imagecopy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using namespace bench;

struct Peer {
    std::string name;
    std::string prefix; // environment before the command
};

struct Case {
    const char* what;
    double ours;
    std::vector<std::string> commands; // per peer, in peer order
    std::vector<std::string> baselines; // per peer: the crop to the result's size
};

void Report(const Case& c, const std::vector<Peer>& peers, const std::vector<double>& theirs,
            const std::vector<double>& baselines)
{
    std::printf("%-28s ours %8.1f ms\n", c.what, c.ours);
    for (std::size_t i = 0; i < peers.size(); ++i) {
        if (theirs[i] < 0) {
            std::printf("    %-24s failed\n", peers[i].name.c_str());
            continue;
        }
        const double net = theirs[i] - baselines[i];
        std::printf("    %-24s %8.1f ms (%7.1f ms without file I/O)   ratio %5.2f (%5.2f of the total)\n",
                    peers[i].name.c_str(), theirs[i], net, c.ours / net, c.ours / theirs[i]);
    }
}

// CopyImage of from into a new RGB image of the given size.
bool CopyInto(int width, int height, GQXImage* from, int quality)
{
    GQXMemoryImage result;
    return result.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == ImageOk &&
           CopyImage(&result, from, ChannelsRGB, 0, nullptr, quality) == ImageOk;
}
} // namespace

int main(int argc, char** argv)
{
    BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    GQXMemoryImage& source = picture.image;
    const int width = picture.width, height = picture.height;
    const std::string dir = picture.dir, ppm = dir + "/in.ppm", v = dir + "/in.v";
    // A 9-tap mask of equal weights for libvips' separable convolution.
    FILE* mask = std::fopen((dir + "/mask9.mat").c_str(), "w");
    if (!WritePpm(ppm, width, height, picture.pixels.data()) || !mask)
        return 1;
    std::fprintf(mask, "9 1 9 0\n1 1 1 1 1 1 1 1 1\n");
    std::fclose(mask);
    if (!Run("vips copy " + ppm + " " + v)) {
        std::fprintf(stderr, "libvips failed (scripts/install-deps --bench installs libvips-tools)\n");
        return 1;
    }

    // The peers' crops of the picture to a result of width x height.
    auto crops = [&](int w, int h) {
        w = std::min(w, width);
        h = std::min(h, height);
        const std::string size = std::to_string(w) + " " + std::to_string(h);
        const std::string vipsCrop = "vips crop " + v + " " + dir + "/o.v 0 0 " + size;
        return std::vector<std::string>{vipsCrop, vipsCrop,
                                        "convert " + ppm + " -crop " + std::to_string(w) + "x" + std::to_string(h) +
                                            "+0+0 " + dir + "/o.ppm"};
    };
    const int fitWidth = 1000, fitHeight = 750;
    GQXRotatedImage rotated;
    if (rotated.Attach(&source, 125) != ImageOk)
        return 1;
    std::vector<Case> cases;
    cases.push_back({"fit 1000x750, nearest", Best([&] { return CopyInto(fitWidth, fitHeight, &source, 0); }),
                     {"vips resize " + v + " " + dir + "/o.v 0.25 --kernel nearest",
                      "vips resize " + v + " " + dir + "/o.v 0.25 --kernel nearest",
                      "convert " + ppm + " -sample 1000x750 " + dir + "/o.ppm"},
                     crops(fitWidth, fitHeight)});
    cases.push_back({"fit 1000x750, bilinear", Best([&] { return CopyInto(fitWidth, fitHeight, &source, 1); }),
                     {"vips resize " + v + " " + dir + "/o.v 0.25 --kernel linear",
                      "vips resize " + v + " " + dir + "/o.v 0.25 --kernel linear",
                      "convert " + ppm + " -filter Triangle -resize 1000x750 " + dir + "/o.ppm"},
                     crops(fitWidth, fitHeight)});
    GQBlur2Pass9x9 blur;
    const std::string nine = "1,1,1,1,1,1,1,1,1";
    cases.push_back({"9x9 blur", Best([&] {
                         GQXFilteredImage view;
                         return view.Attach(&source, &blur) == ImageOk &&
                                CopyInto(width, height, &view, 1);
                     }),
                     {"vips convsep " + v + " " + dir + "/o.v " + dir + "/mask9.mat --precision integer",
                      "vips convsep " + v + " " + dir + "/o.v " + dir + "/mask9.mat --precision integer",
                      "convert " + ppm + " -define convolve:scale=! -morphology Convolve 9x1:" + nine +
                          " -morphology Convolve 1x9:" + nine + " " + dir + "/o.ppm"},
                     crops(width, height)});
    cases.push_back({"rotate 12.5 degrees", Best([&] {
                         GQXRotatedImage view;
                         return view.Attach(&source, 125) == ImageOk &&
                                CopyInto(view.Width(), view.Height(), &view, 1);
                     }),
                     {"vips rotate " + v + " " + dir + "/o.v 12.5 --background '255 255 255'",
                      "vips rotate " + v + " " + dir + "/o.v 12.5 --background '255 255 255'",
                      "convert " + ppm + " -background white -rotate 12.5 " + dir + "/o.ppm"},
                     crops(rotated.Width(), rotated.Height())});
    cases.push_back({"thumbnail 96x72", Best([&] {
                         GQXThumbnailImage thumb;
                         if (thumb.Create(ModeRGB, int16_t(width), int16_t(height), 0, 96, 96) != ImageOk)
                             return false;
                         for (int top = 0; top < height; top += 16) {
                             GQRect band{0, int16_t(top), int16_t(width), int16_t(std::min(top + 16, height))};
                             if (thumb.WriteRect(picture.pixels.data() + std::size_t(top) * width * 3, width * 3, &band,
                                                 ChannelsRGB, 1, 0) != ImageOk)
                                 return false;
                         }
                         std::vector<uint8_t> out(96 * 72 * 3);
                         GQRect small{0, 0, thumb.ThumbnailWidth(), thumb.ThumbnailHeight()};
                         return thumb.GetPixels(out.data(), thumb.ThumbnailWidth() * 3, &small, ChannelsRGB, 1) ==
                                ImageOk;
                     }),
                     {"vipsthumbnail " + v + " -s 96x96 -o " + dir + "/t.v",
                      "vipsthumbnail " + v + " -s 96x96 -o " + dir + "/t.v",
                      "convert " + ppm + " -thumbnail 96x96 " + dir + "/o.ppm"},
                     crops(96, 72)});

    const std::vector<Peer> peers = {{"libvips", ""}, {"libvips, one thread", "VIPS_CONCURRENCY=1 "}, {"ImageMagick", ""}};
    std::printf("%d x %d RGB, best of %d\n", width, height, kRepeats);
    bool failed = false;
    for (const Case& c : cases) {
        std::vector<double> theirs, baselines;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            theirs.push_back(Best([&] { return Run(peers[i].prefix + c.commands[i]); }));
            baselines.push_back(Best([&] { return Run(peers[i].prefix + c.baselines[i]); }));
        }
        failed = failed || c.ours < 0;
        Report(c, peers, theirs, baselines);
    }
    Run("rm -rf " + dir);
    return failed ? 1 : 0;
}
