/*
 * Converts bands of rows between colour modes with a short chain of row routines.
 * CreateModeChanger checks the modes and palettes, asks ChainFor for the chain, prepares a
 * ditherer for Bilevel and Indexed targets, and returns the base copier or a ChainModeChanger.
 * Convert then runs the chain: some write straight to the destination, others go through a scratch
 * band kept between calls. Because the scratch band and the ditherer belong to the object, one
 * converter serves one call at a time.
 */
#include "gqxmodechanger.h"

#include "colourkernels.h"
#include "gqdither.h"
#include "gqdithercolordiffusion.h"
#include "gqdithercolorpattern.h"
#include "gqdithercolorthreshold.h"
#include "gqdithergraydiffusion.h"
#include "gqdithergraypattern.h"

#include "platform/system/memory.h"

#include <cstring>
#include <new>

GQXModeChanger::~GQXModeChanger() { platform::Release(scratch_); }

bool GQXModeChanger::Convert(uint8_t* src, uint8_t* dst, int rows, int cols, int, int, int32_t srcStride,
                             int32_t dstStride, int srcStep, int)
{
    if (src == dst || rows <= 0)
        return true;
    // Each row copies cols * srcStep bytes, so pixels keep the source's packing and the
    // destination step plays no part. memmove allows the two places of a row to overlap.
    for (int r = 0; r < rows; ++r)
        std::memmove(dst + std::ptrdiff_t(r) * dstStride, src + std::ptrdiff_t(r) * srcStride,
                     std::size_t(cols) * srcStep);
    return true;
}

uint8_t* GQXModeChanger::GetScratch(int rows, int, int rowBytes)
{
    // The buffer only grows: after 10 rows of 300 bytes, 5 such rows reuse the same 3000 bytes.
    // Growing drops the old contents, so a pointer from an earlier call is dead, and a failure
    // leaves capacity 0 so that the next call tries again. rows * rowBytes has to fit int32_t.
    const int32_t size = int32_t(rows) * rowBytes;
    if (scratch_ && scratchCapacity_ >= size)
        return scratch_;
    platform::Release(scratch_);
    scratch_ = static_cast<uint8_t*>(platform::Allocate(size));
    scratchCapacity_ = scratch_ ? size : 0;
    return scratch_;
}

namespace {

// Nothing and None differ: Nothing yields a converter that reports success and leaves the
// destination alone, while None makes CreateModeChanger return null.
enum class Chain {
    Nothing,
    Copy,
    RGBToGray,
    Swap,
    RGBToHSV,
    RGBToYCC,
    RGBToIndexed,
    RGBToBilevel,
    GrayToRGB,
    GrayToIndexed,
    GrayToBilevel,
    HSVToRGB,
    HSVToYCC,
    HSVToIndexed,
    YCCToRGB,
    YCCToHSV,
    IndexedToRGB,
    IndexedToBGR,
    IndexedToHSV,
    IndexedToGray,
    IndexedToIndexed,
    IndexedToBilevel,
    BilevelToGray,
    BilevelToRGB,
    BilevelToIndexed,
    None, // no converter for the pair
};

Chain ChainFor(int src, int dst)
{
    // YCC is settled first because its unsupported pairs give None, where the switch below answers
    // unsupported pairs with Nothing.
    if (src == ModeYCC) {
        if (dst == ModeRGB)
            return Chain::YCCToRGB;
        if (dst == ModeHSV)
            return Chain::YCCToHSV;
        return dst == ModeYCC ? Chain::Copy : Chain::None;
    }
    if (dst == ModeYCC) {
        if (src == ModeRGB)
            return Chain::RGBToYCC;
        return src == ModeHSV ? Chain::HSVToYCC : Chain::None;
    }
    // Equal modes copy, except Indexed: the two palettes may differ, so indices go through RGB and
    // are matched again.
    if (src == dst)
        return src == ModeIndexed ? Chain::IndexedToIndexed : Chain::Copy;
    switch (src) {
    case ModeBilevel:
        switch (dst) {
        case ModeGray: return Chain::BilevelToGray;
        case ModeIndexed: return Chain::BilevelToIndexed;
        // A gray pixel has equal red, green and blue, so one chain serves both channel orders.
        case ModeRGB:
        case ModeBGR: return Chain::BilevelToRGB;
        default: return Chain::Nothing;
        }
    case ModeGray:
        switch (dst) {
        case ModeBilevel: return Chain::GrayToBilevel;
        case ModeIndexed: return Chain::GrayToIndexed;
        case ModeRGB:
        case ModeBGR: return Chain::GrayToRGB;
        default: return Chain::Nothing;
        }
    case ModeIndexed:
        switch (dst) {
        case ModeBilevel: return Chain::IndexedToBilevel;
        case ModeGray: return Chain::IndexedToGray;
        case ModeRGB: return Chain::IndexedToRGB;
        case ModeBGR: return Chain::IndexedToBGR;
        case ModeHSV: return Chain::IndexedToHSV;
        default: return Chain::Nothing;
        }
    case ModeRGB:
        switch (dst) {
        case ModeBilevel: return Chain::RGBToBilevel;
        case ModeGray: return Chain::RGBToGray;
        case ModeIndexed: return Chain::RGBToIndexed;
        case ModeBGR: return Chain::Swap;
        case ModeHSV: return Chain::RGBToHSV;
        default: return Chain::Nothing;
        }
    case ModeBGR:
        // Swapping red and blue undoes itself, so the same chain runs both ways.
        return dst == ModeRGB ? Chain::Swap : Chain::Nothing;
    case ModeHSV:
        switch (dst) {
        case ModeIndexed: return Chain::HSVToIndexed;
        case ModeRGB: return Chain::HSVToRGB;
        default: return Chain::Nothing;
        }
    default:
        return Chain::Nothing;
    }
}

// One converter for every pair that changes pixels: the chain of row
// routines is chosen by the pair.
class ChainModeChanger final : public GQXModeChanger {
public:
    // Takes ownership of ditherer, which may be null, and only borrows the palettes.
    ChainModeChanger(Chain chain, GQPalette* srcPalette, GQPalette* dstPalette, GQDither* ditherer)
        : chain_(chain), srcPalette_(srcPalette), dstPalette_(dstPalette), ditherer_(ditherer)
    {
    }
    ~ChainModeChanger() override
    {
        if (ditherer_) {
            ditherer_->End();
            delete ditherer_;
        }
    }

