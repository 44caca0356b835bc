#include "codeclock.h"

namespace nvq {

namespace {
std::mutex codecLock; // lives from load to unload
}

std::mutex& CodecLock() { return codecLock; }

} // namespace nvq
