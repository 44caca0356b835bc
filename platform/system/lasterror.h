#pragma once
// The calling thread's last error code, as libraries with a flat function
// interface leave it for their callers: each thread sees only its own.
#include <cstdint>

namespace platform {

void SetLastError(std::uint32_t code);
std::uint32_t GetLastError();

} // namespace platform
