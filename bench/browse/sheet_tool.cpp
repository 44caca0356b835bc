// The disk browser's contact sheet over a folder, as the program shows it: a
// 1280 x 1024 window holding the sheet's grid, the folder opened, then the
// program's own idle loop making and drawing thumbnails until every cell
// has its thumbnail (shown cells drawn, the rest made ahead). The benchmark
// scripts run it as one whole process and read what it prints:
//
//     sheet_tool show <folder> [idle seconds]
//         items, Open (ms), first paint (ms), thumbnails made, seconds to the
//         last one; with idle seconds, the CPU used meanwhile (% of a core)
//     sheet_tool sort <folder>
//         items, then for each sort kind (forward, then reversed) the median
//         time of a sort of the open sheet (ms)
#include "application.h"
#include "browseshell.h"
#include "contactsheetmodel.h"
#include "filetyperegistry.h"
#include "gqmidleeventhandler.h"
#include "gqxbasicconfig.h"
#include "gqxjpegimagedocfile.h"
#include "gqxquelvardiskcontactsheet.h"
#include "gqxquelvardiskcontactsheetdocument.h"
#include "tilememorystartup.h"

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

class SheetApp : public platform::Application {
public:
    SheetApp(int& argc, char** argv, std::string folder, int idleSeconds)
        : platform::Application(argc, argv), folder_(std::move(folder)), idleSeconds_(idleSeconds)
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
        grid_ = new GQXQuelvarDiskContactSheet;
        grid_->setParent(host_.get());
        document_->AddView(grid_);
        document_->OnNewDocument();
        grid_->OnInitialUpdate();
        grid_->setGeometry(0, 0, 1280, 1024);
        Clock::time_point open = Clock::now();
        document_->Open(folder_.c_str(), false);
        openMs_ = Ms(open);
        // The first paint: the window shown and composed (captions, placeholders).
        Clock::time_point paint = Clock::now();
        host_->show();
        grid_->viewport()->repaint();
        paintMs_ = Ms(paint);
        return true;
    }

    bool OnIdle(long count) override
    {
        GQMIdleEventHandler::DispatchIdle();
        document_->OnIdle();
        if (!done_ && grid_->PendingItems().empty() && document_->ThumbnailRequests().empty()) {
            done_ = true;
            int made = 0;
            for (GQXDocumentFile* item : document_->DisplayItems())
                made += item->GetLoadedImage() ? 1 : 0;
            std::printf("%d %.3f %.3f %d %.3f", document_->ItemCount(), openMs_, paintMs_, made, Ms(start_) / 1000);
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
    std::string folder_;
    int idleSeconds_;
    Shell shell_;
    std::unique_ptr<QWidget> host_;
    GQXQuelvarDiskContactSheetDocument* document_ = nullptr;
    GQXQuelvarDiskContactSheet* grid_ = nullptr;
    Clock::time_point start_, idleStart_;
    double openMs_ = 0, paintMs_ = 0, cpu_ = 0;
    bool done_ = false;
};

int Sort(const std::string& folder)
{
    Shell shell;
    SetBrowseShell(&shell);
    ContactSheetModel sheet;
    sheet.Open(folder.c_str(), false);
    std::printf("%d", sheet.ItemCount());
    for (unsigned reverse : {0u, ContactSheetModel::kSortReverse})
        for (unsigned kind = 2; kind <= 6; ++kind) {
            sheet.SetSortKind(kind | reverse);
            std::vector<double> ms;
            for (int run = 0; run < 5; ++run) {
                Clock::time_point start = Clock::now();
                sheet.Sort();
                ms.push_back(Ms(start));
            }
            std::sort(ms.begin(), ms.end());
            std::printf(" %.3f", ms[ms.size() / 2]);
        }
    std::printf("\n");
    SetBrowseShell(nullptr);
    return 0;
}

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
    if (command == "sort")
        return Sort(folder);
    SheetApp app(argc, argv, folder, argc > 3 ? std::atoi(argv[3]) : 0);
    return app.Run();
}
