/*
 * Measures a text, draws it zoomed on a view and renders it into a new image. Measuring and both
 * kinds of drawing split the text through GetLine, so they agree on where lines break. Rendering
 * has a fixed order: RenderToImage creates the image and picks a scale, RenderBits sizes the
 * record and draws one-bit glyphs at that scale, the image is filled with the text colour, and
 * WriteCoverageMask turns the bits into the mask. The glyph shapes therefore live in the mask, not
 * in the colour channels.
 */
#include "gqxtext.h"

#include "gqximageview.h"

#include "imaging/tiles/gqxtmmimage.h"
#include "platform/system/memory.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Rows of coverage handed to the image at once.
constexpr int64_t kCoverageBandBytes = int64_t(256) << 10;

int16_t Clamp16(int64_t value) { return int16_t(std::clamp<int64_t>(value, -32768, 32767)); }

// The set bits of each byte value.
constexpr std::array<uint8_t, 256> kSetBits = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = uint8_t(std::popcount(unsigned(v)));
    return table;
}();

QString FromText(const GQString& text) { return QString::fromUtf8(text.CStr()); }

} // namespace

GQXText::GQXText() = default;

// Moves the placed and the measured rectangle together. Edges are clamped one by one, so a
// rectangle pushed past the 16-bit range gets narrower instead of wrapping round: 32700 to 32750
// moved by 50 becomes 32750 to 32767.
void GQXText::Offset(int dx, int dy)
{
    rect_ = GQRect{Clamp16(rect_.left + dx), Clamp16(rect_.top + dy), Clamp16(rect_.right + dx),
                   Clamp16(rect_.bottom + dy)};
    layout_ = GQRect{Clamp16(layout_.left + dx), Clamp16(layout_.top + dy), Clamp16(layout_.right + dx),
                     Clamp16(layout_.bottom + dy)};
}

void GQXText::SetSize(int width, int height)
{
    rect_.right = Clamp16(rect_.left + width);
    rect_.bottom = Clamp16(rect_.top + height);
}

void GQXText::SetColour(const uint8_t rgb[3]) { std::copy(rgb, rgb + 3, colour_); }

int GQXText::LineCount() const
{
    const char* text = text_.CStr();
    // Carriage returns alone separate lines. An empty text has one line, and "a\r\nb\r\n" has
    // three, the last of them empty.
    return 1 + int(std::count(text, text + text_.GetLength(), '\r'));
}

GQString GQXText::GetLine(int index) const
{
    if (index < 0 || index >= LineCount())
        return GQString();
    const std::string_view text(text_.CStr(), std::size_t(text_.GetLength()));
    std::size_t start = 0;
    for (int line = 0; line < index; ++line) {
        start = text.find('\r', start) + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    const std::size_t end = std::min(text.find('\r', start), text.size());
    return GQString(std::string(text.substr(start, end - start)).c_str());
}

QString GQXText::DrawnText() const
{
    QStringList lines;
    for (int i = 0; i < LineCount(); ++i)
        lines << FromText(GetLine(i));
    return lines.join(QLatin1Char('\n'));
}

QFont GQXText::FontFrom(const LOGFONT& record)
{
    QFont font(QString::fromUtf8(record.lfFaceName));
    // Qt refuses a pixel size below 1, and the sign of the height is dropped. On the next line a
    // weight of 0 counts as normal, 400.
    font.setPixelSize(std::max(1, std::abs(record.lfHeight)));
    font.setWeight(QFont::Weight(std::clamp(record.lfWeight ? record.lfWeight : 400, 1, 1000)));
    font.setItalic(record.lfItalic != 0);
    font.setUnderline(record.lfUnderline != 0);
    font.setStrikeOut(record.lfStrikeOut != 0);
    return font;
}

void GQXText::Layout(QWidget* window)
{
    if (!window)
        return;
    const QFont font = FontFrom(font_.LogFont());
    const QFontMetrics metrics(font, window);
    // Advances have fractions: a width rounded down would break the widest line in two below.
    const QFontMetricsF exact(font, window);
    int widest = 0, tallest = 0;
    QStringList lines;
    for (int i = 0; i < LineCount(); ++i) {
        QString line = FromText(GetLine(i));
        // A space stands in for an empty line, so that it is measured with a width and a full line
        // height.
        if (line.isEmpty())
            line = QStringLiteral(" ");
        widest = std::max(widest, int(std::ceil(exact.horizontalAdvance(line))));
        tallest = std::max(tallest, metrics.height());
        lines << line;
    }
    // Word-wrapped to the widest line, the lines only stack; each break is one.
    const QRect needed = metrics.boundingRect(QRect(0, 0, widest, tallest), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                              lines.join(QLatin1Char('\n')));
    int right = std::max(widest, needed.width());
    // Slanted glyphs lean past their advance width, so italics get half an average character more.
    if (font_.LogFont().lfItalic)
        right += metrics.averageCharWidth() / 2;
    layout_ = GQRect{0, 0, Clamp16(right), Clamp16(std::max(tallest, needed.height()))};
}

void GQXText::LayoutFor(QWidget* window)
{
    Layout(window);
    // The measured rectangle starts at 0, 0, so an earlier position is lost and the text has to be
    // moved into place afterwards with Offset. Without a window the previous measurement is used.
    rect_ = layout_;
}

void GQXText::DrawLinesWith(QPainter& painter, const QFont& font, const QRectF& rect, const uint8_t colour[3],
                            const QString& text)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(colour[0], colour[1], colour[2]));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Without a word-wrap flag lines break only at the line feeds, and glyphs that overhang the
    // rectangle are not cut off.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextExpandTabs, text);
    painter.restore();
}

