#pragma once
// Blocks from 16 KB up to 2 MB (small pictures: thumbnails, cells, previews)
// carved from 2 MB-aligned runs of memory advised for huge pages. A fresh
// heap block of that size faults in one 4 KB page at a time, which under load
// costs more than decoding a thumbnail; here a run's first touch takes a
// huge page that holds dozens of them, and a freed block is handed out again
// before any new memory is mapped.
//
// Each run holds blocks of one size class (sixteen classes per doubling, so at
// most a sixteenth of a block is slack). A run goes back to the system as soon
// as its last block is freed, except one emptied single-chunk run kept as a
// spare for the next run of any class. Thread-safe.
//
// Under AddressSanitizer free blocks and the slack past each block's size are
// poisoned.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

// A fresh zero-filled mapping of bytes (a multiple of 2 MB), 2 MB aligned and
// advised for huge pages; null when the system refuses it.
void* MapHugePageAligned(std::size_t bytes);

class BlockPool {
public:
    // Smaller blocks are better served by the heap: they share pages.
    static constexpr std::size_t kSmallest = std::size_t(16) << 10;
    // Blocks from here on are picture-sized mappings of their own.
    static constexpr std::size_t kLimit = std::size_t(2) << 20;

    BlockPool();
    ~BlockPool(); // gives every run back, blocks still in use included
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least bytes (kSmallest <= bytes < kLimit), zero-filled
    // when asked; null when the system refuses memory.
    void* Allocate(std::size_t bytes, bool zeroed);
    // The usable size of a block this pool handed out (its class's size),
    // 0 for any other address.
    std::size_t BlockSize(const void* block) const;
    // Keeps a block in place for a new size of the same class (true), the
    // block unchanged otherwise. bytes must lie in the pooled range.
    bool Resize(void* block, std::size_t bytes);
    // Frees a block of this pool: false (nothing done) for any other address.
    bool Release(void* block);

    // Bytes of the blocks handed out and not freed (class sizes), and bytes
    // of the runs mapped, the spare included.
    std::size_t BytesInUse() const;
    std::size_t BytesMapped() const;

    // The class size a request of bytes gets.
    static std::size_t ClassSize(std::size_t bytes);

private:
    struct Run;
    Run* RunOf(const void* block) const;
    Run* NewRun(unsigned sizeClass);
    void DropRun(Run* run);
    void Unmap(std::uintptr_t base, std::size_t bytes);

    mutable std::mutex lock_;
    std::vector<std::vector<Run*>> runs_; // by class
    std::unordered_map<std::uintptr_t, Run*> chunks_; // 2 MB chunk number -> its run
    std::unique_ptr<Run> spare_;
    std::size_t inUse_ = 0;
    std::atomic<std::size_t> mapped_ {0}; // read without the lock
};

} // namespace platform
