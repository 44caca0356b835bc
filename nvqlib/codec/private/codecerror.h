#pragma once
// The JPEG library's error manager as the codec uses it: no message is ever
// shown, and a fatal error jumps back to the recovery point of the codec call
// that is running. Code between that point and the jump must hold nothing
// with a destructor (everything it allocates comes from the library's pools).
#include <csetjmp>
#include "libjpeg.h"

namespace nvq {

struct CodecErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

// Sets up the manager and returns the library's view of it.
jpeg_error_mgr* InitCodecErrorManager(CodecErrorManager& manager);

// Work memory a decoder or encoder may hold for whole-picture buffers.
constexpr long kMaxCodecWorkMemory = 1L << 30;

} // namespace nvq