void GQXText::DrawLines(QPainter& painter, const LOGFONT& font, const QRectF& rect, const uint8_t colour[3]) const
{
    DrawLinesWith(painter, FontFrom(font), rect, colour, DrawnText());
}

LOGFONT GQXText::ScaledLogFont(const LOGFONT& font, int num, int den)
{
    LOGFONT scaled = font;
    if (den < 1)
        return scaled;
    // Rounds halves away from zero, using doubled 64-bit values: -25 at 1/2 gives twice = -50,
    // then -((50 + 2) / 4) = -13. Just the height is scaled; the other fields are copied.
    const int64_t twice = 2 * int64_t(font.lfHeight) * num;
    const int64_t rounded = twice >= 0 ? (twice + den) / (2 * int64_t(den)) : -((-twice + den) / (2 * int64_t(den)));
    scaled.lfHeight = int32_t(std::clamp<int64_t>(rounded, INT32_MIN, INT32_MAX));
    return scaled;
}

void GQXText::DrawOnView(GQXImageView* view, QPainter* painter, const GQRect& rect, const GQRect& clip) const
{
    if (!view)
        return;
    int16_t num, den;
    view->GetZoom(num, den);
    const LOGFONT scaled = ScaledLogFont(font_.LogFont(), num, den);
    GQRect client;
    view->ImageRectToClient(rect, client);
    // The clip is used as client coordinates as it stands, whereas rect is in image coordinates
    // and has to be converted first.
    const QRect clipRect(clip.left, clip.top, clip.Width(), clip.Height());
    const QRectF at(client.left, client.top, client.Width(), client.Height());
    if (painter) {
        painter->save();
        painter->setClipRect(clipRect, Qt::IntersectClip);
        DrawLines(*painter, scaled, at, colour_);
        painter->restore();
        return;
    }
    QImage* surface = view->WindowSurface();
    if (!surface)
        return;
    {
        // The inner block ends this painter before the view is told that its surface has changed.
        QPainter own(surface);
        own.setClipRect(clipRect);
        DrawLines(own, scaled, at, colour_);
    }
    view->SurfaceChanged(clipRect);
}

void TextRenderRecord::Release::operator()(uint8_t* bits) const { platform::Release(bits); }

bool TextRenderRecord::AllocateBits()
{
    // Needs bytesPerRow and height to be set. Zeroed memory matters: subpixels the glyphs do not
    // touch must read as clear. The matching platform release is in the record's deleter.
    bits_.reset(static_cast<uint8_t*>(platform::AllocateZeroed(std::size_t(bytesPerRow) * std::size_t(height))));
    return bits_ != nullptr;
}

int GQXText::RenderBits(GQXImage* image, TextRenderRecord& record)
{
    const int32_t q = std::max(1, record.scale);
    // Computed in 64 bits and checked before anything is allocated or narrowed to 32 bits. The
    // result is 0 on success and 1 on failure.
    const int64_t width = int64_t(image->Width()) * q, height = int64_t(image->Height()) * q;
    if (width < 1 || height < 1 || width > kTextRenderMaxSide || height > kTextRenderMaxSide ||
        width * height > kTextRenderMaxSubpixels)
        return 1;
    record.width = int32_t(width);
    record.height = int32_t(height);
    // Rows of whole 32-bit words, as a one-bit image drawn in place wants them.
    record.bytesPerRow = int32_t((width + 31) / 32 * 4);
    if (!record.AllocateBits())
        return 1;
    LOGFONT scaled = font_.LogFont();
    scaled.lfHeight *= q;
    QFont font = FontFrom(scaled);
    // Hard glyph edges: the coverage comes from the subpixels, not from the font's own smoothing.
    font.setStyleStrategy(QFont::NoAntialias);
    // Drawn once, straight into the record's bits: clear is white, set is black (text).
    QImage bits(record.Row(0), int(width), int(height), record.bytesPerRow, QImage::Format_Mono);
    // The image borrows the record's memory and does not free it, so the drawing stays in the
    // record after this image is gone.
    if (bits.isNull())
        return 1;
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const uint8_t black[3] = {0, 0, 0};
    QPainter painter;
    if (!painter.begin(&bits))
        return 1;
    DrawLinesWith(painter, font, QRectF(0, 0, qreal(width), qreal(height)), black, DrawnText());
    return painter.end() ? 0 : 1;
}

