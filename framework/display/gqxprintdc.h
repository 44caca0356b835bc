#pragma once
// The printer's display context. Pictures go to the printer at their own
// pixels, or at the printer's when they have more, and the paint engine
// stretches them into place: DrawImageAt lowers the context's resolution
// until the picture's width fits the rectangle at one picture pixel per unit
// (never above the printer's resolution), gathers the rows into one image and
// paints it once into the device rectangle. Captions are printed in "Arial".
//
// Attach the printer (or a painter already on a device), then StartDoc;
// per page StartPage, pictures and captions, EndPage; then EndDoc.
#include "gqstring.h"
#include "gqxdcimage.h"
#include "gqxdisplaycontext.h"

#include <QImage>
#include <QPainter>

class QPrinter;

class GQXPrintDCImage : public GQXDCImage {
public:
    GQXPrintDCImage() = default;
    GQXPrintDCImage(const GQXPrintDCImage&) = delete;
    GQXPrintDCImage& operator=(const GQXPrintDCImage&) = delete;
    ~GQXPrintDCImage() override;

    // Gathers the rows; 9 with 3 latched when not begun.
    int WriteRaw(uint8_t* buffer, int32_t stride, const GQRect* rect, ChannelMask mask, uint32_t flags) override;
    // Gray rows for a grayscale printer, else B, G, R. 3 when the gathering
    // image cannot be made. The gathered image starts white.
    int Begin(QPainter* dc, const GQRect& rect) override;
    // Paints what was gathered, scaled from the source resolution to the device's.
    void End() override;
    // Dots per inch of the pixels written (150 until set).
    virtual int16_t SetSourceResolution(int16_t dpi);
    // Where pixel (0, 0) lies, in units of the source resolution.
    void SetOrigin(int32_t x, int32_t y) { originX_ = x, originY_ = y; }

private:
    QPainter* printer_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    int16_t sourceResolution_ = 150;
    // Colour is gathered as the paint engines' own 32-bit pixels, which they
    // take as they are: other forms are converted whole, and scanned for
    // transparency, before a page can hold them. The rows live in a
    // picture-sized block of platform memory, kept for the next picture.
    QImage gathered_;
    void* rows_ = nullptr;
    std::size_t rowsBytes_ = 0;
    bool gray_ = false;
    bool written_ = false;
};

class GQXPrintDC : public GQXDisplayContext {
public:
    // A painter already on its device (a printer or an image).
    void Attach(QPainter* dc) override;
    // A printer: the context's own painter begins on it at StartDoc.
    void Attach(QPrinter* printer);
    void Detach() override;

    int32_t GetPageWidth() override { return pageWidth_; }
    int32_t GetPageHeight() override { return pageHeight_; }
    int32_t GetPageOffsetX() override { return pageOffsetX_; }
    int32_t GetPageOffsetY() override { return pageOffsetY_; }
    virtual int32_t SetPageWidth(int32_t value) { return pageWidth_ = value; }
    virtual int32_t SetPageHeight(int32_t value) { return pageHeight_ = value; }
    virtual int32_t SetPageOffsetX(int32_t value) { return pageOffsetX_ = value; }
    virtual int32_t SetPageOffsetY(int32_t value) { return pageOffsetY_ = value; }
    virtual bool GetReducedResolution() { return false; }

    // name empty or null: the program's name.
    int StartDoc(const GQString* name) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc(bool abort) override;

    GQXDCImage* GetDCImage() override { return &image_; }
    // The whole picture into rect (device units) at the picture's own pixels.
    // 2 and nothing drawn for an empty rectangle.
    int DrawImageAt(const GQRect& rect, GQXImage* image, GQXProgress* progress) override;
    // Word-wrapped text in rect; horizontal 1 centre, 2 right; vertical 4
    // centre, 5 bottom, else top.
    void DrawCaption(const GQString& text, const GQRect& rect, int pointSize, int horizontal, int vertical) override;
    // text shortened by three characters at a time until it fits maximumWidth.
    virtual GQString FitCaption(const GQString& text, int maximumWidth, int pointSize);

private:
    void ReadPage(QPaintDevice* device);
    QPaintDevice* Device();

    GQXPrintDCImage image_;
    QPrinter* printer_ = nullptr;
    QPainter painter_;
    bool pageEnded_ = false;
    int32_t pageWidth_ = 0;
    int32_t pageHeight_ = 0;
    int32_t pageOffsetX_ = 0;
    int32_t pageOffsetY_ = 0;
};
