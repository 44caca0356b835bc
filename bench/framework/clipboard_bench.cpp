// Times what a paste in another program costs once a 12-megapixel RGB picture
// (4000 x 3000, held as a tile-memory image) was copied: the picture rendered
// into the "image/bmp" bytes that Qt hands over (the copy into a packed DIB,
// the 14-byte file header, the bytes), in process and on one thread; against
// ImageMagick's BMP encoder alone on the same pixels, also in process on one
// thread: an image already holding the pixels (made untimed) turned into BMP3
// bytes in memory (MagickGetImageBlob). Pairs: bench/pairs.h. Goal: ours at
// most 0.25 of ImageMagick's time.
//
//   clipboard_bench [width height]   (default 4000 x 3000)
#include "benchpicture.h"

#include "framework/app/gqxclipboard.h"
#include "framework/app/gqximageapplication.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "platform/resourcetables/toolbarresource.h"

#include <QClipboard>
#include <QMimeData>

#include <wand/MagickWand.h>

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
    auto* copy = new GQXImageClipboard;
    if (copy->SetImage(&picture.image) != ImageOk)
        return 1;
    MagickWandGenesis();
    MagickWand* wand = NewMagickWand();
    if (MagickConstituteImage(wand, picture.width, picture.height, "RGB", CharPixel, picture.pixels.data()) ==
            MagickFalse ||
        MagickSetImageFormat(wand, "BMP3") == MagickFalse) {
        std::fprintf(stderr, "ImageMagick cannot hold the picture (scripts/install-deps --bench)\n");
        return 1;
    }
    LoadReport load;
    qsizetype bytes = 0;
    std::size_t theirBytes = 0;
    const Paired p = Pair(
        [&] {
            copy->Announce(); // a fresh offer: nothing rendered yet
            bytes = QGuiApplication::clipboard()->mimeData()->data("image/bmp").size();
            return bytes > 0;
        },
        [&] {
            unsigned char* blob = MagickGetImageBlob(wand, &theirBytes);
            MagickRelinquishMemory(blob);
            return blob != nullptr;
        });
    DestroyMagickWand(wand);
    MagickWandTerminus();
    Run("rm -rf " + picture.dir);
    app.ExitInstance();
    std::printf("%d x %d RGB held in tile memory; BMP bytes: ours %lld, ImageMagick %zu; in process, one thread\n",
                picture.width, picture.height, static_cast<long long>(bytes), theirBytes);
    Report("render image/bmp", "ImageMagick BMP3 encode", p, 0.25);
    return 0;
}