    bool Convert(uint8_t* src, uint8_t* dst, int rows, int cols, int y, int x, int32_t srcStride,
                 int32_t dstStride, int srcStep, int dstStep) override;

private:
    Chain chain_;
    GQPalette* srcPalette_;
    GQPalette* dstPalette_;
    GQDither* ditherer_;
};

// Runs the chain for one band. The first switch handles chains that need no scratch band; the rest
// break out to the second, where scratch is obtained before the destination is touched, so a false
// for lack of it leaves dst unwritten.
bool ChainModeChanger::Convert(uint8_t* src, uint8_t* dst, int rows, int cols, int y, int x, int32_t srcStride,
                               int32_t dstStride, int srcStep, int dstStep)
{
    if (rows <= 0 || cols <= 0)
        return true;
    const RowSpan direct{src, dst, rows, cols, srcStride, dstStride, srcStep, dstStep};
    // The source rows turned in place (HSV sources).
    const RowSpan inPlace{src, src, rows, cols, srcStride, srcStride, srcStep, srcStep};
    switch (chain_) {
    case Chain::Nothing:
    case Chain::None:
        return true;
    case Chain::Copy:
        // Only Bilevel reaches Copy with a ditherer, since CreateModeChanger makes one for Bilevel
        // targets. Its rows are copied as whole bytes: 10 columns take (10 + 7) / 8 = 2.
        if (ditherer_) // Bilevel to Bilevel: packed rows
            return GQXModeChanger::Convert(src, dst, rows, (cols + 7) / 8, y, x, srcStride, dstStride, 1, 1);
        return GQXModeChanger::Convert(src, dst, rows, cols, y, x, srcStride, dstStride, srcStep, dstStep);
    case Chain::RGBToGray: ConvertRowsRGBToGray(direct); return true;
    case Chain::Swap: SwapRowsRGBBGR(direct); return true;
    case Chain::RGBToHSV: ConvertRowsRGBToHSV(direct); return true;
    case Chain::RGBToYCC: ConvertRowsRGBToYCC(direct); return true;
    case Chain::GrayToRGB: ConvertRowsGrayToRGB(direct); return true;
    case Chain::HSVToRGB: ConvertRowsHSVToRGB(direct); return true;
    case Chain::YCCToRGB: ConvertRowsYCCToRGB(direct); return true;
    case Chain::IndexedToRGB: ConvertRowsIndexedToRGB(direct, *srcPalette_); return true;
    case Chain::BilevelToGray: UnpackBilevelRows(direct); return true;
    case Chain::RGBToIndexed: return DitherRowsToIndexed(direct, ditherer_, *dstPalette_, y);
    case Chain::HSVToYCC:
        // The source rows become RGB here, and direct then reads them from the same place; a
        // second Convert on the same rows would treat RGB as HSV.
        ConvertRowsHSVToRGB(inPlace);
        ConvertRowsRGBToYCC(direct);
        return true;
    case Chain::HSVToIndexed:
        ConvertRowsHSVToRGB(inPlace);
        return DitherRowsToIndexed(direct, ditherer_, *dstPalette_, y);
    case Chain::YCCToHSV: {
        // The destination serves as the RGB stage and is then turned to HSV in place, so the
        // second span uses dst with its stride and step on both sides.
        ConvertRowsYCCToRGB(direct);
        ConvertRowsRGBToHSV(RowSpan{dst, dst, rows, cols, dstStride, dstStride, dstStep, dstStep});
        return true;
    }
    case Chain::IndexedToBGR:
    case Chain::IndexedToHSV: {
        ConvertRowsIndexedToRGB(direct, *srcPalette_);
        const RowSpan out{dst, dst, rows, cols, dstStride, dstStride, dstStep, dstStep};
        if (chain_ == Chain::IndexedToBGR)
            SwapRowsRGBBGR(out);
        else
            ConvertRowsRGBToHSV(out);
        return true;
    }
    default:
        break;
    }
    // The chains through a scratch band.
    const int wide = cols * 3;
    switch (chain_) {
    case Chain::RGBToBilevel: {
        if (!ditherer_)
            return false;
        uint8_t* gray = GetScratch(rows, cols, cols);
        if (!gray)
            return false;
        // One gray byte per pixel is dithered in place to 0 or 255, then packed to bits; only the
        // last step writes dst.
        ConvertRowsRGBToGray(RowSpan{src, gray, rows, cols, srcStride, cols, srcStep, 1});
        DitherRowsToBilevel(RowSpan{gray, gray, rows, cols, cols, cols, 1, 1}, ditherer_, y);
        PackBilevelRows(RowSpan{gray, dst, rows, cols, cols, dstStride, 1, 1});
        return true;
    }
    case Chain::GrayToIndexed: {
        uint8_t* rgb = GetScratch(rows, cols, wide);
        if (!rgb)
            return false;
        // The indexing step is fed three samples per pixel, so gray is widened to RGB first.
        ConvertRowsGrayToRGB(RowSpan{src, rgb, rows, cols, srcStride, wide, srcStep, 3});
        return DitherRowsToIndexed(RowSpan{rgb, dst, rows, cols, wide, dstStride, 3, dstStep}, ditherer_,
                                   *dstPalette_, y);
    }
    case Chain::GrayToBilevel: {
        if (!ditherer_)
            return false;
        uint8_t* gray = GetScratch(rows, cols, cols);
        if (!gray)
            return false;
        DitherRowsToBilevel(RowSpan{src, gray, rows, cols, srcStride, cols, 1, 1}, ditherer_, y);
        PackBilevelRows(RowSpan{gray, dst, rows, cols, cols, dstStride, 1, 1});
        return true;
    }
    case Chain::IndexedToGray: {
        uint8_t* rgb = GetScratch(rows, cols, wide);
        if (!rgb)
            return false;
        ConvertRowsIndexedToRGB(RowSpan{src, rgb, rows, cols, srcStride, wide, srcStep, 3}, *srcPalette_);
        ConvertRowsRGBToGray(RowSpan{rgb, dst, rows, cols, wide, dstStride, 3, dstStep});
        return true;
    }
    case Chain::IndexedToIndexed: {
        uint8_t* rgb = GetScratch(rows, cols, wide);
        if (!rgb)
            return false;
        ConvertRowsIndexedToRGB(RowSpan{src, rgb, rows, cols, srcStride, wide, srcStep, 3}, *srcPalette_);
        return DitherRowsToIndexed(RowSpan{rgb, dst, rows, cols, wide, dstStride, 3, dstStep}, ditherer_,
                                   *dstPalette_, y);
    }
    case Chain::IndexedToBilevel: {
        if (!ditherer_)
            return false;
        uint8_t* rgb = GetScratch(rows, cols, wide);
        if (!rgb)
            return false;
        ConvertRowsIndexedToRGB(RowSpan{src, rgb, rows, cols, srcStride, wide, srcStep, 3}, *srcPalette_);
        // RGB shrinks to gray inside one buffer. Pixel c of row r moves from 3 * (r * cols + c) to
        // r * cols + c: with 4 columns, row 1 pixel 2 goes from 18 to 6, so working forward never
        // overwrites RGB that is still to be read.
        ConvertRowsRGBToGray(RowSpan{rgb, rgb, rows, cols, wide, cols, 3, 1});
        DitherRowsToBilevel(RowSpan{rgb, rgb, rows, cols, cols, cols, 1, 1}, ditherer_, y);
        PackBilevelRows(RowSpan{rgb, dst, rows, cols, cols, dstStride, 1, 1});
        return true;
    }
    case Chain::BilevelToRGB: {
        uint8_t* gray = GetScratch(rows, cols, cols);
        if (!gray)
            return false;
        UnpackBilevelRows(RowSpan{src, gray, rows, cols, srcStride, cols, 1, 1});
        ConvertRowsGrayToRGB(RowSpan{gray, dst, rows, cols, cols, dstStride, 1, dstStep});
        return true;
    }
    case Chain::BilevelToIndexed: {
        // Two bands are alive at once here and GetScratch keeps only one buffer, so gray gets its
        // own, released on success and failure alike.
        auto* gray = static_cast<uint8_t*>(platform::Allocate(std::size_t(rows) * cols));
        uint8_t* rgb = gray ? GetScratch(rows, cols, wide) : nullptr;
        bool done = false;
        if (rgb) {
            UnpackBilevelRows(RowSpan{src, gray, rows, cols, srcStride, cols, 1, 1});
            ConvertRowsGrayToRGB(RowSpan{gray, rgb, rows, cols, cols, wide, 1, 3});
            done = DitherRowsToIndexed(RowSpan{rgb, dst, rows, cols, wide, dstStride, 3, dstStep}, ditherer_,
                                       *dstPalette_, y);
        }
        platform::Release(gray);
        return done;
    }
    default:
        return true;
    }
}

} // namespace

