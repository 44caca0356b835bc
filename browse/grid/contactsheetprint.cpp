/*
 * Prints the items of a contact sheet as one print document. OnFilePrint gathers the items, runs
 * the dialog, opens the document and calls the layout method that the options name; each layout
 * passes a step to ForEachItem, which decodes one picture at a time and hands it over for drawing.
 * Errors travel as Failure exceptions up to ResultOf, which turns them into the code that makes
 * EndDoc abort. A cancel is no error: the walk just stops, the layout returns normally and the
 * document is closed with the pages it has.
 */
#include "contactsheetprint.h"

#include "gqxcontactsheet.h"
#include "gqxcontactsheetdocument.h"

#include "browse/model/browseshell.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/display/gqxprintdc.h"
#include "framework/print/gqxlayoutprint.h"
#include "framework/print/gqxprintdialog.h"
#include "framework/progress/gqxapplicationuicontext.h"
#include "framework/progress/gqxprogress.h"
#include "framework/text/gqrect.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imagefiles/gqximagedocfile.h"
#include "imagefiles/imageerror.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "resources/quelvarstrings.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A failure inside a layout; its code becomes the layout's result.
struct Failure {
    int code;
};
// What the layouts answer for failures that carry no picture code.
constexpr int kOtherFailure = 5;

// Both places that ask this have called ReadHeader on the item beforehand.
bool IsPicture(const GQXDocumentFile* item) { return (item->GetFormatId() & FileTypeAnyMask) == FileTypePictureMask; }

// Coordinates are narrowed to 16 bits, so callers must keep them within -32768 to 32767 device
// dots.
GQRect Rect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return GQRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

void Draw(GQXPrintDC& dc, const GQRect& rect, GQXImage* picture)
{
    GQXProgress drawing(GQXUIContext::GetCurrent());
    if (int rc = dc.DrawImageAt(rect, picture, &drawing); rc != 0)
        throw Failure{rc};
}

// A layout's result: 0, or the code of the failure that ended it (5 for any
// failure without a picture code, allocation failures among them).
int ResultOf(const std::function<void()>& body)
{
    // No exception leaves a layout method. OnFilePrint relies on that to reach EndDoc and
    // EndPrinting after a failure.
    try {
        body();
    } catch (const Failure& failure) {
        return failure.code;
    } catch (...) {
        return kOtherFailure;
    }
    return 0;
}

// The caption line height at the printer's resolution: points with a leading of 1.2.
int LineHeight(int resolution, int points) { return int(resolution * points * 1.2 / 72 + 0.5); }

} // namespace

// What a step receives for one item. The image belongs to ForEachItem and is freed right after the
// step, so a step must not keep the pointer.
struct ContactSheetPrint::Picture {
    GQXDocumentFile* item;
    GQXImage* image; // null for an item that is not a picture
    GQXProgress& progress;
};

// The device context is borrowed from the dialog and dereferenced at once: the dialog must have
// one, and must outlive this object.
ContactSheetPrint::ContactSheetPrint(GQXContactSheet& view, GQXPrintDialog& dialog, std::vector<Item*> items)
    : view_(view), dialog_(dialog), dc_(*dialog.GetPrintDC()), items_(std::move(items))
{
}

bool ContactSheetPrint::CanPrint(GQXContactSheet& view)
{
    return view.Document() && view.Document()->ItemCount() > 0 && CurrentBrowseShell().IsPrinterConfigured();
}

