#pragma once
// SANE's devices as sources: each device one source, named by its model
// (a second device of the same model gets " #2", and so on, so names stay
// unique). The source offers memory transfers in strips of at most 64 KB and
// file transfers in the formats that have a registered picture writer.
#include "twainsource.h"

namespace platform::twain {

// The provider over SANE (sane_init when the manager opens, sane_exit when it
// closes, or when the last hold ends if it closed while held).
SourceProvider& SaneSourceProvider();

} // namespace platform::twain
