/*
 * Turns a closed outline into a mask and merges it into the picture's mask plane. Select draws the
 * points as edges in a gray work mask the size of their bounds, floods it from outside, and takes
 * what the flood did not reach as inside. The pen works on single cells through PutPixel and
 * GetPixel, the seed fill on rows through GetRow and WriteRow. BeginBuild and EndBuild bracket
 * this work, since the row buffer exists between them. Merge then remaps and feathers the mask,
 * and Combine writes it in bands.
 */
#include "gqxmaskselect.h"

#include "maskpen.h"

#include "framework/text/gqlist.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/filters/gqblur2pass.h"
#include "imaging/filters/gqremappipe.h"
#include "imaging/image/imagecopy.h"
#include "imaging/views/gqxfilteredimage.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kCombineBand = 16;

GQPoint* PointAt(GQList* points, int i) { return static_cast<GQPoint*>(points->GetAt(i)); }

void OffsetPoints(GQList* points, int dx, int dy)
{
    // The points are the caller's and are moved in place, so Select has to shift them back before
    // it returns.
    for (int i = 0; i < points->Count(); ++i) {
        GQPoint* p = PointAt(points, i);
        p->x = int16_t(p->x + dx);
        p->y = int16_t(p->y + dy);
    }
}

GQSmoothFilter* NewBlur(int feather)
{
    // Feathers 1, 2 and 3 take kernels of 3, 5 and 7; 4 and above share the one of 9.
    switch (feather) {
    case 1:
        return new (std::nothrow) GQBlur2Pass3x3;
    case 2:
        return new (std::nothrow) GQBlur2Pass5x5;
    case 3:
        return new (std::nothrow) GQBlur2Pass7x7;
    default:
        return new (std::nothrow) GQBlur2Pass9x9;
    }
}

// The blur, then a stretch: the blur's fixed-point tables lose a level or
// two, so a region blurred as it is would be 253 or 254 inside and an edit
// through it would leave a trace of the old pixels. The stretch brings the
// blur of a whole region back to 255 (0 stays 0, the edge scales with it).
class WholeInsideBlur : public GQImagePipe {
public:
    explicit WholeInsideBlur(GQSmoothFilter& blur) : blur_(blur)
    {
        std::array<uint8_t, 16 * 16> band;
        band.fill(255);
        uint8_t top = 255;
        // Blurs one pixel inside a field of 255 to learn the highest level the blur reaches.
        blur.FilterGray(&top, band.data(), 1, 1, 1, std::min<int>(blur.GetKernelSize(), 16));
        // With a top of 253, level 253 becomes 255 and 128 becomes (128 * 255 + 126) / 253 = 129;
        // levels above the top are held at 255. A top of 0 leaves the levels alone and avoids the
        // division.
        for (int i = 0; i < 256; ++i)
            table_[i] = top == 0 ? uint8_t(i) : uint8_t(std::min(255, (i * 255 + top / 2) / top));
    }
    int16_t GetKernelSize() override { return blur_.GetKernelSize(); }
    int ProcessGray(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                    int32_t srcStride) override
    {
        return Stretch(blur_.ProcessGray(dst, src, width, rows, dstStride, srcStride), dst, width, rows, dstStride);
    }
    int ProcessRGB(uint8_t* dst, const uint8_t* src, int width, int rows, int32_t dstStride,
                   int32_t srcStride) override
    {
        return Stretch(blur_.ProcessRGB(dst, src, width, rows, dstStride, srcStride), dst, 3 * width, rows,
                       dstStride);
    }

private:
    int Stretch(int result, uint8_t* dst, int bytes, int rows, int32_t stride) const
    {
        if (result == 0)
            for (int y = 0; y < rows; ++y)
                for (uint8_t *p = dst + y * stride, *end = p + bytes; p < end; ++p)
                    *p = table_[*p];
        return result;
    }

    GQSmoothFilter& blur_;
    uint8_t table_[256];
};

