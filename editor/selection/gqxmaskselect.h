#pragma once
// Builds selections: the 8-bit mask plane of a picture (255 selected, 0 not,
// soft edges between) and the picture's selection flags. A build makes a work
// mask over the area it covers, fills it (a polygon here; colour regions in
// the wands), optionally feathers it with a blur, and merges it into the
// picture's mask: replace (1) or intersect (3). Used as a local object.
//
// A point list is a GQList of GQPoint pointers in picture coordinates.
#include "scanlineseedfill.h"

#include "framework/text/gqrect.h"
#include "imaging/image/gqxmemoryimage.h"

#include <cstdint>

class GQList;
class GQXImage;

enum SelectionMergeMode : int {
    kMergeReplace = 1,
    kMergeIntersect = 3,
};

class GQXMaskSelect : protected SeedFillRows {
public:
    static constexpr uint8_t kEdgeValue = 2;
    static constexpr uint8_t kOutsideValue = 0;
    static constexpr uint8_t kInsideValue = 255;
    static constexpr uint8_t kFillableValue = 1;

    GQXMaskSelect() = default;
    ~GQXMaskSelect() override;
    GQXMaskSelect(const GQXMaskSelect&) = delete;
    GQXMaskSelect& operator=(const GQXMaskSelect&) = delete;

    // Selects the closed polygon of the points (edges included): 0, 1 for
    // fewer than three points, else the failing step's result.
    virtual int Select(GQXImage* image, GQList* points, int mode, bool soft, int feather, int unused = 0);
    // Everything selected and the selection inactive.
    virtual int Deselect(GQXImage* image);
    // The whole mask 255 and the selection active; the fill's result.
    virtual int SelectAll(GQXImage* image);

    virtual void PutPixel(int x, int y, uint8_t value);
    // 0 outside the work mask.
    virtual uint8_t GetPixel(int x, int y);
    // The seed fill's classifier: row y of the work mask, borders fillable
    // until the row was fetched once; rows -1 and height all fillable.
    virtual uint8_t* GetRow(int y);
    virtual int WriteRow(int y);
    virtual int BeginBuild(GQXImage* image, const GQRect& rect);
    virtual void EndBuild();
    virtual void DrawEdges(GQList* points, uint8_t value, bool soft, bool runMode);
    virtual void DrawSoftEdges(GQList* points, uint8_t value, bool soft);
    // The work mask, remapped through table and feathered, into the picture's mask at rect.
    virtual int Merge(GQXImage* image, const GQRect& rect, int mode, const uint8_t* table, int feather,
                      int unused = 0);
    // source moved by (rect.left, rect.top) into the picture's mask.
    virtual int Combine(GQXImage* image, const GQRect& rect, int mode, GQXImage* source);

protected:
    uint8_t* FetchRow(int y) override { return GetRow(y); }
    int StoreRow(int y) override { return WriteRow(y); }

    int WorkWidth() const { return work_.Width(); }
    int WorkHeight() const { return work_.Height(); }
    GQXMemoryImage& WorkMask() { return work_; }
    // The row buffer's first inner cell (x = 0); one border cell on each side.
    uint8_t* RowCells() { return rows_ + WorkHeight() + 2 + 1; }
    // Whether row y (-1 to height) was fetched before; marks it fetched.
    bool MarkFetched(int y);
    void SetBorders(uint8_t value);

    GQXImage* source_ = nullptr;

private:
    GQXMemoryImage work_;
    uint8_t* rows_ = nullptr; // row flags (rows -1..height), then the row buffer
};

// Gives the merge table of a build: 0 and 1 to 0, everything else to 255.
void FillSelectedTable(uint8_t table[256]);
