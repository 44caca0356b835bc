#pragma once
// The second base of every concrete picture document file: the header values
// (size, colour mode, palette, resolution), reading and writing forwarded to
// the GQXImageDocFile side of the same object, images and thumbnails made to
// match the header, and the camera-metadata questions of the details table
// and the properties dialog, answered from the file's properties.
// Queries answer 0 when answered and 1 when not available.
#include "framework/text/gqstring.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/image/colourmode.h"

#include <cstdint>
#include <memory>

class GQXDocumentFile;
class GQXImage;
class GQXImageDocFile;
class GQXMemoryImage;
class GQXUIContext;

class GQMImageDoc {
public:
    GQMImageDoc() = default;
    GQMImageDoc(const GQMImageDoc& other);
    GQMImageDoc& operator=(const GQMImageDoc&) = delete;
    virtual ~GQMImageDoc();

    virtual int ReadImage(GQXImage* target, GQXUIContext* context);
    // After a successful write the default thumbnail of source becomes the loaded image.
    virtual int WriteImage(GQXImage* source, GQXUIContext* context);
    // Reads the file's header unless the document file has read it.
    virtual int ReadHeader(GQXUIContext* context);
    // selector >= 1: x and y resolution, answer 1; else 0 and nothing written.
    virtual int GetResolution(int16_t selector, uint16_t& x, uint16_t& y) const;
    // Each reads the header first while it has not been read.
    virtual uint16_t GetWidth();
    virtual uint16_t GetHeight();
    virtual uint32_t GetColorMode();
    virtual const GQPalette* GetPalette() const { return palette_.get(); }
    // The header from image (size, mode, palette for Indexed, resolution);
    // the file's header is read again later. 1, or 0 for null.
    virtual int SetHeaderFromImage(const GQXImage* image);
    virtual void SetImageResolution(GQXImage* image) const;
    // Creates image with the header's mode, size and palette; the image's result.
    virtual int CreateImage(GQXImage* image);
    // A new Gray or RGB picture of source fitted into width x height, or null.
    virtual GQXMemoryImage* MakeThumbnail(GQXImage* source, int16_t width, int16_t height, int32_t unused);
    // MakeThumbnail into 160 x 120 for Exif files, 80 x 60 otherwise.
    virtual GQXMemoryImage* MakeDefaultThumbnail(GQXImage* source, int32_t unused);
    virtual int GetWritableMode(uint32_t mode, uint32_t& out);
    virtual int QueryColorMode(uint32_t& mode);
    virtual int QuerySize(uint16_t& height, uint16_t& width);
    // A panorama record (first value 3): the second and third values.
    virtual int GetPanoramaInfo(uint32_t& first, uint32_t& second);
    // A continuous-shooting record (first value 1 or 2): the picture number.
    virtual int GetContinuousNumber(uint32_t& number);
    virtual int GetFlash(uint16_t& fired);
    virtual int GetMacro(uint16_t& macro);
    virtual int GetCameraId(GQString& text);
    virtual int GetMake(GQString& text);
    virtual int GetComment(GQString& text);
    virtual int GetQuality(uint32_t& quality);
    // The picture's date stamp as the locale's long date and time, or short date.
    virtual int GetDateText(GQString& text, bool longForm);

    // Header values as the format readers fill them.
    void SetHeader(uint16_t width, uint16_t height, ColourMode mode, uint16_t xResolution, uint16_t yResolution);
    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    uint32_t ColorMode() const { return mode_; }
    uint16_t XResolution() const { return xResolution_; }
    uint16_t YResolution() const { return yResolution_; }
    // Takes palette (null allowed) in place of the one held.
    void SetPalette(std::unique_ptr<GQPalette> palette);
    // Hands the palette over, leaving none.
    std::unique_ptr<GQPalette> TakePalette();

protected:
    // The document file's write inside a progress level of context, with no
    // default thumbnail afterwards: for formats whose files hold none.
    int WriteWithoutThumbnail(GQXImage* source, GQXUIContext* context);
    GQXImageDocFile* DocFile();
    const GQXDocumentFile* DocumentFile() const;

private:
    int FlagProperty(uint32_t id, uint16_t& out);
    int TextProperty(uint32_t id, GQString& text);

    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint32_t mode_ = ModeRGB;
    std::unique_ptr<GQPalette> palette_;
    uint16_t xResolution_ = 0;
    uint16_t yResolution_ = 0;
};
