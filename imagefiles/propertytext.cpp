/*
 * Turns one metadata property into text for display. FormatPropertyText chooses a rule by the
 * property's id: some values are mapped to string resources, others are computed from the stored
 * bytes. When a rule leaves the text empty, or the id has no rule, FormatPropertyValue prints the
 * raw elements according to their type. A helper therefore has two ways to give up: loading the
 * kNoName string, which normally ends the matter, or leaving the text empty, which brings up the
 * raw value.
 */
#include "propertytext.h"

#include "gqxproperty.h"

#include "resources/quelvarstrings.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

using namespace quelvarstrings;

constexpr unsigned kNoName = 7256; // a value without a name

// Text of one element. p must have the element's full size behind it, eight bytes for rationals
// and doubles. Values of several bytes are copied out with memcpy because p need not be aligned
// for them.
std::string Element(uint16_t type, const uint8_t* p)
{
    char text[64];
    uint16_t s;
    uint32_t l, l2;
    float f;
    double d;
    switch (type) {
    case PropertyByte:
        // Hexadecimal, padded with a blank to two places, so 10 gives a blank and an a.
        std::snprintf(text, sizeof text, "%2x", unsigned(p[0]));
        break;
    case PropertySByte:
        std::snprintf(text, sizeof text, "%i", int(int8_t(p[0])));
        break;
    case PropertyShort:
        std::memcpy(&s, p, 2);
        std::snprintf(text, sizeof text, "%u", unsigned(s));
        break;
    case PropertySShort:
        std::memcpy(&s, p, 2);
        std::snprintf(text, sizeof text, "%i", int(int16_t(s)));
        break;
    case PropertyLong:
        std::memcpy(&l, p, 4);
        std::snprintf(text, sizeof text, "%u", l);
        break;
    case PropertySLong:
        std::memcpy(&l, p, 4);
        std::snprintf(text, sizeof text, "%i", int32_t(l));
        break;
    case PropertyRational:
        std::memcpy(&l, p, 4);
        std::memcpy(&l2, p + 4, 4);
        // The fraction is shown as stored: 28/10 is not reduced, and a zero denominator can be
        // printed because nothing is divided.
        std::snprintf(text, sizeof text, "%u/%u", l, l2);
        break;
    case PropertySRational:
        std::memcpy(&l, p, 4);
        std::memcpy(&l2, p + 4, 4);
        std::snprintf(text, sizeof text, "%i/%i", int32_t(l), int32_t(l2));
        break;
    case PropertyFloat:
        std::memcpy(&f, p, 4);
        std::snprintf(text, sizeof text, "%g", double(f));
        break;
    case PropertyDouble:
        std::memcpy(&d, p, 8);
        std::snprintf(text, sizeof text, "%g", d);
        break;
    default:
        text[0] = 0;
    }
    return text;
}

// The value's bytes, from the inline field or the buffer; null without a value.
const uint8_t* ValueBytes(const GQXProperty& property, uint8_t (&scratch)[4])
{
    // The getters are tried from the smallest inline kind up, and a nonzero result moves on to the
    // next. For an inline value the returned pointer leads into scratch, so the caller has to keep
    // scratch alive while it reads.
    uint8_t b;
    uint16_t s;
    uint32_t l;
    const uint8_t* buffer = nullptr;
    if (property.GetByte(b) == 0) {
        scratch[0] = b;
        return scratch;
    }
    if (property.GetShort(s) == 0) {
        std::memcpy(scratch, &s, 2);
        return scratch;
    }
    if (property.GetLong(l) == 0) {
        std::memcpy(scratch, &l, 4);
        return scratch;
    }
    return property.GetBuffer(buffer) == 0 ? buffer : nullptr;
}

void Load(unsigned id, GQString& out)
{
    // A missing string leaves out empty, and FormatPropertyText then shows the raw value.
    if (!out.LoadString(id))
        out = "";
}

// A SHORT of count 1 mapped through a table of values and string ids.
struct Named {
    uint32_t value;
    unsigned id;
};

// A wrong type, a count other than 1 and a value missing from the table all end in the kNoName
// string. The number itself is then not shown, unless that string cannot be loaded.
template <std::size_t N> void NameShort(const GQXProperty& property, const Named (&names)[N], GQString& out)
{
    uint16_t v;
    unsigned id = kNoName;
    if (GetShortValue(property, v))
        for (const Named& n : names)
            if (n.value == v)
                id = n.id;
    Load(id, out);
}

