// Times what a paste in another program costs once a 12-megapixel RGB picture
// (4000 x 3000, held as a tile-memory image) was copied: the picture rendered
// into the "image/bmp" bytes that Qt hands over (the copy into a packed DIB,
// the 14-byte file header, the bytes), in process and on one thread.
// ImageMagick makes the same BMP from the same pixels:
//   convert in.ppm bmp3:out.bmp      (MAGICK_THREAD_LIMIT=1, a whole process)
// Its time includes starting, reading the PPM and writing the file, so
// "convert in.ppm out.ppm" is timed too and shown as the file-I/O baseline.
// Our large blocks ask for huge pages (platform::PreferHugePages); the peer is
// timed once more with glibc told to do the same for it
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=1), the stricter comparison.
// The goal: ours at most 0.25 of ImageMagick's time.
//
//   clipboard_bench [width height]   (default 4000 x 3000)
#include "benchpicture.h"
#include "gqxclipboard.h"
#include "gqximageapplication.h"
#include "gqxtmmimage.h"
#include "toolbarresource.h"

#include <QClipboard>
#include <QMimeData>

#include <cstdio>
#include <cstdlib>

namespace {

struct BenchApplication : GQXImageApplication {
    using GQXImageApplication::GQXImageApplication;
    bool NeedsOle() override { return false; }
    bool ShowMainWindowOnStart() override { return false; }
    bool CreateDocTemplates() override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace bench;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("MAGICK_THREAD_LIMIT", "1", 1);
    int qtArgc = 1;
    BenchApplication app(qtArgc, argv);
    platform::RegisterToolBarResource(GQXImageApplication::kMainFrameResource, {{kCmdFileNew, "new"}});
    BenchPicture picture;
    if (!picture.Make(argc, argv) || !app.InitInstance())
        return 1;
    const std::string& dir = picture.dir;
    if (!WritePpm(dir + "/in.ppm", picture.width, picture.height, picture.pixels.data()))
        return 1;

    auto* copy = new GQXImageClipboard;
    if (copy->SetImage(&picture.image) != ImageOk)
        return 1;
    qsizetype bytes = 0;
    const double ours = Best([&] {
        copy->Announce(); // a fresh offer: nothing rendered yet
        bytes = QGuiApplication::clipboard()->mimeData()->data("image/bmp").size();
        return bytes > 0;
    });
    const std::string in = dir + "/in.ppm";
    const double baseline = Best([&] { return Run("convert " + in + " " + dir + "/copy.ppm"); });
    const double theirs = Best([&] { return Run("convert " + in + " bmp3:" + dir + "/out.bmp"); });
    const double theirsHuge = Best([&] {
        return Run("GLIBC_TUNABLES=glibc.malloc.hugetlb=1 convert " + in + " bmp3:" + dir + "/out.bmp");
    });
    Run("rm -rf " + dir);
    app.ExitInstance();
    if (ours < 0 || theirs < 0 || theirsHuge < 0 || baseline < 0) {
        std::fprintf(stderr, "a run failed (is ImageMagick installed? scripts/install-deps --bench)\n");
        return 1;
    }
    std::printf("%d x %d RGB held in tile memory, %lld BMP bytes, best of %d\n", picture.width, picture.height,
                static_cast<long long>(bytes), kRepeats);
    std::printf("render image/bmp   ours %8.1f ms   ImageMagick %8.1f ms (file I/O alone %.1f ms)   ratio %.2f "
                "(goal 0.25)\n",
                ours, theirs, baseline, ours / theirs);
    std::printf("                   ImageMagick with huge pages %8.1f ms   ratio %.2f\n", theirsHuge, ours / theirsHuge);
    return 0;
}
