/*
 * Selects the connected cells around the last clicked point that a classifier accepts. The seed
 * fill asks for rows through GetRow, which classifies a row's pixels on its first fetch and reads
 * the work mask after that, so the filling reads no picture rows it does not ask for. The cells
 * are then turned into 0 or 255 and merged into the selection through the same source image.
 */
#include "colourregionselect.h"

#include "framework/text/gqlist.h"
#include "platform/system/memory.h"

#include <cstring>

// In a destructor the call stays in this class, which releases pixels_; the base destructor makes
// its own call.
ColourRegionSelect::~ColourRegionSelect() { EndBuild(); }

int ColourRegionSelect::ViewSource(GQXImage* image, GQXImage*& source)
{
    source = image;
    if (image->Mode() == ModeGray || image->Mode() == ModeRGB)
        return 0;
    const ColourMode mode = (image->Mode() == ModeBilevel || image->Mode() == ModeGray4) ? ModeGray : ModeRGB;
    if (int r = view_.Attach(image, mode, nullptr, DitherThreshold))
        return r;
    source = &view_;
    return 0;
}

int ColourRegionSelect::ReadPixel(GQXImage* source, const GQPoint& point, uint8_t* pixel)
{
    const GQRect one{point.x, point.y, int16_t(point.x + 1), int16_t(point.y + 1)};
    std::memset(pixel, 0, 3);
    return source->ReadRect(pixel, 3, &one, BytesPerPixel(source) == 1 ? ChannelsGray : ChannelsRGB, 1);
}

int ColourRegionSelect::SelectAt(GQXImage* image, GQList* points, int mode, bool, int feather, int, int)
{
    if (!points || points->Count() == 0)
        return 0;
    GQXImage* source = nullptr;
    if (int r = ViewSource(image, source))
        return r;
    if (int r = Prepare(source, points))
        return r;
    region_ = GQRect{0, 0, image->Width(), image->Height()};
    if (int r = BeginBuild(source, region_))
        return r;
    const GQRect whole{0, 0, int16_t(WorkWidth()), int16_t(WorkHeight())};
    int r = WorkMask().FillRectValue(kOutsideValue, &whole, ChannelsGray, 0);
    if (r == 0) {
        const GQPoint seed = *static_cast<GQPoint*>(points->GetAt(points->Count() - 1));
        r = ScanlineSeedFill(*this, seed, whole, kFillableValue, kEdgeValue);
    }
    if (r == 0) {
        uint8_t table[256];
        FillSelectedTable(table);
        r = Merge(source, region_, mode, table, feather);
    }
    EndBuild();
    if (r == 0)
        source->SetSelectionActive(true);
    // The merge may have gone through the view, so the view is let go after it.
    view_.Release();
    return r;
}

int ColourRegionSelect::BeginBuild(GQXImage* image, const GQRect& rect)
{
    // The base class calls the virtual EndBuild first, which releases pixels_, so the buffer has
    // to be allocated after this call.
    if (int r = GQXMaskSelect::BeginBuild(image, rect))
        return r;
    pixels_ = static_cast<uint8_t*>(platform::Allocate(std::size_t(rect.Width()) * BytesPerPixel(image) + 1));
    if (!pixels_) {
        EndBuild();
        return 3;
    }
    return 0;
}

void ColourRegionSelect::EndBuild()
{
    GQXMaskSelect::EndBuild();
    platform::Release(pixels_);
    pixels_ = nullptr;
}

uint8_t* ColourRegionSelect::GetRow(int y)
{
    uint8_t* cells = RowCells();
    const int width = WorkWidth();
    SetBorders(kOutsideValue);
    if (!MarkFetched(y)) {
        const GQRect row{region_.left, int16_t(region_.top + y), int16_t(region_.left + width),
                         int16_t(region_.top + y + 1)};
        const bool gray = BytesPerPixel(source_) == 1;
        // If the read fails, the row is cleared so that cells left from another row are not taken
        // for this one's.
        if (source_->ReadRect(pixels_, width * (gray ? 1 : 3), &row, gray ? ChannelsGray : ChannelsRGB, 1) == 0)
            Classify(pixels_, cells, width);
        else
            std::memset(cells, 0, std::size_t(width));
    } else {
        // The mask holds what the fill has written back; classifying the row again would lose it.
        const GQRect row{0, int16_t(y), int16_t(width), int16_t(y + 1)};
        WorkMask().ReadRect(cells, width, &row, ChannelsGray, 1);
    }
    return cells;
}
