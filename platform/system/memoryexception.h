#pragma once
// Thrown by operations that report running out of memory as an exception
// rather than as a result code.
#include <stdexcept>

namespace platform {

class MemoryException : public std::runtime_error {
public:
    MemoryException() : std::runtime_error("out of memory") {}
};

} // namespace platform
