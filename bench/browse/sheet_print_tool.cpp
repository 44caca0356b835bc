// Prints every picture of a folder from a disk contact sheet to a PDF file, as
// File Print does: the sheet's document and grid, the print dialog answered
// with a 300 dpi Letter PDF, the layout chosen on the command line. The
// benchmark scripts run it as one whole process and read what it prints:
// the resident memory at start (kB), its peak (kB) and the pages' time (s).
//
//     sheet_print_tool <folder> <out.pdf> one|layout [pictures per page]
#include "browse/disk/gqxquelvardiskcontactsheet.h"
#include "browse/disk/gqxquelvardiskcontactsheetdocument.h"
#include "browse/grid/contactsheetprint.h"
#include "browse/model/browseshell.h"
#include "framework/app/tilememorystartup.h"
#include "framework/print/gqxprintdialog.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "platform/ui/printdialog.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long StatusKB(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            kb = std::strtol(line + std::strlen(field), nullptr, 10);
    if (status)
        std::fclose(status);
    return kb;
}

struct ToPdf : platform::PrintDialogPresenter {
    std::string pdf;
    bool Run(QPrinter& printer, const platform::PrintDialogRequest&, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setResolution(300);
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        return true;
    }
};

struct Shell : BrowseShell {
    PrintOptions options;
    GQXPrintDialog* CreatePrintDialog() override
    {
        auto* dialog = new GQXPrintDialog;
        dialog->Options() = options;
        return dialog;
    }
    bool IsPrinterConfigured() const override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <folder> <out.pdf> one|layout [pictures per page]\n", argv[0]);
        return 2;
    }
    const long startKB = StatusKB("VmRSS:");
    QApplication app(argc, argv);
    if (StartTileMemory(nullptr) != 0)
        return 1;
    RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                     "JPEG File Format");
    Shell shell;
    shell.options.layout = std::strcmp(argv[3], "layout") == 0 ? PrintOptions::kLayoutPrint : PrintOptions::kOnePerPage;
    shell.options.picturesPerPage = int16_t(argc > 4 ? std::atoi(argv[4]) : 6);
    SetBrowseShell(&shell);
    ToPdf answer;
    answer.pdf = argv[2];
    platform::SetPrintDialogPresenter(&answer);

    auto* document = new GQXQuelvarDiskContactSheetDocument;
    auto* grid = new GQXQuelvarDiskContactSheet;
    document->AddView(grid);
    document->OnNewDocument();
    grid->OnInitialUpdate();
    document->Open(argv[1], false);
    const auto begin = std::chrono::steady_clock::now();
    grid->RouteCommand(ContactSheetPrint::kCmdFilePrint);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%ld %ld %.3f %d\n", startKB, StatusKB("VmHWM:"), seconds, document->ItemCount());
    delete grid;
    delete document;
    SetBrowseShell(nullptr);
    return 0;
}