void ContactSheetPrint::OnFilePrint(GQXContactSheet& view)
{
    GQXContactSheetDocument* document = view.Document();
    if (!document)
        return;
    std::unique_ptr<GQXPrintDialog> dialog(CurrentBrowseShell().CreatePrintDialog());
    if (!dialog)
        return;
    dialog->SetParent(view.window());
    const bool selection = document->GetSelectedCount() > 0;
    // A selection prints in the order it was made; with nothing selected, the whole sheet prints
    // in display order.
    std::vector<Item*> items = selection ? document->Selection() : document->DisplayItems();
    GQXUIContext* context = GQXUIContext::GetCurrent();
    if (selection && items.size() == 1) {
        // One chosen picture prints at its own size on its own page.
        GQXProgress reading(context);
        reading.SetTextById(quelvarstrings::kReadingPictureSize);
        Item* item = items.front();
        auto* picture = dynamic_cast<GQMImageDoc*>(item);
        // The header is read first, because the size and resolution below come from it. If it
        // can't be read, the dialog simply opens without a preset image size.
        if (picture && item->ReadHeader(context) == 0 && IsPicture(item)) {
            uint16_t x = 0, y = 0;
            picture->GetResolution(1, x, y);
            dialog->SetImageSize(int16_t(picture->GetWidth()), int16_t(picture->GetHeight()), int16_t(y));
        }
    }
    // The options and the device context are taken only after Run, when the user has confirmed
    // them.
    if (!dialog->Run(int(items.size()), selection ? 1 : 0))
        return;
    GQXPrintDC& dc = *dialog->GetPrintDC();
    auto* printing = dynamic_cast<GQXApplicationUIContext*>(context);
    // Another kind of context gets neither BeginPrinting nor the matching EndPrinting below.
    if (printing)
        printing->BeginPrinting(&dc);
    // EndDoc is called only for a document that really started.
    if (dc.StartDoc(nullptr) > 0) {
        ContactSheetPrint job(view, *dialog, std::move(items));
        const PrintOptions& options = dialog->Options();
        int result = 0;
        switch (options.layout) {
        case PrintOptions::kOnePerPage:
            result = job.PrintOnePerPage();
            break;
        case PrintOptions::kLayoutPrint:
            result = job.PrintLayout(options.picturesPerPage);
            break;
        // The result stays 0, so the document is closed normally without a page.
        case PrintOptions::kNothing:
            break;
        // Any layout value not listed above prints as a grid, with the density from the options.
        default:
            result = job.PrintGrid(options.density);
            break;
        }
        // A true argument aborts the document. A cancel leaves result at 0 and so keeps the
        // printed pages.
        dc.EndDoc(result != 0);
    }
    if (printing)
        printing->EndPrinting();
}

// Calls step once per item, in order, until the list ends, the user cancels or a Failure is
// thrown. The outer progress counts items, the inner one the stages of a single picture. Since
// each image is released before the next is created, memory use does not grow with the number of
// items.
template <class Step>
void ContactSheetPrint::ForEachItem(Step step, int16_t decodeBox)
{
    GQXWaitCursor wait;
    GQXUIContext* context = GQXUIContext::GetCurrent();
    GQXProgress outer(context);
    const int count = int(items_.size());
    // The upper bound is at least 1, so an empty list does not produce an empty range.
    outer.SetRange(0, std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        Item* item = items_[std::size_t(i)];
        outer.SetPos(i);
        GQString text;
        text.Format(quelvarstrings::kPrintingPicture, i + 1, count);
        outer.SetText(text.CStr());
        GQXProgress inner(context);
        inner.SetRange(0, 3);
        item->ReadHeader(context);
        auto* header = dynamic_cast<GQMImageDoc*>(item);
        if (!IsPicture(item) || !header) {
            // Items that are not pictures still reach the step, with a null image, so that a
            // layout can leave a cell empty or keep its numbering.
            step(Picture{item, nullptr, inner});
        } else {
            auto image = std::make_unique<GQXTmmImage>();
            const int w = header->GetWidth(), h = header->GetHeight();
            // Checked before the casts to int16_t below: a width of 40000 would turn negative
            // there, so it ends the layout with code 5 instead.
            if (w > INT16_MAX || h > INT16_MAX)
                throw Failure{kOtherFailure};
            // Printed small, a picture is decoded at the smallest size the format
            // offers that still covers its box: never fewer pixels than it prints.
            auto* reducible = decodeBox > 0 ? dynamic_cast<GQXImageDocFile*>(item) : nullptr;
            int16_t width = int16_t(w), height = int16_t(h);
            // The size found here creates the image that ReadReducedImage fills, so both calls
            // must be given the same box. Items that offer no reduced decoding keep their full
            // size and go through ReadImage.
            if (reducible)
                reducible->GetReducedSize(decodeBox, decodeBox, width, height);
            if (int rc = image->Create(ColourMode(header->GetColorMode()), width, height, header->GetPalette());
                rc != 0)
                throw Failure{rc};
            inner.Step();
            const int read = reducible ? reducible->ReadReducedImage(image.get(), decodeBox, decodeBox, context)
                                       : header->ReadImage(image.get(), context);
            if (int rc = read; rc != 0) {
                // Cancel pressed while the picture was read: the pages so far stay, as for any cancel.
                if (rc == ImageResultCancelled && outer.IsCancelled()) {
                    cancelled_ = true;
                    return;
                }
                // A cancelled result without a cancel on the outer progress counts as a failure,
                // like any other code.
                throw Failure{rc};
            }
            step(Picture{item, image.get(), inner});
            outer.SetTextById(quelvarstrings::kPrinting);
        }
        // Tested after the step, so the picture in hand is finished before the walk stops.
        if (outer.IsCancelled()) {
            cancelled_ = true;
            return;
        }
    }
    outer.Finish();
}

