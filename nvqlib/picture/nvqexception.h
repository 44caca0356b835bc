#pragma once
// The picture object's own failures, by code. Callers and stored logs see the
// numbers, so they never change.
#include "nvqapi.h"

#include <stdexcept>
#include <string>

enum NvqErrorCode : int {
    kNvqNoPictureData = 1,      // no picture data to rotate
    kNvqCreateWithoutWrite = 2, // create asked without write access
    kNvqNotOpened = 3,
    kNvqNotAContainer = 4,      // not a container and no companion file
    kNvqNot24Bit = 5,
    kNvqNoHeader = 6,
    kNvqNoBits = 7,
    kNvqNoBitmapHandle = 8,
    kNvqBadStorageMethod = 9,   // not 0, 3 or 4
    kNvqQualityOutOfRange = 10,
    kNvqNoPictureHeader = 13,   // picture header chunk missing
};

class NVQ_API CNvqException : public std::runtime_error {
public:
    explicit CNvqException(int code) : std::runtime_error("NVQ error " + std::to_string(code)), m_nError(code) {}
    int m_nError;
};
