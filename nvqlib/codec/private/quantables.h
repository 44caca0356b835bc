#pragma once
// The three quantisation table sets of the encoder and their quality scaling:
// set 0 the standard luminance and chrominance tables, sets 1 and 2 the
// format's own tables, one table for both luminance and chrominance.
#include "libjpeg.h"

namespace nvq {

// Scales the set's tables by quality (1..100 as in the standard scaling) into
// slots 0 and 1 (set 0) or 0, 1 and 2 (sets 1 and 2); any other set adds nothing.
void SetQualityWithTableSet(j_compress_ptr cinfo, int quality, bool forceBaseline, int tableSet);

// The scale factor, in percent, of a quality.
int QualityScale(int quality);

} // namespace nvq