// Prints each picture on its own page, centred, at the size set in the dialog or derived from its
// resolution. No decode box is passed, so pictures are decoded in full.
int ContactSheetPrint::PrintOnePerPage()
{
    const PrintOptions& options = dialog_.Options();
    const int R = dc_.GetXResolution();
    const int pageWidth = dc_.GetWidth(), pageHeight = dc_.GetHeight();
    // At 600 dots per inch a line of 8 points is 600 * 8 * 1.2 / 72 = 80 dots and half is 40, so
    // each enabled line takes 120 dots off the foot of the page.
    const int line = LineHeight(R, 8), half = line / 2;
    const int lines = (options.header != 0) + (options.footer != 0) + (options.dateLine != 0);
    const int available = pageHeight - lines * (line + half);
    return ResultOf([&] {
        ForEachItem([&](const Picture& p) {
            // An item that is not a picture uses up no page.
            if (!p.image)
                return;
            if (dc_.StartPage() <= 0)
                throw Failure{kOtherFailure};
            // Zero means that the dialog leaves a side open. With a width of 6 inches and no
            // height, a 3000 x 2000 picture gets 6 / 1.5 = 4 inches of height.
            double w = 0, h = 0;
            dialog_.GetImageSizeInches(w, h);
            const double pixelsWide = p.image->Width(), pixelsHigh = p.image->Height();
            if (w == 0 && h == 0) {
                // A picture without a resolution is taken at 72 dots per inch.
                const double dpi = p.image->Resolution() ? p.image->Resolution() : 72.0;
                w = pixelsWide / dpi;
                h = pixelsHigh / dpi;
            } else if (w == 0) {
                w = h * (pixelsWide / pixelsHigh);
            } else if (h == 0) {
                h = w / (pixelsWide / pixelsHigh);
            }
            int64_t printedWidth = int64_t(R * w), printedHeight = int64_t(R * h);
            // Only shrinks, by one factor for both sides so that the proportions hold. 6000 x 4000
            // dots on a room of 4800 x 6000 gives min(0.8, 1.5) = 0.8, hence 4800 x 3200.
            if (printedWidth > pageWidth || printedHeight > available) {
                const double f = std::min(double(pageWidth) / double(printedWidth),
                                          double(available) / double(printedHeight));
                printedWidth = int64_t(double(printedWidth) * f);
                printedHeight = int64_t(double(printedHeight) * f);
            }
            const int64_t left = (pageWidth - printedWidth) / 2, top = (available - printedHeight) / 2;
            p.progress.Step();
            Draw(dc_, Rect(left, top, left + printedWidth, top + printedHeight), p.image);
            // The header, footer and date line keep their room and stay blank.
            dc_.EndPage();
        });
    });
}

