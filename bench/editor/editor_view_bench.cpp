// The editor's view on a 4000 x 3000 RGB picture (made here: the editor
// benches' picture, its even left half speckled with dark spots), opened as
// a document in the editor's window, whose view offers 1600 x 1000 pixels.
// In process, one thread.
//   1. A full redraw at 1/4 (the picture 1000 x 750, centred): the whole view
//      marked stale and painted (composed from the picture's tile memory
//      into the window surface through the view's kept context, then copied
//      to the window), in pairs (bench/pairs.h) with QPainter::drawImage
//      scaling the same pixels (held in memory) into the same rectangle of
//      a 1600 x 1000 surface without smoothing. The compose alone beside it (median).
//      Goal: at most 3 x Qt and under 16 ms.
//   2. The outline of a magic-wand selection of the speckled half (tolerance
//      32): built from the mask and drawn onto the window, at 1/4 and at 1/1
//      (median of kPairs runs each, a new outline every run; the wand's own
//      time not included; no peer). Goal: under 200 ms.
//
//   editor_view_bench
#include "editorbench.h"
#include "editortoolapp.h"
#include "pairs.h"
#include "ppmfile.h"

#include "editor/selection/gqxwandselect.h"
#include "editor/view/gqximageview.h"
#include "editor/view/gqxselectionoutline.h"
#include "framework/text/gqlist.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kWindowWidth = 1600, kWindowHeight = 1000;

// Dark spots of 1 to 11 pixels across in the even half, none on the wand's seed.
void Speckle(std::vector<uint8_t>& px, int width, int height)
{
    uint32_t noise = 777;
    auto next = [&] { return noise = noise * 1664525u + 1013904223u; };
    for (int i = 0; i < 40000; ++i) {
        const int cx = int(next() >> 8) % (width / 2), cy = int(next() >> 8) % height, r = int(next() >> 29) % 6;
        if (std::abs(cx - bench::kWandX) < 20 && std::abs(cy - bench::kWandY) < 20)
            continue;
        for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(width / 2 - 1, cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    uint8_t* p = &px[(std::size_t(y) * width + x) * 3];
                    p[0] = 20, p[1] = 25, p[2] = 30;
                }
    }
}

// Resizes the view's window until the view offers w x h pixels.
bool SizeView(GQXImageView* view, int w, int h)
{
    QWidget* window = view->window();
    for (int i = 0; i < 3; ++i) {
        const QSize now = view->contentsRect().size();
        if (now == QSize(w, h))
            return true;
        window->resize(window->size() + QSize(w, h) - now);
        QApplication::processEvents();
    }
    return view->contentsRect().size() == QSize(w, h);
}

// The outline of the image's selection built and drawn once, as a new selection's first draw; -1 on failure.
double OutlineMs(GQXImageView* view, GQXImage* image)
{
    const auto start = std::chrono::steady_clock::now();
    GQXSelectionOutline outline;
    if (outline.Draw(*view, image, GQPoint{0, 0}, false) != 0)
        return -1;
    return bench::Ms(start);
}

} // namespace

int main(int, char** argv)
{
    char folder[] = "/tmp/editor-view-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string dir = folder, in = dir + "/in.ppm";
    std::vector<uint8_t> pixels = bench::MakeEditorPicture(kWidth, kHeight);
    Speckle(pixels, kWidth, kHeight);
    if (!bench::WritePpm(in, kWidth, kHeight, pixels.data()))
        return 1;

    bench::ToolApplication app(argv);
    if (!app.InitInstance())
        return 1;
    GQXImageDocument* doc = bench::OpenAsDocument(app, in.c_str());
    auto* view = doc ? dynamic_cast<GQXImageView*>(doc->GetView()) : nullptr;
    if (!view)
        return 1;
    doc->SetActive();
    view->window()->show();
    QApplication::processEvents();
    view->SetZoom(1, 4);
    if (!SizeView(view, kWindowWidth, kWindowHeight)) {
        std::fprintf(stderr, "the view offers %d x %d, not %d x %d\n", view->contentsRect().width(),
                     view->contentsRect().height(), kWindowWidth, kWindowHeight);
        return 1;
    }
    view->RecalcLayout();
    QApplication::processEvents();
    const QRect place = view->viewport()->geometry();
    if (place.size() != QSize(kWidth / 4, kHeight / 4)) {
        std::fprintf(stderr, "the picture shows at %d x %d, not %d x %d\n", place.width(), place.height(), kWidth / 4,
                     kHeight / 4);
        return 1;
    }
    bench::LoadReport load;
    bool failed = false;

    // 1. The redraw.
    QImage surface(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
    const QImage source(pixels.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
    auto qt = [&] {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(place, source);
        return true;
    };
    auto redraw = [&] {
        view->Invalidate();
        view->viewport()->repaint();
        return true;
    };
    auto compose = [&] {
        view->Invalidate();
        return view->WindowSurface() != nullptr;
    };
    const bench::Paired full = bench::Pair(redraw, qt);
    std::vector<double> composes;
    for (int i = 0; i < bench::kPairs; ++i)
        composes.push_back(bench::TimeMs(compose));
    std::printf("%d x %d RGB picture in tile memory at 1/4 (%d x %d, centred) in a %d x %d view; one thread, in "
                "process\n",
                kWidth, kHeight, place.width(), place.height(), kWindowWidth, kWindowHeight);
    bench::Report("full redraw", "QPainter::drawImage", full, 3.0, 16);
    std::printf("  of which the compose into the window surface: %.2f ms (median of %d)\n", bench::Median(composes),
                int(composes.size()));
    failed = failed || !full.ok;

    // 2. The wand's outline.
    GQXImage* image = doc->GetCurrentImage();
    GQPoint seed{bench::kWandX, bench::kWandY};
    GQList points;
    points.Append(&seed);
    GQXWandSelect wand;
    if (wand.SelectAt(image, &points, 1, true, 0) != 0 || !image->IsSelectionActive()) {
        std::fprintf(stderr, "the wand selected nothing\n");
        return 1;
    }
    for (const int16_t den : {int16_t(4), int16_t(1)}) {
        view->SetZoom(1, den);
        QApplication::processEvents();
        GQXSelectionOutline probe;
        std::vector<double> times;
        for (int i = 0; i < bench::kPairs + 1 && !failed; ++i) {
            const double ms = OutlineMs(view, image);
            failed = ms < 0;
            if (i > 0) // the first is the warm-up
                times.push_back(ms);
        }
        probe.Draw(*view, image, GQPoint{0, 0}, false);
        std::printf("wand outline at 1/%d, built and drawn: %.2f ms (median of %d; %u runs of edge pixels%s; goal "
                    "under 200 ms: %s)\n",
                    den, bench::Median(times), int(times.size()), probe.RunCount(),
                    probe.IsAllSelected() ? ", the selection fills its bounds" : "",
                    !failed && bench::Median(times) < 200 ? "met" : "NOT met");
    }
    doc->SetModified(false);
    app.ExitInstance();
    bench::Run("rm -rf " + dir);
    return failed ? 1 : 0;
}
