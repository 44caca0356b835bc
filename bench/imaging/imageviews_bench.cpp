// Times the image views on a 12-megapixel RGB picture against libvips and
// ImageMagick doing the same to the same pixels, in one run:
//   fitting into 1000 x 750 by nearest neighbour and bilinearly, a 9 x 9 blur,
//   a free rotation by 12.5 degrees, and a 96 x 72 thumbnail.
// Figures, each the best of several runs, with the spread (slowest - best):
//   ours in process, into a fresh result and into a reused one (one thread);
//   ours and the peers as whole processes: start, read in.ppm, compute, write
//     out.ppm (imageviews_tool for ours);
//   the peers' net: their whole process less their own crop of the picture to
//     the result's size (start, read, write); a net figure is noise when it is
//     not larger than the two spreads together, and then no ratio is printed.
// libvips runs with its default threads and with one (VIPS_CONCURRENCY=1);
// ImageMagick with its default threads.
//
//   imageviews_bench [width height]   (default 4000 x 3000; imageviews_tool beside it)
#include "benchpicture.h"
#include "viewcases.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
using namespace bench;

struct Timing {
    double best = 1e300, worst = 0;
    bool ok = true;
    double Spread() const { return worst - best; }
};

template <typename F>
Timing Time(F f)
{
    Timing t;
    for (int i = 0; i < kRepeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!f()) {
            t.ok = false;
            return t;
        }
        const double ms = Ms(start);
        t.best = std::min(t.best, ms);
        t.worst = std::max(t.worst, ms);
    }
    return t;
}

struct Peer {
    const char* name;
    std::string prefix;  // environment before the command
};

// The peers' commands for a case, reading and writing PPM like our tool.
std::vector<std::string> PeerCommands(const std::string& name, const std::string& in, const std::string& out,
                                      const std::string& mask)
{
    const std::string nine = "1,1,1,1,1,1,1,1,1";
    if (name == "nearest")
        return {"vips resize " + in + " " + out + " 0.25 --kernel nearest",
                "convert " + in + " -sample 1000x750 " + out};
    if (name == "bilinear")
        return {"vips resize " + in + " " + out + " 0.25 --kernel linear",
                "convert " + in + " -filter Triangle -resize 1000x750 " + out};
    if (name == "blur")
        return {"vips convsep " + in + " " + out + " " + mask + " --precision integer",
                "convert " + in + " -define convolve:scale=! -morphology Convolve 9x1:" + nine +
                    " -morphology Convolve 1x9:" + nine + " " + out};
    if (name == "rotate")
        return {"vips rotate " + in + " " + out + " 12.5 --background '255 255 255'",
                "convert " + in + " -background white -rotate 12.5 " + out};
    return {"vipsthumbnail " + in + " -s 96x96 -o " + out, "convert " + in + " -thumbnail 96x96 " + out};
}
} // namespace

int main(int argc, char** argv)
{
    BenchPicture picture;
    if (!picture.Make(argc, argv))
        return 1;
    const int width = picture.width, height = picture.height;
    const std::string self = argv[0], dir = picture.dir, ppm = dir + "/in.ppm", out = dir + "/out.ppm";
    const std::string tool = self.substr(0, self.rfind('/') + 1) + "imageviews_tool";
    const std::string mask = dir + "/mask9.mat";
    // A 9-tap mask of equal weights for libvips' separable convolution.
    FILE* maskFile = std::fopen(mask.c_str(), "w");
    if (!WritePpm(ppm, width, height, picture.pixels.data()) || !maskFile)
        return 1;
    std::fprintf(maskFile, "9 1 9 0\n1 1 1 1 1 1 1 1 1\n");
    std::fclose(maskFile);
    if (!Run("vips --version") || !Run("convert -version")) {
        std::fprintf(stderr, "peers missing (scripts/install-deps --bench installs libvips-tools and imagemagick)\n");
        return 1;
    }
    const std::vector<Peer> peers = {{"libvips", ""}, {"libvips, one thread", "VIPS_CONCURRENCY=1 "},
                                     {"ImageMagick", ""}};
    std::printf("%d x %d RGB, best of %d (spread: slowest - best); whole process: start, read in.ppm, compute,\n"
                "write out.ppm; net: a peer's whole process less its crop of the picture to the result's size\n",
                width, height, kRepeats);
    bool failed = false;
    for (const ViewCase& c : ViewCases()) {
        GQXMemoryImage kept, result;
        const Timing fresh = Time([&] {
            GQXMemoryImage result;
            return RunViewCase(c.name, picture.image, picture.pixels.data(), result, false);
        });
        RunViewCase(c.name, picture.image, picture.pixels.data(), kept, false);
        const Timing reused = Time([&] { return RunViewCase(c.name, picture.image, picture.pixels.data(), kept, true); });
        const Timing whole = Time([&] { return Run(tool + " " + c.name + " " + ppm + " " + out); });
        failed = failed || !fresh.ok || !reused.ok || !whole.ok;
        std::printf("%-24s ours: fresh result %7.1f ms, reused %7.1f ms, whole process %7.1f ms (spread %.1f)\n",
                    c.what, fresh.best, reused.best, whole.best, whole.Spread());
        const int w = std::min<int>(kept.Width(), width), h = std::min<int>(kept.Height(), height);
        const std::vector<std::string> commands = PeerCommands(c.name, ppm, out, mask);
        const std::string size = std::to_string(w) + " " + std::to_string(h);
        const std::string vipsCrop = "vips crop " + ppm + " " + out + " 0 0 " + size;
        const std::string magickCrop =
            "convert " + ppm + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+0+0 " + out;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            const bool vips = i < 2;
            const std::string& command = vips ? commands[0] : commands[1];
            const Timing theirs = Time([&] { return Run(peers[i].prefix + command); });
            const Timing crop = Time([&] { return Run(peers[i].prefix + (vips ? vipsCrop : magickCrop)); });
            if (!theirs.ok || !crop.ok) {
                std::printf("    %-22s failed\n", peers[i].name);
                continue;
            }
            const double net = theirs.best - crop.best, noise = theirs.Spread() + crop.Spread();
            std::printf("    %-22s whole %7.1f ms (spread %5.1f)  ratio %5.2f   net %7.1f ms", peers[i].name,
                        theirs.best, theirs.Spread(), whole.best / theirs.best, net);
            if (net > noise)
                std::printf("  ratio %5.2f (ours reused)\n", reused.best / net);
            else
                std::printf("  (within the spread %.1f: no ratio)\n", noise);
        }
    }
    Run("rm -rf " + dir);
    return failed ? 1 : 0;
}
