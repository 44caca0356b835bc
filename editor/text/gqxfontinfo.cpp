/*
 * Computes a drawable font record from face, size and style fields, with defaults from the text
 * environment; the resolution must be set before the height is computed.
 */
#include "gqxfontinfo.h"

#include "textenvironment.h"

#include <cstring>

GQXFontInfo::GQXFontInfo() { SetDefaults(); }

GQXFontInfo::GQXFontInfo(const GQXFontInfo& other) : logFont_(other.logFont_), unused_(other.unused_) {}

GQXFontInfo& GQXFontInfo::operator=(const GQXFontInfo& other)
{
    logFont_ = other.logFont_;
    unused_ = other.unused_;
    return *this;
}

void GQXFontInfo::UpdateLogFont()
{
    faceName_.GetText(logFont_.lfFaceName, kLogFontFaceSize);
    // 720 is 72 points times ten tenths, and 360 rounds to nearest: 180 tenths at 96 gives 17640 /
    // 720 = 24, stored as -24.
    logFont_.lfHeight = -((int32_t(sizeTenths_) * resolution_ + 360) / 720);
    logFont_.lfItalic = italic_;
    logFont_.lfUnderline = underline_;
    logFont_.lfStrikeOut = strikeOut_;
    logFont_.lfWeight = bold_ ? 700 : 400;
}

void GQXFontInfo::SetDefaults()
{
    const TextEnvironment& environment = CurrentTextEnvironment();
    const int dpi = environment.ScreenDpi();
    resolution_ = int16_t(dpi > 0 ? dpi : 72);
    logFont_ = LOGFONT{};
    logFont_.lfCharSet = environment.CountryCode() == 81 ? 128 : 0;
    faceName_ = "Times New Roman";
    sizeTenths_ = 180;
    UpdateLogFont();
}
