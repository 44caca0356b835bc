#pragma once
// A file read and enciphered chunk by chunk on a thread of its own, a few
// chunks ahead of the sender: the next chunks are enciphered while the last
// one goes out, so an upload costs about the longer of the two, not both.
// Every chunk but the last is whole (a multiple of the cipher's block);
// a plain tail is possible only at the end of the file.
// The reader is faster than any sender, so it soon fills every slot; it then
// sleeps until half of them are free, and each side wakes the other only when
// the other sleeps: a wake-up costs far more than enciphering a chunk.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class CRC5KeyTable;

class EncipheredChunks {
public:
    // fd and table stay the caller's and must outlive this object.
    EncipheredChunks(int fd, const CRC5KeyTable& table, std::size_t chunkBytes, std::size_t depth);
    // Stops the reading and waits for its thread.
    ~EncipheredChunks();
    EncipheredChunks(const EncipheredChunks&) = delete;
    EncipheredChunks& operator=(const EncipheredChunks&) = delete;

    // The next chunk, valid until the next call; size 0 at the end of the
    // file. False when the file could not be read.
    bool Next(const uint8_t*& data, std::size_t& size);

private:
    void Work();

    const int fd_;
    const CRC5KeyTable& table_;
    std::vector<std::vector<uint8_t>> slots_;
    std::vector<std::size_t> sizes_;
    // Free slots the sleeping reader waits for.
    const std::size_t resume_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    // Chunks enciphered, handed to the sender, and given back by it.
    std::size_t made_ = 0, taken_ = 0, released_ = 0;
    bool ended_ = false, failed_ = false, stopping_ = false;
    bool readerSleeps_ = false, senderSleeps_ = false;
    std::thread worker_;
};
