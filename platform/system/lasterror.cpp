/*
 * Holds one error code per thread, 0 until that thread sets it.
 */
#include "lasterror.h"

namespace platform {

namespace {
thread_local std::uint32_t lastError = 0;
}

void SetLastError(std::uint32_t code) { lastError = code; }

std::uint32_t GetLastError() { return lastError; }

} // namespace platform
