/*
 * Installs a base quantisation table set in a libjpeg compressor, scaled to a quality.
 * QualityScale turns the quality into a percentage, and SetQualityWithTableSet passes it with the
 * chosen tables to the library, which does the scaling.
 */
#include "quantables.h"

namespace nvq {

namespace {

// Natural row order.
const unsigned int kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24,  40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55,  64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const unsigned int kStandardChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Entries go up to 1040, so at moderate scales some exceed the 255 that a baseline table can hold;
// forceBaseline makes the library cap them.
const unsigned int kTableA1[64] = {
    29,  49,  101, 132, 179, 243, 325, 428, 49,  110, 101, 114, 144, 188, 245, 319,
    101, 101, 148, 170, 197, 237, 294, 367, 132, 114, 170, 227, 272, 318, 376, 451,
    179, 144, 197, 272, 347, 415, 486, 569, 243, 188, 237, 318, 415, 514, 611, 713,
    325, 245, 294, 376, 486, 611, 741, 873, 428, 319, 367, 451, 569, 713, 873, 1040};
const unsigned int kTableA2[64] = {
    45,  43,  103, 114, 141, 181, 236, 306, 43,  78,  99,  97,  113, 140, 178, 228,
    103, 99,  130, 138, 150, 175, 212, 262, 114, 97,  138, 176, 203, 232, 270, 321,
    141, 113, 150, 203, 254, 299, 347, 403, 181, 140, 175, 232, 299, 367, 434, 505,
    236, 178, 212, 270, 347, 434, 525, 619, 306, 228, 262, 321, 403, 505, 619, 739};

} // namespace

int QualityScale(int quality)
{
    // Out-of-range qualities act like the nearest valid one: 0 and below give 5000 as quality 1
    // does, above 100 gives 0 as quality 100 does.
    if (quality <= 0)
        return 5000;
    if (quality > 100)
        return 0;
    // Both formulas give 100 at quality 50, where the tables are used unscaled. Quality 75 gives
    // 50 and quality 25 gives 200.
    return quality >= 50 ? 200 - 2 * quality : 5000 / quality;
}

void SetQualityWithTableSet(j_compress_ptr cinfo, int quality, bool forceBaseline, int tableSet)
{
    int scale = QualityScale(quality);
    boolean baseline = forceBaseline ? TRUE : FALSE;
    switch (tableSet) {
    case 0:
        // The library computes (entry x scale + 50) / 100 and raises results below 1 to 1. At
        // quality 75 the entry 16 becomes 8; at scale 0 every entry becomes 1.
        jpeg_add_quant_table(cinfo, 0, kStandardLuminance, scale, baseline);
        jpeg_add_quant_table(cinfo, 1, kStandardChrominance, scale, baseline);
        break;
    case 1:
    case 2: {
        const unsigned int* table = tableSet == 1 ? kTableA1 : kTableA2;
        jpeg_add_quant_table(cinfo, 0, table, scale, baseline);
        jpeg_add_quant_table(cinfo, 1, table, scale, baseline);
        // Slot 2 is used by no component and never reaches a stream.
        jpeg_add_quant_table(cinfo, 2, kStandardChrominance, scale, baseline);
        break;
    }
    default:
        break;
    }
}

} // namespace nvq
