#pragma once
// The codec lock: one process-wide lock that callers inside the library take
// immediately around each codec call, so that codec calls never overlap.
#include <mutex>

namespace nvq {

std::mutex& CodecLock();

} // namespace nvq
