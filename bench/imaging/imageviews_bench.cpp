// Times the image views on a 12-megapixel RGB picture against libvips and
// ImageMagick doing the same to the same pixels, in one run:
//   fitting into 1000 x 750 by nearest neighbour and bilinearly, a 9 x 9 blur,
//   a free rotation by 12.5 degrees, and a 96 x 72 thumbnail.
// Figures, from pairs (bench/pairs.h):
//   ours and each peer as whole processes: start, read in.ppm, compute, write
//     out.ppm (imageviews_tool for ours), run alternately;
//   ours in process, into a fresh result and into a reused one (one thread),
//     medians shown beside them without a ratio.
// libvips runs with its default threads and with one (VIPS_CONCURRENCY=1, the
// like-for-like figure: ours runs on one thread); ImageMagick with its default.
//
//   imageviews_bench [width height]   (default 4000 x 3000; imageviews_tool beside it)
#include "benchpicture.h"
#include "viewcases.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
using namespace bench;

// The median of kPairs runs of f in ms; -1 when a run fails.
template <typename F>
double MedianMs(F f)
{
    std::vector<double> runs;
    for (int i = 0; i < kPairs; ++i) {
        const double ms = TimeMs(f);
        if (ms < 0)
            return -1;
        runs.push_back(ms);
    }
    return Median(runs);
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
    LoadReport load;
    std::printf("%d x %d RGB; whole process: start, read in.ppm, compute, write out.ppm\n", width, height);
    bool failed = false;
    for (const ViewCase& c : ViewCases()) {
        GQXMemoryImage kept;
        const double fresh = MedianMs([&] {
            GQXMemoryImage result;
            return RunViewCase(c.name, picture.image, result, false);
        });
        RunViewCase(c.name, picture.image, kept, false);
        const double reused =
            MedianMs([&] { return RunViewCase(c.name, picture.image, kept, true); });
        failed = failed || fresh < 0 || reused < 0;
        std::printf("%s: ours in process, fresh result %.1f ms, reused %.1f ms\n", c.what, fresh, reused);
        const std::vector<std::string> commands = PeerCommands(c.name, ppm, out, mask);
        for (std::size_t i = 0; i < peers.size(); ++i) {
            const std::string& command = i < 2 ? commands[0] : commands[1];
            const Paired p = Pair([&] { return Run(tool + " " + c.name + " " + ppm + " " + out); },
                                  [&] { return Run(peers[i].prefix + command); });
            Report("  whole process", peers[i].name, p, i == 1 && std::string(c.name) == "blur" ? 1.0 : 0);
            failed = failed || !p.ok;
        }
    }
    Run("rm -rf " + dir);
    return failed ? 1 : 0;
}
