/*
 * Prepares one print job. Run seeds a high-resolution printer from the application's own, lets the
 * system dialog change it beside the options page, and on confirmation stores the options and
 * attaches the printer to a new context. The picture's size is kept in inches and handed out only
 * once that context exists.
 */
#include "gqxprintdialog.h"

#include "gqxprintdc.h"
#include "printoptionspage.h"

#include "imaging/image/gqximage.h"
#include "platform/docview/application.h"
#include "platform/ui/printdialog.h"

#include <QPrinter>

GQXPrintDialog::GQXPrintDialog() : options_(PrintOptions::Load()) {}

GQXPrintDialog::~GQXPrintDialog()
{
    // The context lets go of the printer before the printer goes.
    if (dc_)
        dc_->Detach();
}

bool GQXPrintDialog::Run(int firstPage, int lastPage)
{
    firstPage_ = firstPage;
    lastPage_ = lastPage;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Start from the program's printer as print setup left it.
    if (platform::Application* app = platform::Application::Instance()) {
        QPrinter& chosen = app->Printer();
        if (!chosen.printerName().isEmpty())
            printer->setPrinterName(chosen.printerName());
        printer->setPageLayout(chosen.pageLayout());
        printer->setColorMode(chosen.colorMode());
    }
    PrintOptionsPage page(options_);
    platform::PrintDialogRequest request;
    request.optionPages = {&page};
    request.copies = 1;
    QWidget* parent = parent_;
    if (!parent) {
        if (platform::Application* app = platform::Application::Instance())
            parent = app->activeWindow();
    }
    // A cancelled dialog drops the local printer and leaves options_, printer_ and dc_ as they
    // were.
    if (!platform::RunPrintDialog(*printer, request, parent))
        return false;
    options_ = page.Options();
    options_.Save();
    printer_ = std::move(printer);
    dc_ = std::make_unique<GQXPrintDC>();
    // The context gets a plain pointer, while ownership stays with printer_.
    dc_->Attach(printer_.get());
    return true;
}

void GQXPrintDialog::SetImageSize(int16_t width, int16_t height, int16_t resolution)
{
    // 0 (and a negative value, a resolution past 16 bits) would divide by it: 72 instead.
    const double dpi = resolution <= 0 ? 72.0 : double(resolution);
    // 1440 by 720 pixels at 72 dots per inch give 20 by 10 inches and a ratio of 2.
    width_ = width / dpi;
    height_ = height / dpi;
    // A picture of zero height gets ratio 0 instead of a division by zero.
    ratio_ = height_ != 0 ? width_ / height_ : 0;
}

void GQXPrintDialog::SetImageSizeFromImage(const GQXImage& picture)
{
    SetImageSize(int16_t(picture.Width()), int16_t(picture.Height()), int16_t(picture.Resolution()));
}

bool GQXPrintDialog::GetImageSizeInches(double& width, double& height) const
{
    if (!dc_)
        return false;
    width = width_;
    height = height_;
    return true;
}
