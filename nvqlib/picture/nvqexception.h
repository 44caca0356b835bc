#pragma once
// The picture object's own failures, by code: 1 no picture data to rotate,
// 2 create without write access, 3 not opened, 4 not a container and no
// companion file, 5 not a 24-bit picture, 6 no header, 7 no bits, 8 no bitmap
// handle, 9 storage method not 0, 3 or 4, 10 quality out of range, 13 picture
// header chunk missing.
#include "nvqapi.h"

#include <stdexcept>
#include <string>

class NVQ_API CNvqException : public std::runtime_error {
public:
    explicit CNvqException(int code) : std::runtime_error("NVQ error " + std::to_string(code)), m_nError(code) {}
    int m_nError;
};
