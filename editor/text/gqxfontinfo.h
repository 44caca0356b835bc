#pragma once
// A font as the text tool keeps it: the logical-font record the text is drawn
// with, and the point size, screen resolution and styles it is computed from.
// A copy carries the logical-font record only (and the unused name); the
// other fields of a copy are never read.
#include "framework/text/gqstring.h"

#include <cstdint>

inline constexpr int kLogFontFaceSize = 32;

// The fields of the platform's logical-font record that drawing reads.
struct LOGFONT {
    int32_t lfHeight = 0; // negative: the character height in pixels
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0; // 400 normal, 700 bold
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0; // 0 ANSI, 128 Shift-JIS
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[kLogFontFaceSize] = {};
};

class GQXFontInfo {
public:
    GQXFontInfo();
    GQXFontInfo(const GQXFontInfo& other);
    GQXFontInfo& operator=(const GQXFontInfo& other);
    virtual ~GQXFontInfo() = default;

    // lfFaceName, lfHeight (the point size at the resolution, rounded),
    // styles and weight from the fields.
    virtual void UpdateLogFont();
    // The screen's resolution (72 without one), character set 128 for the
    // country code 81, "Times New Roman", 18 points.
    virtual void SetDefaults();

    const LOGFONT& LogFont() const { return logFont_; }
    LOGFONT& LogFont() { return logFont_; }
    const GQString& FaceName() const { return faceName_; }
    void SetFaceName(const char* name) { faceName_ = name; }
    int16_t SizeTenths() const { return sizeTenths_; }
    void SetSizeTenths(int16_t tenths) { sizeTenths_ = tenths; }
    int16_t Resolution() const { return resolution_; }
    void SetBold(bool bold) { bold_ = bold ? 1 : 0; }
    void SetItalic(bool on) { italic_ = on ? 1 : 0; }
    void SetUnderline(bool on) { underline_ = on ? 1 : 0; }
    void SetStrikeOut(bool on) { strikeOut_ = on ? 1 : 0; }

private:
    LOGFONT logFont_;
    GQString unused_;
    GQString faceName_;
    int16_t sizeTenths_ = 0;
    int16_t resolution_ = 0;
    int32_t bold_ = 0;
    uint8_t italic_ = 0;
    uint8_t underline_ = 0;
    uint8_t strikeOut_ = 0;
};
