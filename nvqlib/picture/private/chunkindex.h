#pragma once
// One entry of an NVQ container's index as the container keeps it in memory.
#include <cstdint>

struct CChunkIndex {
    std::uint32_t m_dwChunkID = 0;
    std::uint32_t m_dwChunkOffset = 0;  // file offset of the chunk's '<'
    std::uint32_t m_dwChunkSize = 0;    // framed size: data + padding + 32
    std::uint32_t m_dwDataSize = 0;
    std::uint32_t m_dwBlockGranularity = 0; // of the last save
    bool m_bMemDiscardable = false;     // recorded from the last read, nothing more
    std::uint16_t m_wStorageMethod = 0;
    std::uint16_t m_wStorageLevel = 0;
    std::uint32_t m_dwPaddingSize = 0;
    std::uint32_t m_dwRefreshOffset = 0; // target offset while packing, 0 = stays
    void* m_psDataBuf = nullptr;         // data held during one operation only

    std::uint64_t End() const { return std::uint64_t(m_dwChunkOffset) + m_dwChunkSize; }
};
