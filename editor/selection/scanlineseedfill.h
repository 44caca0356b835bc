#pragma once
// The scan-line seed fill (after Heckbert) that selections grow regions
// with: it walks rows through a row getter, which hands out one buffer row
// per call classified by the caller (a cell is fillable when it shares a bit
// with the test mask), fills runs of fillable cells with the set value and
// hands the row back through the row writer. The segment stack grows as
// needed, so a large or ragged region is filled whole.
#include "framework/text/gqrect.h"

#include <cstdint>

class SeedFillRows {
public:
    virtual ~SeedFillRows() = default;
    // The cells of row y, the first cell at x = 0; cells from window left to
    // window right - 1 must be addressable.
    virtual uint8_t* FetchRow(int y) = 0;
    // Stores the row last fetched: 0, or a result that ends the fill.
    virtual int StoreRow(int y) = 0;
};

// 0 when done (also for a seed outside the window), 3 when the stack cannot
// grow, or the row writer's result.
int ScanlineSeedFill(SeedFillRows& rows, GQPoint seed, const GQRect& window, uint8_t testMask, uint8_t setValue);
