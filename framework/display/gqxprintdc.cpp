/*
 * Prints pictures and captions through a QPainter that is either the caller's or the context's
 * own, begun on an attached printer. DrawImageAt picks a resolution and has the picture drawn into
 * the DC image, where WriteRaw gathers the rows and End paints them with one drawImage. The origin
 * is set between Begin and End, and the row block outlives both for the next picture. Document and
 * page calls return 1 for success and 0 for failure, while picture calls return 0 for success.
 */
#include "gqxprintdc.h"

#include "devicerows.h"

#include "imaging/image/pixeltables.h"
#include "platform/system/memory.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr unsigned AppTitleString = 57344;
// What a shortened caption ends with; the string tables have none.
constexpr unsigned CaptionSuffixString = 144;
constexpr int32_t MaxImageSide = INT16_MAX;

int64_t Scaled(int64_t value, int64_t numerator, int64_t denominator) { return value * numerator / denominator; }

QString ToQString(const GQString& text) { return QString::fromUtf8(text.CStr()); }

// The caption font at resolution dpi; false when it has no size.
bool CaptionFont(int resolution, int pointSize, QFont* font)
{
    // A point is 1/72 inch: 10 points at 600 dpi give 6000 / 72 = 83 pixels. A size in pixels
    // keeps Qt from applying a device resolution of its own.
    const int pixels = resolution * pointSize / 72;
    if (pixels <= 0)
        return false;
    *font = QFont(QStringLiteral("Arial"));
    font->setPixelSize(pixels);
    font->setWeight(QFont::Normal);
    return true;
}

// Cuts the last count characters of a UTF-8 text.
void CutCharacters(GQString& text, int count)
{
    int length = text.GetLength();
    const char* bytes = text.CStr();
    int end = length;
    for (int i = 0; i < count && end > 0; ++i) {
        --end;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so that a character is
        // cut whole: a two-byte one goes in a single round. A text of fewer than count characters
        // ends up empty.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
    }
    text = text.Left(end);
}
} // namespace

// gathered_ only borrows rows_, as a QImage made over a caller's buffer does not free it, so the
// block is released here.
GQXPrintDCImage::~GQXPrintDCImage() { platform::Release(rows_); }

int16_t GQXPrintDCImage::SetSourceResolution(int16_t dpi)
{
    sourceResolution_ = dpi;
    SetResolution(uint16_t(dpi));
    return dpi;
}

int GQXPrintDCImage::Begin(QPainter* dc, const GQRect& rect)
{
    auto* printer = dc ? dynamic_cast<QPrinter*>(dc->device()) : nullptr;
    gray_ = printer && printer->colorMode() == QPrinter::GrayScale;
    Shape(rect, gray_ ? ModeGray : ModeBGR, gray_ ? ChannelsGray : ChannelsRGB);
    originX_ = rect.left;
    originY_ = rect.top;
    written_ = false;
    gathered_ = QImage();
    if (!rect.IsEmpty()) {
        // QImage needs rows that start on 4-byte boundaries: a gray row of 5 pixels takes (5 + 3)
        // & ~3 = 8 bytes, a colour row 20.
        const int bytesPerLine = gray_ ? (rect.Width() + 3) & ~3 : 4 * rect.Width();
        const std::size_t bytes = std::size_t(bytesPerLine) * rect.Height();
        // One block serves picture after picture: a fresh one costs its pages' first touch each time.
        if (bytes > rowsBytes_) {
            platform::Release(rows_);
            rows_ = platform::Allocate(bytes);
            // After a failed allocation the size goes back to 0, so that the next Begin allocates
            // again instead of using a null block.
            rowsBytes_ = rows_ ? bytes : 0;
            if (!rows_)
                return ImageNoMemory;
        }
        // White is every byte 255 in both forms.
        std::memset(rows_, 0xFF, bytes);
        gathered_ = QImage(static_cast<uchar*>(rows_), rect.Width(), rect.Height(), bytesPerLine,
                           gray_ ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        if (gathered_.isNull())
            return ImageNoMemory;
    }
    printer_ = dc;
    return 0;
}

int GQXPrintDCImage::WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t)
{
    if (!printer_ || gathered_.isNull())
        return SetLastError(ImageNoMemory);
    // The copy hands over whole pixels of this image's own mode.
    const int n = ChannelCount(mask);
    if (n != (gray_ ? 1 : 3))
        return SetLastError(ImageBadArgument);
    // rect is in this image's own pixels and is not clipped here, so it has to lie inside the
    // image; buffer starts with rect's top row.
    for (int y = rect->top; y < rect->bottom; ++y, buffer += stride) {
        uchar* row = gathered_.scanLine(y);
        if (gray_)
            std::copy_n(buffer, rect->Width(), row + rect->left);
        else
            BgrToDevicePixels(row + 4 * rect->left, buffer, rect->Width());
    }
    written_ = true;
    return 0;
}

