#pragma once
// The data of one chunk read for a moment: freed when it goes out of scope.
#include "nvqchunkfile.h"

struct ChunkBuffer {
    platform::BlockHandle block = nullptr;
    void* data = nullptr;
    std::uint32_t size = 0;

    ChunkBuffer() = default;
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    ~ChunkBuffer()
    {
        if (block) {
            platform::BlockUnlock(block);
            platform::BlockFree(block);
        }
    }
    // False when the chunk is absent.
    bool Read(CNvqChunkFile& file, std::uint32_t id) { return file.GetChunk(id, block, data, &size); }
};