void AsciiOrNoName(const GQXProperty& property, GQString& out)
{
    if (!GetAsciiText(property, out))
        Load(kNoName, out);
}

// Seconds = numerator / denominator: under a second as "1/k", else "%.1f".
// A zero part gives no text (the value text shows instead).
void ExposureText(const GQXProperty& property, GQString& out)
{
    const uint8_t* buffer = nullptr;
    if (property.GetType() != PropertyRational || property.GetCount() != 1 || property.GetBuffer(buffer) != 0)
        return;
    uint32_t num, den;
    std::memcpy(&num, buffer, 4);
    std::memcpy(&den, buffer + 4, 4);
    if (num == 0 || den == 0)
        return;
    double seconds = double(num) / double(den);
    char text[48];
    if (seconds < 1.0) {
        // Rounded to the nearest whole k: 10/600 gives 1/60 and 3/10 gives 1/3. At 8/10 k comes
        // out as 1, and the text is 1 rather than 1/1.
        long k = long(1.0 / seconds + 0.5);
        if (k == 1)
            std::snprintf(text, sizeof text, "1");
        else
            std::snprintf(text, sizeof text, "1/%ld", k);
    } else {
        std::snprintf(text, sizeof text, "%.1f", seconds);
    }
    out = text;
}

void UserCommentText(const GQXProperty& property, GQString& out)
{
    const uint8_t* buffer = nullptr;
    uint32_t size = property.GetByteSize();
    // The first eight bytes are the mark of the character code, so a comment needs more than that
    // to have text. Otherwise out stays empty and the value text is shown.
    if (property.GetStorageKind() != GQXProperty::kBuffer || size <= 8 || property.GetBuffer(buffer) != 0)
        return;
    static const uint8_t ascii[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
    // The buffer ends in a NUL of its own, so either text stops inside it.
    const char* text = reinterpret_cast<const char*>(buffer);
    // With the ASCII mark the text starts at byte 8; without it, at byte 0.
    out = std::memcmp(buffer, ascii, 8) == 0 ? text + 8 : text;
}

void ShootingModeText(const GQXProperty& property, GQString& out)
{
    const uint8_t* buffer = nullptr;
    if (property.GetType() != PropertyLong || property.GetCount() != 3 || property.GetBuffer(buffer) != 0) {
        Load(kNoName, out);
        return;
    }
    uint32_t mode, picture;
    std::memcpy(&mode, buffer, 4);
    std::memcpy(&picture, buffer + 4, 4);
    // Indexed by the stored mode, so the order of the entries matters. Modes 2 and 3 also show the
    // picture number: mode 3 with picture 5 gives the panorama name followed by ", Picture# 5".
    static constexpr unsigned kModes[] = {kShootingSingle, kShootingContinuous, kShootingSequence, kShootingPanorama};
    Load(mode < std::size(kModes) ? kModes[mode] : kNoName, out);
    if (mode == 2 || mode == 3) {
        char number[32];
        std::snprintf(number, sizeof number, ", Picture# %u", picture);
        out += GQString(number);
    }
}

} // namespace

bool GetAsciiText(const GQXProperty& property, GQString& out)
{
    const uint8_t* buffer = nullptr;
    // out is left alone on failure. On success the text is taken up to the first zero byte, so it
    // relies on the buffer's terminating NUL and not on the count.
    if (property.GetType() != PropertyAscii || property.GetBuffer(buffer) != 0)
        return false;
    out = reinterpret_cast<const char*>(buffer);
    return true;
}

bool GetShortValue(const GQXProperty& property, uint16_t& out)
{
    return property.GetType() == PropertyShort && property.GetCount() == 1 && property.GetShort(out) == 0;
}

void FormatPropertyValue(const GQXProperty& property, GQString& out)
{
    out = "";
    uint8_t scratch[4];
    // A count of zero gives no bytes and so an empty text. scratch lives until the end of this
    // function, long enough for a pointer into it.
    const uint8_t* bytes = property.GetCount() ? ValueBytes(property, scratch) : nullptr;
    uint16_t type = property.GetType();
    if (!bytes || type < 1 || type > 12)
        return;
    if (type == PropertyAscii || type == PropertyUndefined) {
        // Cut to the count first, so the text does not run past the property's own bytes.
        std::string text(reinterpret_cast<const char*>(bytes), property.GetCount());
        out = text.c_str(); // a NUL among the bytes ends the text
        return;
    }
    std::string text;
    uint32_t size = property.GetElementSize();
    // Elements lie back to back, so three shorts are read at offsets 0, 2 and 4; if each is 8, the
    // text is 8, 8, 8.
    for (uint32_t i = 0; i < property.GetCount(); ++i) {
        if (i)
            text += ", ";
        text += Element(type, bytes + std::size_t(i) * size);
    }
    out = text.c_str();
}

