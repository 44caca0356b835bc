#pragma once
// Thrown when content is of a kind the code does not handle (an unknown file
// signature, a field value no reader understands).
#include <stdexcept>

namespace platform {

class NotSupportedException : public std::runtime_error {
public:
    NotSupportedException() : std::runtime_error("not supported") {}
};

} // namespace platform