// Nothing outside rect is in the new mask, so an intersection keeps nothing there.
int ClearOutside(GQXImage* image, const GQRect& rect)
{
    const GQRect whole = image->Bounds();
    GQRect inside = rect;
    if (!inside.Intersect(whole))
        return image->FillRectValue(0, &whole, ChannelMaskPlane, 0);
    // The strips above and below take the full width, those at the sides the rows between, so none
    // overlap. For a 100 by 80 picture and 20,10,60,50 the left strip is 0,10,20,50.
    const GQRect around[4] = {
        {whole.left, whole.top, whole.right, inside.top},
        {whole.left, inside.bottom, whole.right, whole.bottom},
        {whole.left, inside.top, inside.left, inside.bottom},
        {inside.right, inside.top, whole.right, inside.bottom},
    };
    for (const GQRect& part : around)
        if (!part.IsEmpty())
            if (int r = image->FillRectValue(0, &part, ChannelMaskPlane, 0))
                return r;
    return 0;
}

} // namespace

void FillSelectedTable(uint8_t table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = i <= 1 ? 0 : 255;
}

GQXMaskSelect::~GQXMaskSelect() { EndBuild(); }

int GQXMaskSelect::Select(GQXImage* image, GQList* points, int mode, bool soft, int feather, int)
{
    // Declared out here because image may point to it until the end.
    GQXModeChangedImage gray;
    if (image->Mode() == ModeBilevel) {
        if (int r = gray.Attach(image, ModeGray, nullptr, DitherThreshold))
            return r;
        image = &gray;
    }
    if (!points || points->Count() < 3)
        return 1;
    // Starts inside out, so that the first point sets all four sides. Right and bottom are
    // exclusive: points 10,5, 40,5 and 25,30 give 10,5,41,31 and a work mask of 31 by 26.
    GQRect bounds{32767, 32767, -32768, -32768};
    for (int i = 0; i < points->Count(); ++i) {
        const GQPoint* p = PointAt(points, i);
        bounds.left = std::min(bounds.left, p->x);
        bounds.top = std::min(bounds.top, p->y);
        bounds.right = std::max<int16_t>(bounds.right, int16_t(p->x + 1));
        bounds.bottom = std::max<int16_t>(bounds.bottom, int16_t(p->y + 1));
    }
    if (int r = BeginBuild(image, bounds))
        return r;
    const GQRect whole{0, 0, int16_t(WorkWidth()), int16_t(WorkHeight())};
    if (int r = work_.FillRectValue(kInsideValue, &whole, ChannelsGray, 0)) {
        EndBuild();
        return r;
    }
    OffsetPoints(points, -bounds.left, -bounds.top);
    // Drawn hard, as a barrier for the flood. The flood starts at -1,-1 and may use a ring one
    // cell wide around the mask, so it gets round an outline that touches the mask's border.
    DrawEdges(points, kEdgeValue, false, false);
    // Everything the outside reaches without crossing an edge becomes 0.
    int r = ScanlineSeedFill(*this, GQPoint{-1, -1}, GQRect{-1, -1, int16_t(WorkWidth() + 1), int16_t(WorkHeight() + 1)},
                             kFillableValue, kOutsideValue);
    // The mask is rewritten through the table, which leaves just 0 and 255 in it, so the later
    // Merge is given no table.
    if (r == 0) {
        uint8_t table[256];
        FillSelectedTable(table);
        GQRemapPipe remap(table);
        GQXFilteredImage remapped;
        r = remapped.Attach(&work_, &remap);
        if (r == 0)
            r = CopyImage(&work_, &remapped, ChannelsGray, 0, nullptr, 0);
    }
    if (r != 0) {
        OffsetPoints(points, bounds.left, bounds.top);
        EndBuild();
        return r;
    }
    // Soft edges come after the remap, which would have turned their middle levels into 0 or 255.
    DrawSoftEdges(points, kInsideValue, soft);
    OffsetPoints(points, bounds.left, bounds.top);
    r = Merge(image, bounds, mode, nullptr, feather);
    EndBuild();
    if (r == 0)
        image->SetSelectionActive(true);
    return r;
}

int GQXMaskSelect::Deselect(GQXImage* image)
{
    // No selection is a full mask that is not active, so a later intersection starts from the
    // whole picture.
    const int r = SelectAll(image);
    image->SetSelectionActive(false);
    return r;
}

