// Two figures of the framework's display contexts, each against a peer on the
// same pixels in the same run:
//
// 1. Repaint: a 1920 x 1080 surface redrawn with the picture fitted into
//    1440 x 1080 through GQXScreenXDC (compose, then copy to the surface),
//    from a memory image and from a tile-memory image, with the context (and
//    its composing image) kept between repaints as a view keeps it; and a
//    view's first repaint, on a new context; against
//    QPainter::drawImage scaling the same pixels into the same rectangle
//    without smoothing. In process, one thread; each of ours paired with Qt.
// 2. Print: the picture on a 600 dpi PDF page (8 x 6 inches) through
//    GQXPrintDC::DrawImageAt, against `tiff2pdf -j -q 94` on an uncompressed
//    TIFF of the same pixels. Both are whole processes reading their input
//    file (ours a PPM) and writing the PDF.
// Pairs: bench/pairs.h.
#include "benchpicture.h"

#include "framework/display/gqxprintdc.h"
#include "framework/display/gqxscreenxdc.h"
#include "imaging/image/imagecopy.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "imaging/tiles/tmmglue.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <sys/stat.h>

namespace {

constexpr int kSurfaceWidth = 1920, kSurfaceHeight = 1080;
constexpr int kRepaints = 10;

// The picture fitted into the surface's height, centred.
GQRect Fitted(int width, int height)
{
    const int w = int(int64_t(width) * kSurfaceHeight / height);
    const int left = (kSurfaceWidth - w) / 2;
    return GQRect{int16_t(left), 0, int16_t(left + w), int16_t(kSurfaceHeight)};
}

// One repaint through dc, which a view keeps from one repaint to the next (and
// with it the composing image).
bool Repaint(GQXScreenXDC& dc, QImage& surface, GQXImage* picture, const GQRect& place)
{
    QPainter painter(&surface);
    dc.Attach(&painter);
    GQRect all{0, 0, kSurfaceWidth, kSurfaceHeight};
    if (dc.SetViewRect(all) != 0)
        return false;
    int result = dc.DrawImage(place, picture, picture->Bounds(), nullptr);
    return dc.Flush() == 0 && result == 0;
}

bool WriteTiff(const std::string& path, int width, int height, const uint8_t* rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    const uint32_t bytes = uint32_t(width) * height * 3;
    const uint32_t bitsAt = 8, dataAt = 8 + 6; // bits-per-sample triple right after the header
    std::fwrite("II", 1, 2, f);
    u16(42);
    u32(dataAt + bytes);
    u16(8), u16(8), u16(8);
    std::fwrite(rgb, 1, bytes, f);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {
        {256, 4, 1, uint32_t(width)}, {257, 4, 1, uint32_t(height)}, {258, 3, 3, bitsAt}, {259, 3, 1, 1},
        {262, 3, 1, 2},  {273, 4, 1, dataAt}, {277, 3, 1, 3}, {278, 4, 1, uint32_t(height)}, {279, 4, 1, bytes},
    };
    u16(uint16_t(std::size(entries)));
    for (const Entry& e : entries) {
        u16(e.tag), u16(e.type), u32(e.count);
        if (e.type == 3 && e.count == 1)
            u16(uint16_t(e.value)), u16(0);
        else
            u32(e.value);
    }
    u32(0);
    return std::fclose(f) == 0;
}

// Band by band straight into the image, as a program opening the file would.
bool ReadPicture(const std::string& path, GQXMemoryImage& image)
{
    return bench::ReadPpmBands(
        path, 64,
        [&](int width, int height) { return image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr) == 0; },
        [&](uint8_t* rows, int top, int count) {
            GQRect band{0, int16_t(top), image.Width(), int16_t(top + count)};
            return image.WriteRect(rows, image.Width() * 3, &band, ChannelsRGB, 1, 0) == 0;
        });
}