// Kinds other than threshold and diffusion fall back to the ordered pattern. Null means no memory
// for Bilevel and Indexed, and for other modes that there is no ditherer to make.
GQDither* CreateDitherer(int dstMode, DitherKind ditherKind)
{
    if (dstMode == ModeIndexed) {
        if (ditherKind == DitherThreshold)
            return new (std::nothrow) GQDitherColorThreshold;
        if (ditherKind == DitherDiffusion)
            return new (std::nothrow) GQDitherColorDiffusion;
        return new (std::nothrow) GQDitherColorPattern6;
    }
    if (dstMode == ModeBilevel) {
        if (ditherKind == DitherThreshold)
            return new (std::nothrow) GQDitherGrayPatternThreshold;
        if (ditherKind == DitherDiffusion)
            return new (std::nothrow) GQDitherGrayDiffusion;
        return new (std::nothrow) GQDitherGrayPatternBayer;
    }
    return nullptr;
}

GQXModeChanger* CreateModeChanger(int srcMode, GQPalette* srcPalette, int dstMode, GQPalette* dstPalette,
                                  DitherKind ditherKind)
{
    if (!IsValidColourMode(srcMode) || !IsValidColourMode(dstMode))
        return nullptr;
    const Chain chain = ChainFor(srcMode, dstMode);
    if (chain == Chain::None)
        return nullptr;
    // A palette is demanded only when the chain changes pixels; a Nothing chain is accepted
    // without one.
    if ((srcMode == ModeIndexed && !srcPalette && chain != Chain::Nothing) ||
        (dstMode == ModeIndexed && !dstPalette && chain != Chain::Nothing))
        return nullptr;
    GQDither* ditherer = nullptr;
    // The target mode alone decides this, so Bilevel copies and Nothing chains get a ditherer too.
    if (dstMode == ModeIndexed || dstMode == ModeBilevel) {
        ditherer = CreateDitherer(dstMode, ditherKind);
        if (!ditherer)
            return nullptr;
        const bool colour = dstMode == ModeIndexed && dstPalette;
        // Init runs once, before the first Convert. The ditherer is handed pointers into
        // dstPalette, and the map is null if the palette has not built it yet.
        ditherer->Init(12288, colour ? dstPalette->InverseMap() : nullptr, colour ? dstPalette->Entries() : nullptr);
    }
    // A plain copy needs just the base class. Bilevel copies have a ditherer and go on to
    // ChainModeChanger, which counts packed bytes.
    if (chain == Chain::Copy && !ditherer)
        return new (std::nothrow) GQXModeChanger;
    auto* changer = new (std::nothrow) ChainModeChanger(chain, srcPalette, dstPalette, ditherer);
    // Ownership of the ditherer passes only to a changer that exists, so on failure it is ended
    // and deleted here.
    if (!changer && ditherer) {
        ditherer->End();
        delete ditherer;
    }
    return changer;
}
