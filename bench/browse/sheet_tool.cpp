// The disk browser's contact sheet over a folder, as the program shows it: a
// 1280 x 1024 window holding the sheet's grid, the folder opened, then the
// program's own idle loop making and drawing thumbnails until every cell
// has its thumbnail (shown cells drawn, the rest made ahead). The benchmark
// scripts run it as one whole process and read what it prints:
//
//     sheet_tool show <folder> [idle seconds]
//         items, Open (ms), first paint (ms: from the start of Open to the
//         end of the first paint of the grid that draws the folder's cells),
//         thumbnails made, seconds to the last one; with idle seconds, the
//         CPU used meanwhile (% of a core)
//     sheet_tool sort <folder>
//         the same sheet opened (not shown), items, then for each sort kind
//         (forward, then reversed) the median time of the sheet's Sort (ms),
//         each item's attribute read included
#include "browse/disk/gqxquelvardiskcontactsheet.h"
#include "browse/disk/gqxquelvardiskcontactsheetdocument.h"
#include "browse/model/browseshell.h"
#include "framework/app/gqmidleeventhandler.h"
#include "framework/app/tilememorystartup.h"
#include "framework/settings/gqxbasicconfig.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "platform/docview/application.h"

#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double CpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The program's settings as a new user has them.
struct Shell : BrowseShell {
    GQXBasicConfig settings {"Software", "Zentova", "Quelvar", "", "Settings"};
    Shell() { settings.Load(); }
    GQXBasicConfig* Settings() override { return &settings; }
};

// The disk sheet's grid, noting when its first paint that draws cells ends.
class Grid : public GQXQuelvarDiskContactSheet {
public:
    bool Painted() const { return painted_; }
    Clock::time_point PaintedAt() const { return paintedAt_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        GQXQuelvarDiskContactSheet::paintEvent(event);
        if (!painted_ && Document() && Document()->ItemCount() > 0) {
            painted_ = true;
            paintedAt_ = Clock::now();
        }
    }

private:
    bool painted_ = false;
    Clock::time_point paintedAt_;
};

enum class Mode { kShow, kSort };

class SheetApp : public platform::Application {
public:
    SheetApp(int& argc, char** argv, Mode mode, std::string folder, int idleSeconds)
        : platform::Application(argc, argv), mode_(mode), folder_(std::move(folder)), idleSeconds_(idleSeconds)
    {
    }
    ~SheetApp() override
    {
        host_.reset();
        SetBrowseShell(nullptr);
    }

    bool InitInstance() override
    {
        start_ = Clock::now();
        SetBrowseShell(&shell_);
        host_ = std::make_unique<QWidget>();
        host_->resize(1280, 1024);
        document_ = new GQXQuelvarDiskContactSheetDocument;
        grid_ = new Grid;
        grid_->setParent(host_.get());
        document_->AddView(grid_);
        document_->OnNewDocument();
        grid_->OnInitialUpdate();
        grid_->setGeometry(0, 0, 1280, 1024);
        open_ = Clock::now();
        document_->Open(folder_.c_str(), false);
        openMs_ = Ms(open_);
        if (mode_ == Mode::kSort) {
            Sort();
            return false; // no event loop: ExitInstance ends the line
        }
        // The window shown; the event loop paints it (captions, placeholders, thumbnails made before).
        host_->show();
        return true;
    }

    bool OnIdle(long count) override
    {
        GQMIdleEventHandler::DispatchIdle();
        document_->OnIdle();
        if (!done_ && grid_->Painted() && grid_->PendingItems().empty() && document_->ThumbnailRequests().empty()) {
            done_ = true;
            int made = 0;
            for (GQXDocumentFile* item : document_->DisplayItems())
                made += item->GetLoadedImage() ? 1 : 0;
            const double paintMs = std::chrono::duration<double, std::milli>(grid_->PaintedAt() - open_).count();
            std::printf("%d %.3f %.3f %d %.3f", document_->ItemCount(), openMs_, paintMs, made, Ms(start_) / 1000);
            if (idleSeconds_ > 0) {
                cpu_ = CpuSeconds();
                idleStart_ = Clock::now();
                QTimer::singleShot(idleSeconds_ * 1000, this, [this] {
                    std::printf(" %.4f", 100.0 * (CpuSeconds() - cpu_) / (Ms(idleStart_) / 1000));
                    quit();
                });
            } else {
                quit();
            }
        }
        return platform::Application::OnIdle(count);
    }

    int ExitInstance() override
    {
        std::printf("\n");
        return platform::Application::ExitInstance();
    }

private:
    // Sorts of the open sheet, timed; its items' attributes are read by each sort.
    void Sort()
    {
        std::printf("%d", document_->ItemCount());
        for (unsigned reverse : {0u, ContactSheetModel::kSortReverse})
            for (unsigned kind = 2; kind <= 6; ++kind) {
                document_->SetSortKind(kind | reverse);
                std::vector<double> ms;
                for (int run = 0; run < 5; ++run) {
                    Clock::time_point start = Clock::now();
                    document_->Sort();
                    ms.push_back(Ms(start));
                }
                std::sort(ms.begin(), ms.end());
                std::printf(" %.3f", ms[ms.size() / 2]);
            }
    }

    Mode mode_;
    std::string folder_;
    int idleSeconds_;
    Shell shell_;
    std::unique_ptr<QWidget> host_;
    GQXQuelvarDiskContactSheetDocument* document_ = nullptr;
    Grid* grid_ = nullptr;
    Clock::time_point start_, open_, idleStart_;
    double openMs_ = 0, cpu_ = 0;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s show <folder> [idle seconds] | sort <folder>\n", argv[0]);
        return 2;
    }
    std::string command = argv[1], folder = argv[2];
    if (StartTileMemory(nullptr) != 0)
        return 1;
    RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                     "JPEG File Format");
    if (command != "show" && command != "sort") {
        std::fprintf(stderr, "%s: unknown command %s\n", argv[0], command.c_str());
        return 2;
    }
    SheetApp app(argc, argv, command == "sort" ? Mode::kSort : Mode::kShow, folder, argc > 3 ? std::atoi(argv[3]) : 0);
    return app.Run();
}
