// The editor's free-rotate and text tools on a 4000 x 3000 RGB picture
// (made here, as in.ppm).
//   The 12.5 degree preview of the whole picture, whole processes on the same
//   file, in pairs (bench/pairs.h): editor_tools_tool rotate (start the image
//   application, read the PPM into tile memory, make it a document in the
//   editor's window, drag the rotate tool's axis marker and release, which
//   renders the turned picture into the preview state and composes the
//   window, write the turned picture as PPM) against
//   `vips rotate in.ppm out.ppm 12.5` with a white background and
//   VIPS_CONCURRENCY=1 (ours uses one thread). The time from the release to
//   the finished preview inside the tool is shown beside it (median).
//   Goals: at most 1.0, and under 1.5 s in process.
// Then a text box of at least 2000 x 500 committed into the picture by a click
// outside it, in process (the commit's own time, median of kPairs runs; no
// peer). Goal: under 0.5 s.
//
//   editor_tools_bench   (editor_tools_tool beside it)
#include "editorbench.h"
#include "pairs.h"
#include "ppmfile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bench;

int main(int, char** argv)
{
    const int width = 4000, height = 3000;
    char folder[] = "/tmp/editor-tools-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder, in = dir + "/in.ppm", out = dir + "/out.ppm", self = argv[0];
    const std::string tool = self.substr(0, self.rfind('/') + 1) + "editor_tools_tool";
    const std::vector<uint8_t> pixels = MakeEditorPicture(width, height);
    if (!WritePpm(in, width, height, pixels.data()))
        return 1;
    if (!Run("vips --version")) {
        std::fprintf(stderr, "vips missing (scripts/install-deps --bench installs libvips-tools)\n");
        return 1;
    }
    LoadReport load;
    bool failed = false;

    std::printf("%d x %d RGB PPM turned by 12.5 degrees; whole processes: start, read in.ppm, turn, write the "
                "turned picture as out.ppm\n",
                width, height);
    const std::string ours = tool + " rotate " + in + " " + out;
    const std::vector<double> inside = FirstFigures(ours, kPairs);
    failed = failed || inside.size() != std::size_t(kPairs);
    std::printf("rotate: from the release to the finished preview inside editor_tools_tool %.1f ms (goal under "
                "1500 ms)\n",
                Median(inside));
    const std::string vips =
        "VIPS_CONCURRENCY=1 vips rotate " + in + " " + out + " 12.5 --background '255 255 255'";
    const Paired p = Pair([&] { return Run(ours); }, [&] { return Run(vips); });
    Report("  whole process", "vips rotate, one thread", p, 1.0, 0);
    failed = failed || !p.ok;

    std::vector<double> commits;
    std::string box;
    for (int i = 0; i < kPairs; ++i) {
        double ms = 0;
        int w = 0, h = 0;
        if (std::sscanf(FirstLine(tool + " text " + in).c_str(), "%lf ms %d x %d", &ms, &w, &h) != 3) {
            failed = true;
            break;
        }
        commits.push_back(ms);
        box = std::to_string(w) + " x " + std::to_string(h);
    }
    std::printf("text: a %s box committed into the picture in process %.1f ms (median of %d runs; goal under "
                "500 ms)\n",
                box.c_str(), Median(commits), int(commits.size()));
    Run("rm -rf " + dir);
    return failed ? 1 : 0;
}
