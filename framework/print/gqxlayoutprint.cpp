/*
 * Lays pictures with captions out in a grid of 3, 4 or 6 cells per page and prints them cell by
 * cell. Setup works out all measures in device pixels and must succeed first; then each picture
 * takes BeginCell, PrintImage and NextCell, and Finish closes a page that is only partly filled.
 * row_ and column_ name the current cell and carry the page state: BeginCell starts a page at cell
 * 0,0, and NextCell ends it after the last cell.
 */
#include "gqxlayoutprint.h"

#include "gqrect.h"
#include "gqxprintdc.h"
#include "gqxprogress.h"
#include "gqxuicontext.h"

#include "imaging/image/gqximage.h"
#include "resources/quelvarstrings.h"

#include <algorithm>

namespace {
// Narrows to 16 bits, so page coordinates must stay within the int16_t range.
GQRect Rect(int left, int top, int right, int bottom)
{
    return GQRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}
} // namespace

bool GQXLayoutPrint::Setup(GQXPrintDC* dc, int16_t perPage, int16_t headerPoints, int16_t captionPoints)
{
    if (!dc)
        return false;
    const int W = dc->GetWidth(), H = dc->GetHeight(), R = dc->GetXResolution();
    const bool portrait = H > W;
    switch (perPage) {
    case 3:
        rows_ = portrait ? 3 : 1, columns_ = portrait ? 1 : 3, captionsBelow_ = !portrait;
        break;
    case 4:
        rows_ = 2, columns_ = 2, captionsBelow_ = portrait;
        break;
    case 6:
        rows_ = portrait ? 3 : 2, columns_ = portrait ? 2 : 3, captionsBelow_ = true;
        break;
    // Refused before dc_ and the measures are touched, so an earlier layout keeps its values.
    default:
        return false;
    }
    dc_ = dc;
    perPage_ = perPage;
    headerPoints_ = headerPoints;
    captionPoints_ = captionPoints;
    // Line height is 1.2 times the type size, turned from points into pixels and rounded: 10
    // points at 300 dots per inch give 50.
    const int L = int(captionPoints * 1.2 * R / 72 + 0.5);
    lineHeight_ = int16_t(L);
    const int G = int(R * 0.5), HG = G / 2;
    gap_ = int16_t(G);
    int CW = (W - (columns_ - 1) * G) / columns_;
    // One gap per row covers the gaps between rows plus half a gap at the top and bottom. A page
    // 2400 by 3150 at 300 dots per inch with 2 by 2 cells has G 150, CW 1125 and CH 1425.
    int CH = (H - rows_ * G) / rows_;
    int S = std::min(CW, CH);
    if (captionsBelow_) {
        const int Q = L / 4;
        captionHeight_ = int16_t(5 * L);
        // Five caption lines and a quarter line of space must fit under the picture. With L 50, CH
        // 900 and S 900 the picture box shrinks to 900 - 250 - 12 = 638; with CH 1425 and S 1125
        // it stays, and the cell height drops to 1387.
        if (S + 5 * L + Q > CH)
            S = CH - 5 * L - Q;
        captionWidth_ = int16_t(CW);
        captionLeft_ = 0;
        captionTop_ = int16_t(S + Q);
        CH = std::min(CH, S + 5 * L + Q);
    } else {
        // Beside the picture, the caption gets what is left of the cell after the box and half a
        // gap.
        captionWidth_ = int16_t(CW - S - HG);
        captionHeight_ = int16_t(CH);
        captionLeft_ = int16_t(S + HG);
        captionTop_ = 0;
    }
    cellWidth_ = int16_t(CW);
    cellHeight_ = int16_t(CH);
    boxWidth_ = boxHeight_ = int16_t(S);
    // The block of cells centred between the half gaps at the top and bottom.
    const int blockWidth = columns_ * CW + (columns_ - 1) * G;
    const int blockHeight = rows_ * CH + (rows_ - 1) * G;
    gridLeft_ = int16_t((W - blockWidth) / 2);
    gridTop_ = int16_t(HG + (H - 2 * HG - blockHeight) / 2);
    row_ = column_ = pagesBegun_ = 0;
    return true;
}

bool GQXLayoutPrint::BeginCell(const GQString* header)
{
    if (!dc_)
        return false;
    if (row_ == 0 && column_ == 0) {
        // Counted before StartPage, so the footer's page number already includes the current page.
        ++pagesBegun_;
        if (dc_->StartPage() <= 0)
            return false;
        PrintPageHeader(header);
    }
    return true;
}