int GQXMaskSelect::SelectAll(GQXImage* image)
{
    const GQRect whole = image->Bounds();
    const int r = image->FillRectValue(255, &whole, ChannelMaskPlane, 0);
    if (r == 0) {
        GQRect bounds;
        image->GetSelectionBounds(&bounds);
    }
    image->SetSelectionActive(true);
    return r;
}

void GQXMaskSelect::PutPixel(int x, int y, uint8_t value)
{
    const GQRect pixel{int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
    work_.WriteRect(&value, 1, &pixel, ChannelsGray, 1, 0);
}

uint8_t GQXMaskSelect::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= WorkWidth() || y >= WorkHeight())
        return 0;
    uint8_t value = 0;
    const GQRect pixel{int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
    work_.ReadRect(&value, 1, &pixel, ChannelsGray, 1);
    return value;
}

bool GQXMaskSelect::MarkFetched(int y)
{
    // Rows run from -1 to the mask's height, hence the shift by one.
    uint8_t& flag = rows_[y + 1];
    const bool before = flag != 0;
    flag = 1;
    return before;
}

void GQXMaskSelect::SetBorders(uint8_t value)
{
    RowCells()[-1] = value;
    RowCells()[WorkWidth()] = value;
}

uint8_t* GQXMaskSelect::GetRow(int y)
{
    uint8_t* cells = RowCells();
    const int width = WorkWidth();
    if (y < 0 || y >= WorkHeight()) {
        std::memset(cells - 1, kFillableValue, std::size_t(width) + 2);
    } else {
        // The ring's cells have no place in the work mask; the row's flag stands in for them,
        // showing them as fillable on the first fetch and as outside from then on.
        SetBorders(MarkFetched(y) ? kOutsideValue : kFillableValue);
        const GQRect row{0, int16_t(y), int16_t(width), int16_t(y + 1)};
        work_.ReadRect(cells, width, &row, ChannelsGray, 1);
        return cells;
    }
    MarkFetched(y);
    return cells;
}

int GQXMaskSelect::WriteRow(int y)
{
    if (y < 0 || y >= WorkHeight())
        return 0;
    const GQRect row{0, int16_t(y), int16_t(WorkWidth()), int16_t(y + 1)};
    return work_.WriteRect(RowCells(), WorkWidth(), &row, ChannelsGray, 1, 0);
}

int GQXMaskSelect::BeginBuild(GQXImage* image, const GQRect& rect)
{
    EndBuild();
    source_ = image;
    if (int r = work_.Create(ModeGray, int16_t(rect.Width()), int16_t(rect.Height()), nullptr))
        return r;
    // Room for one flag per row from -1 to the height and one cell per column from -1 to the
    // width: 31 by 26 takes 28 + 33 = 61 bytes. Zeroed, because a zero flag means not fetched.
    rows_ = static_cast<uint8_t*>(platform::AllocateZeroed(std::size_t(rect.Width()) + rect.Height() + 4));
    if (!rows_) {
        work_.Release();
        return 3;
    }
    return 0;
}

void GQXMaskSelect::EndBuild()
{
    work_.Release();
    platform::Release(rows_);
    // EndBuild runs again in the next BeginBuild and in the destructor, so the released pointer
    // must not be kept.
    rows_ = nullptr;
}

namespace {

void PlotWork(int x, int y, uint8_t value, void* context)
{
    static_cast<GQXMaskSelect*>(context)->PutPixel(x, y, value);
}

uint8_t TestWork(int x, int y, void* context) { return static_cast<GQXMaskSelect*>(context)->GetPixel(x, y); }

} // namespace

void GQXMaskSelect::DrawEdges(GQList* points, uint8_t value, bool soft, bool runMode)
{
    MaskPen pen(PlotWork, TestWork, this, value);
    const int count = points->Count();
    for (int i = 1; i < count; ++i) {
        const GQPoint* a = PointAt(points, i - 1);
        const GQPoint* b = PointAt(points, i);
        pen.LineTo(a->x, a->y, b->x, b->y, soft, runMode);
    }
    // Closes the outline: three points make edges 0-1, 1-2 and 2-0. An empty list draws nothing.
    if (count > 0) {
        const GQPoint* last = PointAt(points, count - 1);
        const GQPoint* first = PointAt(points, 0);
        pen.LineTo(last->x, last->y, first->x, first->y, soft, runMode);
    }
}