void GQXPrintDCImage::End()
{
    if (printer_ && written_ && printer_->isActive() && sourceResolution_ > 0) {
        const int64_t d = printer_->device()->logicalDpiX();
        const int64_t s = sourceResolution_;
        // Both edges are scaled, not the width, so that pictures that touch in source units also
        // touch on paper. From 150 to 200 dpi, origin 10 and width 5 become 13 to 20, 7 units,
        // where the width alone would give 6.
        const int64_t left = Scaled(originX_, d, s), top = Scaled(originY_, d, s);
        const int64_t right = Scaled(int64_t(originX_) + width_, d, s);
        const int64_t bottom = Scaled(int64_t(originY_) + height_, d, s);
        printer_->drawImage(QRect(int(left), int(top), int(right - left), int(bottom - top)), gathered_);
    }
    printer_ = nullptr;
    gathered_ = QImage();
    written_ = false;
}

void GQXPrintDC::ReadPage(QPaintDevice* device)
{
    image_.SetSourceResolution(xResolution_);
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer) {
        pageWidth_ = width_, pageHeight_ = height_;
        pageOffsetX_ = pageOffsetY_ = 0;
        return;
    }
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    pageWidth_ = int32_t(paper.width());
    pageHeight_ = int32_t(paper.height());
    pageOffsetX_ = int32_t(page.left() - paper.left());
    pageOffsetY_ = int32_t(page.top() - paper.top());
}

void GQXPrintDC::Attach(QPainter* dc)
{
    // With a caller's painter there is no printer to begin or end: StartDoc and EndDoc then leave
    // the job to the painter's owner.
    printer_ = nullptr;
    GQXDisplayContext::Attach(dc);
    ReadPage(dc ? dc->device() : nullptr);
}

void GQXPrintDC::Attach(QPrinter* printer)
{
    printer_ = printer;
    AttachDevice(&painter_, printer);
    ReadPage(printer);
}

void GQXPrintDC::Detach()
{
    GQXDisplayContext::Detach();
    printer_ = nullptr;
}

QPaintDevice* GQXPrintDC::Device()
{
    // Before StartDoc the context's painter is not on a device yet, so the printer itself is
    // given; FitCaption can then measure before the document starts.
    if (printer_)
        return printer_;
    return dc_ ? dc_->device() : nullptr;
}

int GQXPrintDC::StartDoc(const GQString* name)
{
    if (!printer_)
        return dc_ && dc_->isActive() ? 1 : 0;
    GQString docName;
    if (name && !name->IsEmpty())
        docName = *name;
    else
        docName.LoadString(AppTitleString);
    printer_->setDocName(ToQString(docName));
    pageEnded_ = false;
    return painter_.begin(printer_) ? 1 : 0;
}

int GQXPrintDC::StartPage()
{
    if (!dc_ || !dc_->isActive())
        return 0;
    // Beginning the painter opens the first page, so newPage is due only after an EndPage. It
    // waits for the next StartPage, or the document would end in a blank page.
    if (printer_ && pageEnded_) {
        pageEnded_ = false;
        return printer_->newPage() ? 1 : 0;
    }
    return 1;
}

int GQXPrintDC::EndPage()
{
    pageEnded_ = true;
    return dc_ && dc_->isActive() ? 1 : 0;
}

