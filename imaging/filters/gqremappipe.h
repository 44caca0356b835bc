#pragma once
// Maps every byte through one 256-entry table (gray and each colour channel
// alike), e.g. inversion, brightness or contrast curves.
#include "gqadjustpipe.h"

class GQRemapPipe : public GQAdjustPipe {
public:
    // The table is copied; null gives the identity.
    explicit GQRemapPipe(const uint8_t* table);
    void RemapRow(uint8_t* dst, const uint8_t* src, std::size_t count) override;

private:
    uint8_t table_[256];
};