// The child process of the print figure: PPM in, PDF out.
int PrintPage(const char* ppm, const char* pdf)
{
    GQXMemoryImage picture;
    if (!ReadPicture(ppm, picture))
        return 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromUtf8(pdf));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    GQXPrintDC dc;
    dc.Attach(&printer);
    if (dc.StartDoc(nullptr) != 1 || dc.StartPage() != 1)
        return 1;
    GQRect place{150, 150, 150 + 4800, 150 + 3600};
    int result = dc.DrawImageAt(place, &picture, nullptr);
    dc.EndPage();
    return result == 0 && dc.EndDoc(false) == 1 ? 0 : 1;
}

long FileSize(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--print")
        return PrintPage(argv[2], argv[3]);

    bench::BenchPicture picture;
    if (!picture.Make(argc, argv)) {
        std::fprintf(stderr, "cannot make the picture\n");
        return 1;
    }
    std::printf("picture %d x %d RGB\n", picture.width, picture.height);

    // 1. Repaint.
    TmmSpillSetup spill{picture.dir + "/TMMSPILL.TMP", 4096, 0};
    if (TmmStart(0, 65535, 1, &spill, nullptr) != 0) {
        std::fprintf(stderr, "cannot start the tile memory manager\n");
        return 1;
    }
    GQXTmmImage tiles;
    if (tiles.CopyFrom(&picture.image, nullptr) != 0) {
        std::fprintf(stderr, "cannot copy the picture into tile memory\n");
        return 1;
    }
    const GQRect place = Fitted(picture.width, picture.height);
    QImage surface(kSurfaceWidth, kSurfaceHeight, QImage::Format_RGB32);
    const QImage source(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                        QImage::Format_RGB888);
    const QRect target(place.left, place.top, place.Width(), place.Height());
    auto qt = [&] {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, source);
        return true;
    };
    bench::LoadReport load;
    const bench::Paired first = bench::Pair(
        [&] {
            GQXScreenXDC fresh;
            return Repaint(fresh, surface, &picture.image, place);
        },
        qt);
    GQXScreenXDC dc;
    const bench::Paired memory = bench::Pair([&] { return Repaint(dc, surface, &picture.image, place); }, qt);
    const bench::Paired tmm = bench::Pair([&] { return Repaint(dc, surface, &tiles, place); }, qt);
    std::printf("repaint %dx%d, picture fitted into %dx%d (one thread, in process)\n", kSurfaceWidth, kSurfaceHeight,
                place.Width(), place.Height());
    const char* peerName = "QPainter::drawImage";
    bench::Report("first, new context", peerName, first);
    bench::Report("kept context, memory", peerName, memory, 3.0, 16);
    bench::Report("kept context, tiles", peerName, tmm, 3.0, 16);
    TmmStop();

    // 2. Print.
    const std::string ppm = picture.dir + "/picture.ppm", tiff = picture.dir + "/picture.tif";
    const std::string ours = picture.dir + "/ours.pdf", peer = picture.dir + "/tiff2pdf.pdf";
    if (!bench::WritePpm(ppm, picture.width, picture.height, picture.pixels.data()) ||
        !WriteTiff(tiff, picture.width, picture.height, picture.pixels.data())) {
        std::fprintf(stderr, "cannot write the input files\n");
        return 1;
    }
    const std::string self = argv[0];
    const bench::Paired print = bench::Pair([&] { return bench::Run("'" + self + "' --print " + ppm + " " + ours); },
                                            [&] { return bench::Run("tiff2pdf -j -q 94 -o " + peer + " " + tiff); });
    std::printf("print to a 600 dpi PDF page, 8 x 6 inches (whole processes: read input, write PDF); PDF bytes: ours "
                "%ld, tiff2pdf %ld\n",
                FileSize(ours), FileSize(peer));
    bench::Report("DrawImageAt (PPM in)", "tiff2pdf -j -q 94 (TIFF)", print, 1.0);
    bench::Run("rm -rf '" + picture.dir + "'");
    return 0;
}
