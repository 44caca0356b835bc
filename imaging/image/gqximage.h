#pragma once
// The abstract image. Pixels leave an image only through ReadRect and enter
// it only through WriteRect, as rectangles copied to or from a buffer that
// the caller owns. Stores hold pixels; views hold a source (never owned) and
// compute the asked rectangle from it on demand, so views stack freely.
//
// Results: 0 success, 2 bad argument or cancelled, 3 out of memory or not
// supported, 9 detail latched in the image (TakeLastError), 10 tile memory.
// Reading outside an image gives its background byte (0 for the mask plane);
// writing outside drops the outside part.
#include "channelmask.h"
#include "colourmode.h"

#include "framework/text/gqrect.h"

#include <cstdint>
#include <new>

class GQPalette;
class GQXProgress;

inline constexpr int ImageOk = 0;
inline constexpr int ImageBadArgument = 2;
inline constexpr int ImageNoMemory = 3;
inline constexpr int ImageErrorLatched = 9;
inline constexpr int ImageTileMemoryError = 10;

// A ReadRect flag: the caller sweeps the image once, in order, reading each
// pixel a few times at most (a copy, a turn reading its source). A store that
// keeps its memory in order of use leaves what it reads where it stood in
// that order, so that under pressure it gives up what the sweep has passed
// before what the sweep has yet to read. Views pass it on to their sources.
inline constexpr uint32_t ReadInPassing = 0x100;

class GQXImage {
public:
    GQXImage() = default;
    // Copies mode, size, resolution, channel flags and (its own copy of) the palette.
    GQXImage(const GQXImage& other);
    GQXImage& operator=(const GQXImage&) = delete;

    // A new image with the same pixels, or null.
    virtual GQXImage* Clone() const;
    virtual ~GQXImage();
    // Creates this image like the source and copies every pixel into it.
    virtual int CopyFrom(GQXImage* source, GQXProgress* progress);
    virtual int Create(ColourMode mode, int16_t width, int16_t height, const GQPalette* palette);
    // Stores free their pixels, views forget their source.
    virtual void Release();

    // buffer holds the rectangle's top-left pixel first, rows stride bytes
    // apart; flags are passed on to the store (callers pass 1, with
    // ReadInPassing for a sweep).
    virtual int ReadRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    // With useMask, an active selection and a mask plane, the new pixels are
    // blended into the old by the mask. The buffer may be reordered during the
    // call but holds the same pixels afterwards.
    virtual int WriteRect(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags,
                          int32_t useMask);
    // colour: R, G, B.
    virtual int FillRectColor(const uint8_t* colour, const GQRect* rect, ChannelMask mask, int32_t useMask);
    // Sets every byte of every pixel to value & 255 (Indexed: palette entry value).
    virtual int FillRectValue(uint32_t value, const GQRect* rect, ChannelMask mask, int32_t useMask);
    // Preferred block size for copies: at most 128.
    virtual int16_t GetTileWidth();
    virtual int16_t GetTileHeight();
    // True when a read of one row costs about its bytes (a store holding its
    // rows whole in memory, or a window onto one): resampling views then read
    // only the source rows they keep. Tiles and computed views read best in blocks.
    virtual bool ReadsSingleRowsCheaply() { return false; }
    virtual void SetBackground(uint8_t value);
    virtual uint8_t GetBackground();

    // The selection lives in the store that has a mask plane; views forward
    // these to their source, in the source's coordinates.
    virtual void GetSelectionBounds(GQRect* out);
    virtual void SetSelectionBounds(const GQRect* bounds);
    virtual bool IsSelectionBoundsSet();
    virtual void SetSelectionBoundsSet(bool set);
    virtual bool IsSelectionActive();
    virtual void SetSelectionActive(bool active);
    virtual uint32_t GetSelectionTag();
    virtual void SetSelectionTag(uint32_t tag);
    // The bounding box of the non-zero mask bytes; (width, 0, 1, height) for an empty mask.
    virtual void ComputeMaskBounds(GQRect* out);
    virtual bool IsPointSelected(const GQPoint* point);

    // Clip to the image (background fill outside on reads), then the raw form.
    virtual int ReadClipped(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    virtual int WriteClipped(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    // rect lies inside the image. The base forwards to the source.
    virtual int ReadRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    virtual int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    // Size, mode, resolution, channel flags and a copy of the other's palette.
    virtual void CopyAttributes(const GQXImage* other);
    virtual void FillPixelRun(uint8_t* buffer, int16_t count, ChannelMask mask, const uint8_t* pixel);
    virtual void FillByteRun(uint8_t* buffer, int32_t count, ChannelMask mask, const uint8_t* bytes);

    // Latches code and returns 9; TakeLastError returns it and clears it.
    int SetLastError(int32_t code);
    int32_t TakeLastError();
    // mode 0 shrinks, mode 1 grows the rectangle to this image's aspect ratio.
    void FitRect(GQRect* rect, int16_t mode);

    ColourMode Mode() const { return mode_; }
    int16_t Width() const { return width_; }
    int16_t Height() const { return height_; }
    uint16_t Resolution() const { return resolution_; }
    void SetResolution(uint16_t dpi) { resolution_ = dpi; }
    ChannelMask ChannelFlags() const { return channels_; }
    ChannelMask ColourChannels() const { return channels_ & ChannelsColour; }
    bool HasMaskPlane() const { return (channels_ & ChannelMaskPlane) != 0; }
    const GQPalette* Palette() const { return palette_; }
    GQPalette* Palette() { return palette_; }
    GQXImage* Source() const { return source_; }
    GQRect Bounds() const { return GQRect{0, 0, width_, height_}; }
    // A Bilevel image's requests, for its colour and its mask plane alike,
    // carry packed rows: 8 pixels a byte, the leftmost in the top bit.
    bool PacksRows() const { return mode_ == ModeBilevel; }
    // Bytes of one request row of width pixels.
    int32_t RequestRowBytes(int width, ChannelMask mask) const;

protected:
    // Replaces the palette by a copy of palette (null: none); false when memory runs out.
    bool SetPaletteCopy(const GQPalette* palette);
    void DeletePalette();
    // For stores: a copy by the copy constructor, or null when it cannot be
    // allocated or did not get the pixels the original has.
    template <class Store>
    static GQXImage* CloneStore(const Store& original)
    {
        auto* copy = new (std::nothrow) Store(original);
        if (copy && original.HasPixels() && !copy->HasPixels()) {
            delete copy;
            return nullptr;
        }
        return copy;
    }
    // For stores: a request for planes this image lacks. No mask plane reads
    // as nothing selected and takes no writes; more colour planes than the
    // rows hold are refused (2) rather than run past them. -1: not such a request.
    int TransferMissingPlanes(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, bool write);

    ColourMode mode_ = ModeRGB;
    int16_t width_ = 0;
    int16_t height_ = 0;
    uint16_t resolution_ = 75;
    ChannelMask channels_ = 0;
    GQPalette* palette_ = nullptr;
    GQXImage* source_ = nullptr;
    int32_t lastError_ = 0;
    uint8_t background_ = 0xFF;

private:
    struct Clip;
    Clip ClipRequest(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask mask) const;
    int MoveShifted(const Clip& c, int32_t stride, ChannelMask mask, uint32_t flags, bool write);
    int WriteBlended(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags);
    // Writes one tile of pixels over rect block by block.
    int FillByTile(const uint8_t* pixel, int bytesPerPixel, const GQRect* rect, ChannelMask mask, int32_t useMask);
};
