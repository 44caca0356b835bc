// Peekview from start to the first paint of a picture, and its peer, for
// bench/peekview/peekviewbench.py.
//   peekview_firstpaint --make out.ppm out.nvq   writes one 4000 x 3000 picture both ways
//   peekview_firstpaint file.nvq [progress|noprogress]
//                                                starts the viewer offscreen with the start
//                                                options (or progress off), opens the file as
//                                                the File menu does, and ends once the view has
//                                                painted; prints the open-to-paint time in ms
//                                                and the moment of the paint (monotonic ns).
//   peekview_firstpaint --viewer file.jpg        the peer: a small Qt viewer (a main window
//                                                with a menu bar) that decodes the JPEG with
//                                                Qt's reader and paints it fitted into its
//                                                window, ended once it has painted; prints
//                                                the same two figures.
#include "peekview/nvqdoc.h"
#include "peekview/nvqview.h"
#include "peekview/peekviewapp.h"
#include "resources/peekview/peekviewresources.h"

#include "nvqlib/exports/bitmapinfo.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/system/memory.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photograph-like picture: smooth light, shapes with edges, and some grain.
std::uint8_t Sample(int x, int y, int channel, std::uint32_t& noise)
{
    noise = noise * 1664525u + 1013904223u;
    int grain = static_cast<int>(noise >> 28) - 8;
    int light = (x * (3 + channel) / 40 + y * (5 - channel) / 30) % 256;
    int shape = ((x / 250 + y / 200) % 3 == channel) ? 60 : 0;
    int v = light / 2 + shape + 40 + grain;
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

int Make(const char* ppmPath, const char* nvqPath)
{
    std::uint64_t stride = DibStride(24, kWidth);
    platform::BlockHandle dib = platform::BlockAlloc(40 + stride * kHeight, true);
    auto* block = static_cast<std::uint8_t*>(platform::BlockLock(dib));
    BitmapInfoHeader h{};
    h.biSize = 40, h.biWidth = kWidth, h.biHeight = kHeight, h.biPlanes = 1, h.biBitCount = 24;
    std::memcpy(block, &h, sizeof h);
    std::FILE* ppm = std::fopen(ppmPath, "wb");
    if (!ppm)
        return 1;
    std::fprintf(ppm, "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<std::uint8_t> row(3 * kWidth);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* dibRow = block + 40 + stride * (kHeight - 1 - y);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                std::uint8_t v = Sample(x, y, c, noise);
                row[3 * x + c] = v;
                dibRow[3 * x + 2 - c] = v;
            }
        std::fwrite(row.data(), 1, row.size(), ppm);
    }
    std::fclose(ppm);
    platform::BlockUnlock(dib);
    CNvqFormat nvq;
    bool ok = nvq.SaveDibHandle(dib, nvqPath, 0x1001, nullptr, nullptr, 3, 65, 0xFFFF, 0) && nvq.Close();
    platform::BlockFree(dib);
    return ok ? 0 : 1;
}

long long MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The peer: a main window with a menu bar whose central widget paints the
// picture fitted into it, as Peekview's view shows it, ended once painted.
int Viewer(int argc, char** argv)
{
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    struct Picture : QWidget {
        QImage image;
        QElapsedTimer* clock = nullptr;
        bool painted = false;
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
            painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                              image);
            if (!painted)
                QTimer::singleShot(0, qApp, [this] {
                    std::printf("%lld %lld\n", static_cast<long long>(clock->elapsed()), MonotonicNs());
                    QApplication::quit();
                });
            painted = true;
        }
    };
    QMainWindow window;
    window.menuBar()->addMenu("&File");
    auto* picture = new Picture;
    picture->clock = &clock;
    picture->image = QImage(QString::fromLocal8Bit(argv[2]));
    if (picture->image.isNull())
        return 1;
    window.setCentralWidget(picture);
    window.resize(800, 600); // as Peekview's main window starts
    window.show();
    return app.exec();
}

// Ends the program once a picture view has painted the opened picture. Paints
// while the file is still being read (the progress window lets events
// through) show no picture yet and are not counted. The paint may come while
// the file is still being opened, before the event loop runs.
struct FirstPaint : QObject {
    QElapsedTimer clock;
    qint64 elapsed = -1;
    long long paintedAt = 0;
    bool posted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = event->type() == QEvent::Paint && !posted ? dynamic_cast<CNvqView*>(watched->parent()) : nullptr;
        if (view && view->GetDocument() && view->GetDocument()->GetDib()) {
            posted = true;
            QTimer::singleShot(0, qApp, [this] {
                elapsed = clock.elapsed();
                paintedAt = MonotonicNs();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make")
        return Make(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--viewer")
        return Viewer(argc, argv);
    if (argc < 2)
        return 2;
    std::string file = argv[1];
    bool progress = argc < 3 || std::string(argv[2]) != "noprogress";
    int appArgc = 1;
    peekview::RegisterResources();
    CPeekviewApp app(appArgc, argv);
    if (!app.InitInstance())
        return 1;
    app.options.showProgress = progress;
    app.options.playSound = false;
    FirstPaint watch;
    app.installEventFilter(&watch);
    watch.clock.start();
    if (!app.OpenDocumentFile(file))
        return 1;
    while (watch.elapsed < 0)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%lld %lld\n", static_cast<long long>(watch.elapsed), watch.paintedAt);
    return watch.elapsed < 0;
}