// Fills pages with square cells, left to right and then down. The cell count follows from the page
// size in inches, and the largest square that fits both ways becomes the side of every cell.
int ContactSheetPrint::PrintGrid(int32_t density)
{
    const PrintOptions& options = dialog_.Options();
    const int R = dc_.GetXResolution();
    const int pageWidth = dc_.GetWidth(), pageHeight = dc_.GetHeight();
    const int line = LineHeight(R, view_.PrintCaptionSize()), half = line / 2;
    const int headerSpace = options.header ? line + half : 0;
    const int footerSpace = options.footer ? line + half : 0;
    // On a page of 8 x 10.5 inches, density 0 gives int(3.2) = 3 columns and int(4.2) = 4 rows;
    // any other density gives 4 columns and 6 rows.
    const double factor = density == 0 ? 0.4 : 0.6;
    const int columns = std::max(1, int(factor * (double(pageWidth) / R)));
    const int rows = std::max(1, int(factor * (double(pageHeight) / R)));
    const int gap = int(R * 0.25);
    const int cellWidth = (pageWidth - (columns - 1) * gap) / columns;
    // Each row gives up two caption lines below its square. With 6300 dots of height, 4 rows,
    // lines of 80 and no header or footer, (6300 - 640) / 4 leaves 1415 dots.
    const int cellHeight = (pageHeight - 2 * line * rows - footerSpace - headerSpace) / rows;
    const int side = std::min(cellWidth, cellHeight);
    // The block of cells centred between the header's room and the page's foot.
    const int blockWidth = columns * side + (columns - 1) * gap;
    const int blockHeight = rows * (side + 2 * line);
    const int areaHeight = pageHeight - 2 * headerSpace;
    const int originX = (pageWidth - blockWidth) / 2;
    const int originY = headerSpace + (areaHeight - blockHeight) / 2;
    int column = 0, row = 0;
    // A page starts only when an item needs one, so a last page that came out exactly full is not
    // followed by a blank one. A page still open after the loop, also after a cancel, is ended
    // there.
    bool pageOpen = false;
    return ResultOf([&] {
        ForEachItem([&](const Picture& p) {
            if (!pageOpen) {
                if (dc_.StartPage() <= 0)
                    throw Failure{kOtherFailure};
                pageOpen = true;
            }
            // Without an image the cell stays blank, but the position below still advances.
            if (p.image) {
                const int w = p.image->Width(), h = p.image->Height();
                // The longer side fills the cell. For a 3000 x 2000 picture and a side of 1415,
                // the height is 2000 * 1415 / 3000 = 943, moved down by (1415 - 943) / 2 = 236 to
                // centre it. The product is formed in 64 bits so that it can't overflow.
                const int printedWidth = w > h ? side : int(int64_t(w) * side / h);
                const int printedHeight = w > h ? int(int64_t(h) * side / w) : side;
                const int x = originX + column * (side + gap) + (side - printedWidth) / 2;
                const int y = originY + row * (side + 2 * line) + (side - printedHeight) / 2;
                p.progress.Step();
                Draw(dc_, Rect(x, y, x + printedWidth, y + printedHeight), p.image);
            }
            if (++column >= columns) {
                column = 0;
                if (++row >= rows) {
                    row = 0;
                    dc_.EndPage();
                    pageOpen = false;
                }
            }
        }, int16_t(side));
        // A failure above leaves its page unfinished: the document is aborted.
        if (pageOpen && dc_.EndPage() <= 0)
            throw Failure{kOtherFailure};
    });
}

// Leaves the page geometry to GQXLayoutPrint and supplies images and texts. The calls must keep
// their order: Setup once, then BeginCell, PrintImage and NextCell for each picture, and Finish at
// the end, also after a cancel.
int ContactSheetPrint::PrintLayout(int16_t perPage)
{
    const PrintOptions& options = dialog_.Options();
    return ResultOf([&] {
        GQXLayoutPrint layout;
        // Must succeed before the walk begins, because the walk's decode box is the layout's
        // BoxWidth.
        if (!layout.Setup(&dc_, perPage, view_.PrintTitleSize(), view_.PrintCaptionSize()))
            throw Failure{kOtherFailure};
        int ordinal = 0;
        // Declared outside the step because Finish needs the text formatted for the last printed
        // picture.
        GQString footer;
        ForEachItem([&](const Picture& p) {
            // Counted before the picture test, so a skipped item leaves a gap: picture, other
            // item, picture gives the footers 1 and 3.
            ++ordinal;
            if (!p.image)
                return;
            GQString title;
            if (options.header)
                title = view_.GetItemCaption(p.item);
            if (!layout.BeginCell(options.header ? &title : nullptr))
                throw Failure{kOtherFailure};
            // Enabled lines are packed from the front. With only date and comment on, the date is
            // lines[0], the comment lines[1], and the third argument to PrintImage is null.
            GQString lines[3];
            int count = 0;
            if (options.fileNameLine)
                lines[count++] = view_.GetItemFileName(p.item);
            if (options.dateLine)
                lines[count++] = view_.GetItemDateText(p.item);
            if (options.commentLine) {
                auto* picture = dynamic_cast<GQMImageDoc*>(p.item);
                // A missing, unreadable or empty comment is replaced by the "not available" text,
                // so the line is never blank by accident.
                if (!picture || picture->GetComment(lines[count]) != 0 || lines[count].IsEmpty())
                    lines[count].LoadString(quelvarstrings::kNotAvailable);
                ++count;
            }
            p.progress.Step();
            if (!layout.PrintImage(p.image, count > 0 ? &lines[0] : nullptr, true, count > 1 ? &lines[1] : nullptr,
                                   false, count > 2 ? &lines[2] : nullptr, false))
                throw Failure{kOtherFailure};
            if (options.footer)
                footer.Format(quelvarstrings::kPageNumber, ordinal);
            if (!layout.NextCell(options.footer ? &footer : nullptr))
                throw Failure{kOtherFailure};
        }, layout.BoxWidth()); // the picture fits a square box
        if (!layout.Finish(options.footer ? &footer : nullptr))
            throw Failure{kOtherFailure};
    });
}
