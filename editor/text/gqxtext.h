#pragma once
// One piece of text placed on a picture: its characters (lines ended by CR
// LF, as an edit box gives them), font, colour and rectangle. It measures
// itself on the screen and renders itself into a new image whose mask plane
// holds the glyphs' coverage, so merging that image paints the text in its
// colour.
#include "gqxfontinfo.h"

#include "framework/text/gqrect.h"
#include "framework/text/gqstring.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class GQXImage;
class GQXImageView;
class QFont;
class QPainter;
class QRectF;
class QString;
class QWidget;

// The text drawn black on white at q times the picture's size, one bit a
// pixel (set = text), rows top-down, the leftmost pixel in the top bit.
struct TextRenderRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    int32_t scale = 1; // q: subpixels per picture pixel, each way
    uint8_t colour[3] = {};

    // bytesPerRow x height cleared bits; false when memory runs out.
    bool AllocateBits();
    uint8_t* Row(int y) { return bits_.get() + std::size_t(y) * std::size_t(bytesPerRow); }
    const uint8_t* Row(int y) const { return bits_.get() + std::size_t(y) * std::size_t(bytesPerRow); }

private:
    struct Release {
        void operator()(uint8_t* bits) const;
    };
    // From the platform's allocator: a bitmap of megabytes faults in a few
    // huge pages rather than thousands of small ones.
    std::unique_ptr<uint8_t, Release> bits_;
};

// The largest bitmap rendered: a side and the subpixels in all. Larger texts
// are rendered at a smaller q.
inline constexpr int32_t kTextRenderMaxSide = 32767;
inline constexpr int64_t kTextRenderMaxSubpixels = int64_t(64) << 20;

class GQXText {
public:
    GQXText();
    virtual ~GQXText() = default;

    // A new image the size of rect, in the current image's mode and palette,
    // filled with the text colour, its mask the coverage; null on failure
    // (kPictureNotCompleted shown when the rendering itself failed).
    virtual GQXImage* RenderToImage(GQXImage* current, const GQRect& rect);
    void MoveTo(int x, int y) { Offset(x - rect_.left, y - rect_.top); }
    void MoveTo(GQPoint point) { MoveTo(point.x, point.y); }
    virtual void Offset(int dx, int dy);
    void Offset(GQPoint by) { Offset(by.x, by.y); }
    void SetSize(GQPoint size) { SetSize(size.x, size.y); }
    virtual void SetSize(int width, int height);
    // Draws the text into view at the view's zoom while it is being placed:
    // rect in picture coordinates, clip in client coordinates. painter is
    // one open on the view's window surface; null paints the surface itself.
    virtual void DrawOnView(GQXImageView* view, QPainter* painter, const GQRect& rect, const GQRect& clip) const;
    // Draws at q times the size into record; 0 on success, 1 on failure.
    virtual int RenderBits(GQXImage* image, TextRenderRecord& record);
    // Measures the lines with the window's font metrics; nothing without a window.
    virtual void Layout(QWidget* window);
    // 1 + the carriage returns in the text.
    virtual int LineCount() const;
    // Line index without its line end; empty out of range.
    virtual GQString GetLine(int index) const;
    // The stored text in colour inside rect, breaking only at its own line ends.
    virtual void DrawLines(QPainter& painter, const LOGFONT& font, const QRectF& rect, const uint8_t colour[3]) const;

    void SetText(const GQString& text) { text_ = text; }
    const GQString& GetText() const { return text_; }
    void SetColour(const uint8_t rgb[3]);
    const uint8_t* GetColour() const { return colour_; }
    void SetFontInfo(const GQXFontInfo& info) { font_ = info; }
    GQXFontInfo GetFontInfo() const { return font_; }
    // Layout, then the rectangle takes the measured extent.
    void LayoutFor(QWidget* window);

    const GQRect& Rect() const { return rect_; }
    void SetRect(const GQRect& rect) { rect_ = rect; }
    const GQRect& LayoutRect() const { return layout_; }
    int16_t Supersampling() const { return supersampling_; }

    // font with its height times num / den, rounded half away from zero.
    static LOGFONT ScaledLogFont(const LOGFONT& font, int num, int den);
    // The font a record describes, at its pixel height.
    static QFont FontFrom(const LOGFONT& font);

protected:
    // The coverage of record into image's mask plane; false on failure.
    bool WriteCoverageMask(GQXImage* image, const TextRenderRecord& record) const;

private:
    static void DrawLinesWith(QPainter& painter, const QFont& font, const QRectF& rect, const uint8_t colour[3],
                              const QString& text);
    QString DrawnText() const;

    GQString text_;
    GQRect rect_{};
    GQRect layout_{};
    uint8_t colour_[3] = {0, 0, 0};
    GQXFontInfo font_;
    int16_t supersampling_ = 8;
};
