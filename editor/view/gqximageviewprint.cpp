// The picture view's File Print: the document's current picture on one page,
// at its own size in inches, or scaled down to the page keeping its
// proportions; centred either way.
#include "gqximageview.h"

#include "gqximagedocument.h"

#include "framework/app/gqximageapplication.h"
#include "framework/display/gqxprintdc.h"
#include "framework/print/gqxprintdialog.h"
#include "framework/progress/gqxapplicationuicontext.h"
#include "framework/progress/gqxprogress.h"
#include "framework/text/gqstring.h"
#include "imaging/image/gqximage.h"
#include "resources/quelvarstrings.h"

#include <algorithm>
#include <memory>

namespace {

// The picture's rectangle on a page of pageW x pageH device units: its size
// in inches at the device's resolution, reduced to fit, centred.
GQRect PlaceOnPage(double widthInches, double heightInches, int resolution, int pageW, int pageH)
{
    int pw = int(resolution * widthInches), ph = int(resolution * heightInches);
    if (pw > pageW || ph > pageH) {
        const double s = std::min(double(pageW) / pw, double(pageH) / ph);
        pw = int(pw * s);
        ph = int(ph * s);
    }
    const int left = (pageW - pw) / 2, top = (pageH - ph) / 2;
    auto clamp16 = [](int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); };
    return GQRect{clamp16(left), clamp16(top), clamp16(left + pw), clamp16(top + ph)};
}

} // namespace

void GQXImageView::OnFilePrint()
{
    GQXImageDocument* document = GetImageDocument();
    GQXImage* image = document ? document->GetCurrentImage() : nullptr;
    GQXImageApplication* app = GQXImageApplication::Instance();
    if (!image || !app)
        return;
    std::unique_ptr<GQXPrintDialog> dialog(app->CreatePrintDialog(kViewType));
    if (!dialog)
        return;
    dialog->SetParent(window());
    dialog->SetImageSizeFromImage(*image);
    if (!dialog->Run(1, 0))
        return;
    GQXPrintDC* dc = dialog->GetPrintDC();
    if (!dc)
        return;
    GQXApplicationUIContext& ui = app->UIContext();
    ui.BeginPrinting(dc);
    const GQString name(document->GetName().c_str());
    bool printed = dc->StartDoc(&name) > 0 && dc->StartPage() > 0;
    if (printed) {
        double w = 0, h = 0;
        dialog->GetImageSizeInches(w, h);
        if (w == 0 && h == 0) {
            dialog->SetImageSizeFromImage(*image);
            dialog->GetImageSizeInches(w, h);
        }
        const GQRect rect = PlaceOnPage(w, h, dc->GetResolution(), dc->GetPageWidth(), dc->GetPageHeight());
        GQXProgress progress(&ui);
        GQString text;
        text.Format(quelvarstrings::kPrintingImage, name.CStr());
        progress.SetText(text.CStr());
        printed = dc->DrawImageAt(rect, image, &progress) == 0;
    }
    if (printed) {
        dc->EndPage();
        dc->EndDoc(false);
    } else {
        dc->EndDoc(true); // no message: the print is only dropped
    }
    ui.EndPrinting();
}
