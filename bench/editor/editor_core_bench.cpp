// The editor's filters and its magic wand on a 4000 x 3000 RGB picture
// (made here, as in.ppm) against libvips and ImageMagick doing the same, all
// whole processes on the same file, in pairs (bench/pairs.h):
//   ours: editor_core_tool (start the program's image application with a
//     tile budget of 65535 KB, read the PPM into tile memory, make it a
//     document, run the command through the document with its undo state,
//     write PPM, or PGM for gray);
//   vips (VIPS_CONCURRENCY=1) and convert -limit thread 1, reading the same
//     PPM and writing PPM (PGM for gray).
// The command's own time inside editor_core_tool is shown beside it (median,
// no ratio). Then 10 filters in a row in process: time and peak resident memory.
// Goals: at most 1.0 of each peer and under 1 s; the wand at most 1.0 of convert.
//
//   editor_core_bench   (editor_core_tool beside it)
#include "editorbench.h"
#include "pairs.h"
#include "ppmfile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bench;

int main(int argc, char** argv)
{
    const int width = 4000, height = 3000;
    char folder[] = "/tmp/editor-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder, in = dir + "/in.ppm", self = argv[0];
    const std::string tool = self.substr(0, self.rfind('/') + 1) + "editor_core_tool";
    const std::vector<uint8_t> pixels = MakeEditorPicture(width, height);
    if (!WritePpm(in, width, height, pixels.data()))
        return 1;
    // The sepia matrix libvips' recomb applies (the usual one).
    if (FILE* m = std::fopen((dir + "/sepia.mat").c_str(), "w")) {
        std::fprintf(m, "3 3\n0.393 0.769 0.189\n0.349 0.686 0.168\n0.272 0.534 0.131\n");
        std::fclose(m);
    }
    if (!Run("vips --version") || !Run("convert -version")) {
        std::fprintf(stderr, "peers missing (scripts/install-deps --bench installs libvips-tools and imagemagick)\n");
        return 1;
    }
    LoadReport load;
    std::printf("%d x %d RGB PPM; whole processes: start, read in.ppm, compute, write out.ppm (PGM for gray)\n",
                width, height);
    bool failed = false;
    for (const EditorCase& c : EditorCases()) {
        const std::string out = dir + (c.gray ? "/out.pgm" : "/out.ppm");
        const std::string ours = tool + " " + c.name + " " + in + " " + out;
        const std::vector<double> inside = FirstFigures(ours, kPairs);
        failed = failed || inside.size() != std::size_t(kPairs);
        std::printf("%s: the command inside editor_core_tool %.1f ms\n", c.name, Median(inside));
        if (c.vips) {
            std::string vips = "VIPS_CONCURRENCY=1 vips " + Replace(Replace(Replace(c.vips, "{in}", in), "{out}", out),
                                                                    "{dir}", dir);
            const Paired p = Pair([&] { return Run(ours); }, [&] { return Run(vips); });
            Report("  whole process", "vips, one thread", p, 1.0, 1000);
            failed = failed || !p.ok;
        }
        const std::string convert = "convert -limit thread 1 " + in + " " + c.convert + " " + out;
        const Paired p = Pair([&] { return Run(ours); }, [&] { return Run(convert); });
        Report("  whole process", "convert, one thread", p, 1.0, c.command ? 1000 : 0);
        failed = failed || !p.ok;
    }
    std::vector<double> tenMs, tenKB;
    for (int i = 0; i < kPairs; ++i) {
        double ms = 0, kb = 0;
        if (std::sscanf(FirstLine(tool + " --ten " + in).c_str(), "%lf ms %lf KB", &ms, &kb) != 2) {
            failed = true;
            break;
        }
        tenMs.push_back(ms), tenKB.push_back(kb);
    }
    std::printf("10 filters in a row in process (rotate, flip, sepia, invert, rotate, flip, sepia, invert, rotate, "
                "gray): %.1f ms, peak resident %.0f MB (medians)\n",
                Median(tenMs), Median(tenKB) / 1024);
    Run("rm -rf " + dir);
    return failed ? 1 : 0;
}