bool GQXText::WriteCoverageMask(GQXImage* image, const TextRenderRecord& record) const
{
    const int q = std::max(1, record.scale);
    const int w = std::min(record.width / q, int(image->Width())), h = std::min(record.height / q, int(image->Height()));
    const bool packed = image->Mode() == ModeBilevel && q == 1;
    // Whole bands of rows go to the image at once.
    const int bandRows = int(std::clamp<int64_t>(kCoverageBandBytes / std::max(w, 1), 1, std::max(h, 1)));
    std::vector<uint8_t> band;
    try {
        band.resize(std::size_t(std::max(w, 1)) * std::size_t(bandRows));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        // The eight-fold case below adds to what the row already holds, so the counts of the
        // previous band must be cleared.
        std::fill(band.begin(), band.end(), 0);
        for (int y = top; y < top + rows; ++y) {
            uint8_t* row = &band[std::size_t(y - top) * std::size_t(w)];
            const uint8_t* src = record.Row(y * q);
            if (packed) {
                // One bit per pixel is copied as it is. The stride stays w bytes, as WriteRect is
                // told, though just the first (w + 7) / 8 of them carry bits.
                std::copy(src, src + (w + 7) / 8, row);
            } else if (q == 8) {
                // A picture pixel's eight subpixels of a row are one byte: its set bits counted, row by row.
                for (int sy = 0; sy < 8; ++sy) {
                    const uint8_t* bits = src + std::size_t(sy) * std::size_t(record.bytesPerRow);
                    for (int x = 0; x < w; ++x)
                        row[x] = uint8_t(row[x] + kSetBits[bits[x]]);
                }
                // The count of a pixel's 64 subpixels fits a byte until here; scaling maps 64 to
                // 255 and 32 to 127.
                for (int x = 0; x < w; ++x)
                    row[x] = uint8_t(row[x] * 255 / 64);
            } else {
                // Coverage: the share of the q x q subpixels that the glyphs set.
                for (int x = 0; x < w; ++x) {
                    int set = 0;
                    for (int sy = 0; sy < q; ++sy) {
                        // The leftmost subpixel is the highest bit of a byte: sx = 10 is bit 5 of
                        // byte 1. At q = 4, four set subpixels of 16 give 4 * 255 / 16 = 63.
                        const uint8_t* bits = src + std::size_t(sy) * std::size_t(record.bytesPerRow);
                        for (int sx = x * q; sx < x * q + q; ++sx)
                            set += (bits[sx >> 3] >> (7 - (sx & 7))) & 1;
                    }
                    row[x] = uint8_t(set * 255 / (q * q));
                }
            }
        }
        const GQRect rect{0, int16_t(top), int16_t(w), int16_t(top + rows)};
        if (image->WriteRect(band.data(), w, &rect, ChannelMaskPlane, 1, 0) != ImageOk)
            return false;
    }
    // Set once all bands are written; a failed write returns earlier and leaves it alone.
    image->SetSelectionActive(true);
    return true;
}

GQXImage* GQXText::RenderToImage(GQXImage* current, const GQRect& rect)
{
    if (!current)
        return nullptr;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    auto image = std::make_unique<GQXTmmImage>();
    if (width < 1 || height < 1 || image->Create(current->Mode(), int16_t(width), int16_t(height), current->Palette()) != ImageOk)
        return nullptr;
    // Bilevel and Indexed pictures take hard edges; others the largest
    // supersampling that keeps the bitmap within its bounds.
    int q = current->Mode() == ModeBilevel || current->Mode() == ModeIndexed ? 1 : supersampling_;
    // Stops at 1 at the latest; if even that is too large, RenderBits checks the same bounds and
    // fails.
    while (q > 1 && (int64_t(width) * q > kTextRenderMaxSide || int64_t(height) * q > kTextRenderMaxSide ||
                     int64_t(width) * height * q * q > kTextRenderMaxSubpixels))
        --q;
    TextRenderRecord record;
    record.scale = q;
    std::copy(colour_, colour_ + 3, record.colour);
    if (RenderBits(image.get(), record) != 0) {
        platform::ShowMessage(quelvarstrings::kPictureNotCompleted);
        return nullptr;
    }
    // The whole image gets the text colour, edges included, so partly covered pixels carry the
    // pure colour and their softness comes from the mask.
    const GQRect whole = image->Bounds();
    if (image->FillRectColor(colour_, &whole, image->ColourChannels(), 0) != ImageOk ||
        !WriteCoverageMask(image.get(), record))
        return nullptr;
    // Ownership passes to the caller here; on the earlier null returns the image is freed
    // automatically.
    return image.release();
}
