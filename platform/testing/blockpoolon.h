#pragma once
// Small blocks from the allocation door's pool for the scope of a test: the
// door uses it by default, except under AddressSanitizer (the ./test build).
#include "platform/system/memory.h"

namespace zvtest {

class BlockPoolOn {
public:
    BlockPoolOn() : was_(platform::UseBlockPool(true)) {}
    ~BlockPoolOn() { platform::UseBlockPool(was_); }
    BlockPoolOn(const BlockPoolOn&) = delete;
    BlockPoolOn& operator=(const BlockPoolOn&) = delete;

private:
    bool was_;
};

} // namespace zvtest
