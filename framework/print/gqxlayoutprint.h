#pragma once
// Pictures 3, 4 or 6 to a page: a grid of equal cells, each a square picture
// box with up to three caption lines below or beside it, walked cell by cell
// and page by page. Per picture: BeginCell, PrintImage, NextCell; after the
// last, Finish. The caller starts and ends the document. Sizes are device
// units of the printer.
#include "gqstring.h"

#include <cstdint>

class GQXPrintDC;
class GQXImage;

class GQXLayoutPrint {
public:
    GQXLayoutPrint() = default;
    virtual ~GQXLayoutPrint() = default;

    // The grid for the printer's page; false for a count other than 3, 4 or 6.
    bool Setup(GQXPrintDC* dc, int16_t perPage, int16_t headerPoints, int16_t captionPoints);
    // At a page's first cell starts the page (false when that fails) and prints its header.
    bool BeginCell(const GQString* header);
    // The picture fitted into the current cell, then its caption lines
    // (null lines skipped; a fit flag shortens its line to the caption
    // width). False, without captions, when the picture cannot be drawn.
    bool PrintImage(GQXImage* picture, const GQString* text1, bool fit1, const GQString* text2, bool fit2,
                    const GQString* text3, bool fit3);
    // The next cell; after a page's last cell prints the footer and ends the page.
    bool NextCell(const GQString* footer);
    // Ends a page that holds cells; the result of ending it (true when none is open).
    bool Finish(const GQString* footer);

    // Page bands; the printer context draws no page text, so nothing shows.
    virtual void PrintPageHeader(const GQString* text);
    virtual void PrintPageFooter(const GQString* text);

    // The grid, for callers that place things beside it.
    int16_t Rows() const { return rows_; }
    int16_t Columns() const { return columns_; }
    bool CaptionsBelow() const { return captionsBelow_; }
    int16_t GridLeft() const { return gridLeft_; }
    int16_t GridTop() const { return gridTop_; }
    int16_t CellWidth() const { return cellWidth_; }
    int16_t CellHeight() const { return cellHeight_; }
    int16_t Gap() const { return gap_; }
    int16_t BoxWidth() const { return boxWidth_; }
    int16_t BoxHeight() const { return boxHeight_; }
    int16_t CaptionWidth() const { return captionWidth_; }
    int16_t CaptionHeight() const { return captionHeight_; }
    int16_t CaptionLeft() const { return captionLeft_; }
    int16_t CaptionTop() const { return captionTop_; }
    int16_t LineHeight() const { return lineHeight_; }
    int16_t Row() const { return row_; }
    int16_t Column() const { return column_; }
    int16_t PagesBegun() const { return pagesBegun_; }
    // Where the last PrintImage put the picture (device units).
    int16_t PictureLeft() const { return pictureLeft_; }
    int16_t PictureTop() const { return pictureTop_; }
    int16_t PictureWidth() const { return pictureWidth_; }
    int16_t PictureHeight() const { return pictureHeight_; }

private:
    GQXPrintDC* dc_ = nullptr;
    int16_t perPage_ = 0;
    int16_t rows_ = 0;
    int16_t columns_ = 0;
    bool captionsBelow_ = false;
    int16_t gridLeft_ = 0;
    int16_t gridTop_ = 0;
    int16_t cellWidth_ = 0;
    int16_t cellHeight_ = 0;
    int16_t gap_ = 0;
    int16_t boxWidth_ = 0;
    int16_t boxHeight_ = 0;
    int16_t captionHeight_ = 0;
    int16_t captionWidth_ = 0;
    int16_t captionLeft_ = 0;
    int16_t captionTop_ = 0;
    int16_t row_ = 0;
    int16_t column_ = 0;
    int16_t pagesBegun_ = 0;
    int16_t headerPoints_ = 8;
    int16_t captionPoints_ = 8;
    int16_t lineHeight_ = 0;
    int16_t pictureLeft_ = 0;
    int16_t pictureTop_ = 0;
    int16_t pictureWidth_ = 0;
    int16_t pictureHeight_ = 0;
};
