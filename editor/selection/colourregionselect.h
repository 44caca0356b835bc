#pragma once
// What both magic wands share: the picture seen as Gray or RGB, a work mask
// over the whole picture, a seed fill from the last clicked point through
// cells that a classifier marks 1 on each row's first fetch, and the merge
// of the filled cells into the picture's selection. The wands differ only in
// how they prepare and classify.
#include "gqxmaskselect.h"

#include "imaging/colour/gqxmodechangedimage.h"

class ColourRegionSelect : public GQXMaskSelect {
public:
    ~ColourRegionSelect() override;

    // Selects the region around the last point: 0 (also for an empty list,
    // which changes nothing), else the failing step's result.
    virtual int SelectAt(GQXImage* image, GQList* points, int mode, bool soft, int feather, int unused1 = 0,
                         int unused2 = 0);

    uint8_t* GetRow(int y) override;
    int BeginBuild(GQXImage* image, const GQRect& rect) override;
    void EndBuild() override;

protected:
    // Reads what the classifier needs from the points (source in Gray or RGB).
    virtual int Prepare(GQXImage* source, GQList* points) = 0;
    // cells[x] := 1 when pixel x of the row may be filled, else 0.
    virtual void Classify(const uint8_t* pixels, uint8_t* cells, int width) = 0;
    // The source's colour bytes at point (1 Gray, 3 RGB).
    static int ReadPixel(GQXImage* source, const GQPoint& point, uint8_t* pixel);
    static int BytesPerPixel(const GQXImage* source) { return source->Mode() == ModeGray ? 1 : 3; }

private:
    // The picture itself when Gray or RGB, else a view of it in one of those.
    int ViewSource(GQXImage* image, GQXImage*& source);

    GQXModeChangedImage view_;
    GQRect region_{};
    uint8_t* pixels_ = nullptr;
};