bool GQXLayoutPrint::PrintImage(GQXImage* picture, const GQString* text1, bool fit1, const GQString* text2,
                                bool fit2, const GQString* text3, bool fit3)
{
    if (!dc_ || !picture || picture->Width() <= 0 || picture->Height() <= 0)
        return false;
    const int x = gridLeft_ + column_ * (cellWidth_ + gap_);
    const int y = gridTop_ + row_ * (cellHeight_ + gap_);
    // The picture box: the cell's top (captions below) or left part (captions beside).
    const int boxRight = captionsBelow_ ? x + cellWidth_ : x + boxWidth_;
    const int boxBottom = captionsBelow_ ? y + boxHeight_ : y + cellHeight_;
    const int S = boxWidth_;
    const int w = picture->Width(), h = picture->Height();
    // The longer side fills the box and the other keeps the proportion: 4000 by 3000 in a box of
    // 1125 gives 1125 by 843. The product is formed in 64 bits so that large pictures do not
    // overflow it.
    const int pw = w >= h ? S : int(int64_t(S) * w / h);
    const int ph = w >= h ? int(int64_t(S) * h / w) : S;
    pictureLeft_ = int16_t(x + (boxRight - x - pw) / 2);
    pictureTop_ = int16_t(y + (boxBottom - y - ph) / 2);
    pictureWidth_ = int16_t(pw);
    pictureHeight_ = int16_t(ph);
    {
        // The inner scope ends the progress object before the captions are drawn.
        GQXProgress progress(GQXUIContext::GetCurrent());
        if (dc_->DrawImageAt(Rect(pictureLeft_, pictureTop_, pictureLeft_ + pw, pictureTop_ + ph), picture,
                             &progress) != 0)
            return false;
    }
    GQString caption;
    const std::pair<const GQString*, bool> lines[] = {{text1, fit1}, {text2, fit2}, {text3, fit3}};
    for (const auto& [text, fit] : lines) {
        if (!text)
            continue;
        // The line break goes in only after earlier text, so a null first line leaves no blank
        // line at the top.
        if (!caption.IsEmpty())
            caption += "\n";
        caption += fit ? dc_->FitCaption(*text, captionWidth_, captionPoints_) : *text;
    }
    if (!caption.IsEmpty()) {
        const int left = x + captionLeft_, top = y + captionTop_;
        const GQRect box = Rect(left, top, left + captionWidth_, top + captionHeight_);
        if (captionsBelow_)
            dc_->DrawCaption(caption, box, captionPoints_, 1, 0);
        else
            dc_->DrawCaption(caption, box, captionPoints_, 0, 4);
    }
    return true;
}

bool GQXLayoutPrint::NextCell(const GQString* footer)
{
    if (!dc_)
        return true;
    // Fills a row from left to right before moving down; in a 2 by 2 grid the fourth call prints
    // the footer and ends the page.
    if (++column_ >= columns_) {
        column_ = 0;
        if (++row_ >= rows_) {
            PrintPageFooter(footer);
            dc_->EndPage();
            row_ = 0;
        }
    }
    return true;
}

bool GQXLayoutPrint::Finish(const GQString* footer)
{
    // At cell 0,0 NextCell has already ended the last page, or none was begun, so there is nothing
    // to close.
    if (!dc_ || (row_ == 0 && column_ == 0))
        return true;
    PrintPageFooter(footer);
    const bool ended = dc_->EndPage() > 0;
    row_ = column_ = 0;
    return ended;
}

void GQXLayoutPrint::PrintPageHeader(const GQString* text)
{
    if (text)
        dc_->DrawPageText(*text, Rect(0, 0, dc_->GetWidth(), dc_->GetXResolution() / 4), headerPoints_, 1);
}

void GQXLayoutPrint::PrintPageFooter(const GQString* text)
{
    // A null text leaves the footer out; otherwise the printed line is the page number, in a strip
    // a quarter inch high at the bottom edge.
    if (!text)
        return;
    GQString line;
    line.Format(quelvarstrings::kPageNumber, int(pagesBegun_));
    const int H = dc_->GetHeight();
    dc_->DrawPageText(line, Rect(0, H - dc_->GetXResolution() / 4, dc_->GetWidth(), H), headerPoints_, 1);
}