void GQXMaskSelect::DrawSoftEdges(GQList* points, uint8_t value, bool soft) { DrawEdges(points, value, soft, true); }

int GQXMaskSelect::Merge(GQXImage* image, const GQRect& rect, int mode, const uint8_t* table, int feather, int)
{
    // Combine reads through the attached pipes and views, so they have to live until it returns; a
    // view is declared after what it reads from and so goes before it.
    GQRemapPipe remap(table);
    GQXFilteredImage remapped;
    if (int r = remapped.Attach(&work_, &remap))
        return r;
    if (feather <= 0)
        return Combine(image, rect, mode, &remapped);

    GQRect grown = rect;
    grown.Inflate(feather, feather);
    grown.Intersect(image->Bounds());
    GQXMemoryImage spread;
    spread.SetBackground(0);
    const GQRect workRect{0, 0, int16_t(WorkWidth()), int16_t(WorkHeight())};
    // The mask's place inside the grown area: 10,5,41,31 with feather 2 grows to 8,3,43,33, so the
    // mask sits at 2,2. At the picture's left edge the growth is clipped and the offset is 0.
    GQRect at = workRect;
    at.Offset(rect.left - grown.left, rect.top - grown.top);
    std::unique_ptr<GQSmoothFilter> blur(NewBlur(feather));
    // Feathering that cannot be set up gives a merge without it, not an error; the same goes for
    // the failures below.
    if (!blur)
        return Combine(image, rect, mode, &remapped);
    WholeInsideBlur featherPipe(*blur);
    GQXFilteredImage blurred;
    blurred.SetBackground(0);
    if (spread.Create(ModeGray, image->Width(), image->Height(), nullptr) != 0 ||
        CopyImageRect(&spread, &at, &remapped, &workRect, ChannelsGray, 0, nullptr, 0) != 0 ||
        blurred.Attach(&spread, &featherPipe) != 0)
        return Combine(image, rect, mode, &remapped);
    return Combine(image, grown, mode, &blurred);
}

int GQXMaskSelect::Combine(GQXImage* image, const GQRect& rect, int mode, GQXImage* source)
{
    if (mode == kMergeReplace) {
        const GQRect whole = image->Bounds();
        if (int r = image->FillRectValue(0, &whole, ChannelMaskPlane, 0))
            return r;
    } else if (mode == kMergeIntersect) {
        if (int r = ClearOutside(image, GQRect{rect.left, rect.top, int16_t(rect.left + source->Width()),
                                                  int16_t(rect.top + source->Height())}))
            return r;
    }
    // The source's size decides how much is written; rect gives just the left and top.
    const int width = source->Width();
    const std::size_t bandBytes = std::size_t(width) * kCombineBand;
    std::unique_ptr<uint8_t, void (*)(void*)> band(static_cast<uint8_t*>(platform::Allocate(bandBytes)),
                                                   platform::Release);
    std::unique_ptr<uint8_t, void (*)(void*)> old(static_cast<uint8_t*>(platform::Allocate(bandBytes)),
                                                  platform::Release);
    if (!band || !old)
        return 3;
    for (int top = 0; top < source->Height(); top += kCombineBand) {
        const int rows = std::min(kCombineBand, source->Height() - top);
        const GQRect from{0, int16_t(top), int16_t(width), int16_t(top + rows)};
        GQRect to = from;
        to.Offset(rect.left, rect.top);
        if (int r = source->ReadRect(band.get(), width, &from, ChannelsGray, 1))
            return r;
        if (mode == kMergeIntersect) {
            if (int r = image->ReadRect(old.get(), width, &to, ChannelMaskPlane, 1))
                return r;
            // The lower level wins: 255 against 100 gives 100, so a soft edge of either mask
            // survives inside the other.
            for (std::size_t i = 0; i < std::size_t(width) * rows; ++i)
                band.get()[i] = std::min(band.get()[i], old.get()[i]);
        }
        if (int r = image->WriteRect(band.get(), width, &to, ChannelMaskPlane, 1, 0))
            return r;
    }
    return 0;
}