void FormatPropertyText(const GQXProperty& property, GQString& out)
{
    out = "";
    switch (property.GetId()) {
    case 0x10103: // Compression
        NameShort(property,
                  {{1, kCompressionNone},
                   {2, kCompressionCcitt1D},
                   {3, kCompressionFaxGroup3},
                   {4, kCompressionFaxGroup4},
                   {5, kCompressionLzw},
                   {6, kCompressionJpeg},
                   {32773, kCompressionPackBits}},
                  out);
        break;
    case 0x1010E: // ImageDescription
    case 0x1010F: // Make
    case 0x10110: // Model
    case 0x169003: // DateTimeOriginal
    case 0x169004: // DateTimeDigitized
    case 0x16A004: // RelatedSoundFile
        AsciiOrNoName(property, out);
        break;
    case 0x10112: // Orientation
        NameShort(property,
                  {{1, kOrientationTopLeft},
                   {2, kOrientationTopRight},
                   {3, kOrientationBottomRight},
                   {4, kOrientationBottomLeft},
                   {5, kOrientationLeftTop},
                   {6, kOrientationRightTop},
                   {7, kOrientationRightBottom},
                   {8, kOrientationLeftBottom}},
                  out);
        break;
    case 0x10128: // ResolutionUnit
        NameShort(property, {{1, kResolutionUnitNone}, {2, kResolutionUnitInches}, {3, kResolutionUnitCentimeters}},
                  out);
        break;
    case 0x160200: // shooting mode, picture number
        ShootingModeText(property, out);
        break;
    case 0x160201: // quality
        NameShort(property, {{1, kCameraQualityEconomy}, {2, kCameraQualityNormal}, {3, kCameraQualityFine}}, out);
        break;
    case 0x160202: // macro
        NameShort(property, {{0, kMacroOff}, {1, kMacroOn}}, out);
        break;
    case 0x160203: // colour mode
        NameShort(property, {{0, kColorModeColor}, {1, kColorModeBlackAndWhite}}, out);
        break;
    case 0x16829A: // ExposureTime
        ExposureText(property, out);
        break;
    case 0x169207: // MeteringMode
        NameShort(property,
                  {{0, kMeteringUnknown},
                   {1, kMeteringAverage},
                   {2, kMeteringCenterWeighted},
                   {3, kMeteringSpot},
                   {4, kMeteringMultiSpot},
                   {5, kMeteringPattern},
                   {6, kMeteringPartial}},
                  out);
        break;
    case 0x169208: // LightSource
        NameShort(property,
                  {{0, kLightUnknown},
                   {1, kLightDaylight},
                   {2, kLightFluorescent},
                   {3, kLightTungsten},
                   {17, kLightStandardA},
                   {18, kLightStandardB},
                   {19, kLightStandardC},
                   {20, kLightD55},
                   {21, kLightD65},
                   {22, kLightD75}},
                  out);
        break;
    case 0x169209: // Flash
        NameShort(property, {{0, kFlashNotFired}, {1, kFlashFired}}, out);
        break;
    case 0x169286: // UserComment
        UserCommentText(property, out);
        break;
    case 0x16A001: // ColorSpace
        NameShort(property, {{1, kColorSpaceSrgb}, {0xFFFF, kColorSpaceUncalibrated}}, out);
        break;
    case 0x16A300: { // FileSource
        uint8_t v;
        // Only a single undefined byte of value 3 is named. The order of the tests matters: v is
        // set by GetByte and may be compared only after that has succeeded.
        bool camera =
            property.GetType() == PropertyUndefined && property.GetCount() == 1 && property.GetByte(v) == 0 && v == 3;
        Load(camera ? kSourceDigitalCamera : kNoName, out);
        break;
    }
    default:
        break;
    }
    // Catches ids without a rule and rules that gave no text: an exposure time stored as 0/100 is
    // shown as 0/100.
    if (out.IsEmpty())
        FormatPropertyValue(property, out);
}