int GQXPrintDC::EndDoc(bool abort)
{
    if (!printer_)
        return 1;
    if (!painter_.isActive())
        return 0;
    if (abort) {
        printer_->abort();
        painter_.end();
        // A file printer has written the pages so far: an aborted document leaves no file that looks whole.
        if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
            QFile::remove(printer_->outputFileName());
        return 1;
    }
    return painter_.end() ? 1 : 0;
}

// Lowers the resolution for one picture and puts it back at the end. A picture 1000 pixels wide in
// a rectangle 2100 units wide at 600 dpi gives n = 1000 / 3.5, truncated to 285, so f is 0.475 and
// the span 997 pixels wide.
int GQXPrintDC::DrawImageAt(const GQRect& rect, GQXImage* image, GQXProgress* progress)
{
    if (rect.IsEmpty())
        return ImageBadArgument;
    const int16_t r0 = GetResolution();
    const double base = std::max<int16_t>(r0, 1);
    // The resolution at which the picture's width in pixels is the rectangle's
    // width; at least 1, and low enough that the picture at it fits an image.
    double n = std::trunc(image->Width() / (rect.Width() / base));
    // More pixels than the printer prints there only make the job larger and slower.
    n = std::min(n, base);
    n = std::min(n, std::floor(MaxImageSide * base / std::max(rect.Width(), rect.Height())));
    const int16_t resolution = int16_t(std::max(1.0, n));
    ScaleResolution(resolution);
    image_.SetSourceResolution(resolution);
    const double f = resolution / base;
    const int32_t left = int32_t(rect.left * f), top = int32_t(rect.top * f);
    const int32_t right = int32_t(rect.right * f), bottom = int32_t(rect.bottom * f);
    // The picture's own pixels, placed by the 32-bit origin.
    GQRect span{0, 0, int16_t(right - left), int16_t(bottom - top)};
    int result = SetViewRect(span);
    if (result == 0) {
        // Begin takes the origin from its rectangle, and the span starts at 0, so the real place
        // has to be set after the view is opened and before Flush.
        image_.SetOrigin(left, top);
        GQRect whole = image->Bounds();
        result = DrawImage(span, image, whole, progress);
    }
    Flush();
    if (r0 != 0)
        ScaleResolution(r0);
    return result;
}

GQString GQXPrintDC::FitCaption(const GQString& text, int maximumWidth, int pointSize)
{
    QFont font;
    QPaintDevice* device = Device();
    if (!device || !CaptionFont(GetXResolution(), pointSize, &font))
        return text;
    QFontMetrics metrics(font, device);
    GQString suffix;
    suffix.LoadString(CaptionSuffixString);
    GQString fitted = text;
    while (!fitted.IsEmpty() && metrics.horizontalAdvance(ToQString(fitted)) > maximumWidth) {
        CutCharacters(fitted, 3);
        if (!fitted.IsEmpty())
            fitted += suffix;
    }
    return fitted;
}

void GQXPrintDC::DrawCaption(const GQString& text, const GQRect& rect, int pointSize, int horizontal, int vertical)
{
    QFont font;
    if (!dc_ || !dc_->isActive() || !CaptionFont(GetYResolution(), pointSize, &font))
        return;
    dc_->save();
    dc_->setFont(font);
    int flags = Qt::TextWordWrap;
    flags |= horizontal == 1 ? Qt::AlignHCenter : horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft;
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    const QString caption = ToQString(text);
    QRect measured = dc_->boundingRect(QRect(box.topLeft(), QSize(box.width(), INT16_MAX)),
                                       flags | Qt::AlignTop, caption);
    // QRect's bottom is the last row inside, hence the + 1. In a box from 100 to 149, text 20 high
    // starts at 130 for bottom and 115 for centre; taller text is held to 50 and starts at 100
    // either way.
    const int height = std::min(measured.bottom(), box.bottom()) - measured.top() + 1;
    QRect place = box;
    if (vertical == 5) {
        place.setTop(box.bottom() + 1 - height);
    } else if (vertical == 4) {
        place.setTop(box.top() + (box.height() - height) / 2);
        place.setHeight(height);
    }
    dc_->setBackgroundMode(Qt::TransparentMode);
    dc_->drawText(place, flags | Qt::AlignTop, caption);
    dc_->restore();
}
