#pragma once
// Printing a contact sheet's pictures (File Print): the selected ones in the
// order they were selected, or all in display order. The print dialog gives
// the printer and the layout: one picture a page at its printed size, a grid
// of small pictures, or 3, 4 or 6 a page with captions. Each picture is
// decoded one at a time, with progress and Cancel: in full for one a page,
// else at the smallest size that still covers its box at the printer's
// resolution. A failure aborts the document, a cancel keeps the pages
// printed so far.
#include <cstdint>
#include <vector>

class GQXContactSheet;
class GQXDocumentFile;
class GQXPrintDialog;
class GQXPrintDC;

class ContactSheetPrint {
public:
    using Item = GQXDocumentFile;
    static constexpr unsigned kCmdFilePrint = 57607;

    ContactSheetPrint(GQXContactSheet& view, GQXPrintDialog& dialog, std::vector<Item*> items);

    // The whole command on view: dialog, document, layout. Nothing happens
    // without a document, a print dialog or the user's OK.
    static void OnFilePrint(GQXContactSheet& view);
    // Items and a configured printer.
    static bool CanPrint(GQXContactSheet& view);

    // The layouts: 0 when the pages were printed (or the user cancelled), else an error code.
    int PrintOnePerPage();
    int PrintGrid(int32_t density);
    int PrintLayout(int16_t perPage);

private:
    struct Picture;
    // The common walk over the items: each layout's step for every item.
    // With a decode box, pictures are decoded reduced to cover a square of that side.
    template <class Step>
    void ForEachItem(Step step, int16_t decodeBox = 0);

    GQXContactSheet& view_;
    GQXPrintDialog& dialog_;
    GQXPrintDC& dc_;
    std::vector<Item*> items_;
    bool cancelled_ = false;
};
