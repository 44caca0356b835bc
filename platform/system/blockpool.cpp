/*
 * Hands out blocks from 2 MB-aligned runs, each cut into equal slots of one size class. Allocate
 * takes a free slot from a run of the class or has NewRun supply one; Release finds the run from
 * the address through the chunk map, frees the slot and lets DropRun retire a run that has become
 * empty. One mutex guards the run lists, slot bitmaps, chunk map and spare; the private helpers
 * take no lock themselves.
 */
#include "blockpool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

// Without AddressSanitizer these do nothing.
#include <sanitizer/asan_interface.h>

namespace platform {

namespace {
constexpr std::size_t kChunk = BlockPool::kLimit;
constexpr unsigned kChunkShift = 21;
static_assert(std::size_t(1) << kChunkShift == kChunk);

// Classes: sixteen to a doubling, from 16 KB (the first) to 2 MB (the last).
constexpr unsigned kClasses = 113;
constexpr unsigned kMaxSlots = 128; // 16 KB blocks in one chunk
constexpr std::size_t kMaxChunks = 4;

// The class comes from the power of two below the size and the sixteenth within it. Subtracting 1
// first keeps an exact class size in its own class: 20000 gives power 14, step 3 and class 4
// (20480 bytes), 20480 gives class 4 as well, 20481 class 5. Below kSmallest the unsigned result
// can wrap, so callers must stay in range.
unsigned ClassIndex(std::size_t bytes)
{
    const std::size_t v = bytes - 1;
    const unsigned power = 63 - unsigned(__builtin_clzll(v));
    const unsigned step = unsigned(v >> (power - 4)) & 15;
    return (power - 13) * 16 + step - 15;
}

std::size_t SizeOfClass(unsigned index)
{
    const unsigned power = 13 + (index + 15) / 16, step = (index + 15) % 16;
    return (std::size_t(1) << power) + (step + 1) * (std::size_t(1) << (power - 4));
}

// Chunks a run of the class spans: the fewest (up to four) that leave at
// most an eighth unused, else the four.
std::size_t ChunksOfClass(unsigned index)
{
    // Blocks of 1.5 MB leave 0.5 of 2 MB unused, then 1 of 4 MB, then nothing of 6 MB, so they get
    // three chunks holding four blocks. Blocks up to 256 KB always pass with one chunk, which
    // keeps every run within kMaxSlots.
    const std::size_t size = SizeOfClass(index);
    for (std::size_t chunks = 1; chunks < kMaxChunks; ++chunks)
        if ((chunks * kChunk) % size * 8 <= chunks * kChunk)
            return chunks;
    return kMaxChunks;
}

bool Test(const std::uint64_t* bits, unsigned i) { return (bits[i / 64] >> (i % 64)) & 1; }
void Set(std::uint64_t* bits, unsigned i) { bits[i / 64] |= std::uint64_t(1) << (i % 64); }
void Clear(std::uint64_t* bits, unsigned i) { bits[i / 64] &= ~(std::uint64_t(1) << (i % 64)); }
} // namespace

void* MapHugePageAligned(std::size_t bytes)
{
    // One extra chunk guarantees an aligned stretch inside the reservation. For 2 MB mapped at 3
    // MB, the reservation ends at 7 MB: the block starts at 4 MB, and 1 MB is trimmed from each
    // end.
    const std::size_t reserve = bytes + kChunk;
    void* raw = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // Trim both ends to the boundary.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kChunk - 1) & ~std::uintptr_t(kChunk - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::size_t tail = start + reserve - (aligned + bytes))
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Where the kernel offers no huge pages this fails; 4 KB pages serve.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

// A run's bookkeeping lives outside its mapping, so a block's neighbours hold no headers. A set
// bit in free means the slot is available, and used plus the set bits always equals slots.
struct BlockPool::Run {
    std::uintptr_t base = 0;
    std::size_t chunks = 0;
    std::size_t blockBytes = 0;
    unsigned sizeClass = 0;
    unsigned slots = 0;
    unsigned used = 0;
    std::uint64_t free[kMaxSlots / 64] = {};
    // Slots written since the run was mapped: a fresh slot is still zero.
    std::uint64_t touched[kMaxSlots / 64] = {};

    std::size_t Bytes() const { return chunks * kChunk; }
    // Needs at least one free slot, as counting the trailing zeros of 0 is undefined; Allocate
    // checks used against slots first.
    unsigned FirstFree() const { return free[0] ? unsigned(__builtin_ctzll(free[0])) : 64 + unsigned(__builtin_ctzll(free[1])); }
};

BlockPool::BlockPool() : runs_(kClasses) {}

BlockPool::~BlockPool()
{
    for (std::vector<Run*>& runs : runs_)
        for (Run* run : runs) {
            Unmap(run->base, run->Bytes());
            delete run;
        }
    // The spare is in no run list, so the loop above misses it. Its record is deleted by the
    // unique_ptr, its mapping only here.
    if (spare_)
        Unmap(spare_->base, spare_->Bytes());
}

std::size_t BlockPool::ClassSize(std::size_t bytes) { return SizeOfClass(ClassIndex(bytes)); }

void BlockPool::Unmap(std::uintptr_t base, std::size_t bytes)
{
    void* at = reinterpret_cast<void*>(base);
    // Poison left behind would wrongly mark whatever is mapped here next.
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
    ::munmap(at, bytes);
    mapped_ -= bytes;
}

BlockPool::Run* BlockPool::RunOf(const void* block) const
{
    // Every chunk of a run has its own entry, so a block beginning in a later chunk is found as
    // well.
    auto found = chunks_.find(reinterpret_cast<std::uintptr_t>(block) >> kChunkShift);
    return found == chunks_.end() ? nullptr : found->second;
}

BlockPool::Run* BlockPool::NewRun(unsigned sizeClass)
{
    const std::size_t chunks = ChunksOfClass(sizeClass);
    std::unique_ptr<Run> run;
    // The spare is already counted in mapped_ and still poisoned, so it only needs relabelling.
    if (spare_ && spare_->chunks == chunks) {
        run = std::move(spare_);
        // Its blocks were written under another class.
        std::fill(std::begin(run->touched), std::end(run->touched), ~std::uint64_t(0));
    } else {
        run.reset(new (std::nothrow) Run);
        if (!run)
            return nullptr;
        run->chunks = chunks;
        run->base = reinterpret_cast<std::uintptr_t>(MapHugePageAligned(run->Bytes()));
        if (!run->base)
            return nullptr;
        mapped_ += run->Bytes();
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(run->base), run->Bytes());
    }
    run->sizeClass = sizeClass;
    run->blockBytes = SizeOfClass(sizeClass);
    run->slots = unsigned(run->Bytes() / run->blockBytes);
    run->used = 0;
    std::fill(std::begin(run->free), std::end(run->free), 0);
    for (unsigned slot = 0; slot < run->slots; ++slot)
        Set(run->free, slot);
    try {
        // Room is reserved before the chunks are entered, so the push_back below cannot throw and
        // leave a run half registered.
        runs_[sizeClass].reserve(runs_[sizeClass].size() + 1);
        for (std::size_t chunk = 0; chunk < run->chunks; ++chunk)
            chunks_.emplace((run->base >> kChunkShift) + chunk, run.get());
    } catch (const std::bad_alloc&) {
        // Erasing a chunk that was never entered does nothing, so this undoes a partial loop too.
        for (std::size_t chunk = 0; chunk < run->chunks; ++chunk)
            chunks_.erase((run->base >> kChunkShift) + chunk);
        Unmap(run->base, run->Bytes());
        return nullptr;
    }
    runs_[sizeClass].push_back(run.get());
    return run.release();
}

void BlockPool::DropRun(Run* run)
{
    std::vector<Run*>& runs = runs_[run->sizeClass];
    runs.erase(std::find(runs.begin(), runs.end(), run));
    for (std::size_t chunk = 0; chunk < run->chunks; ++chunk)
        chunks_.erase((run->base >> kChunkShift) + chunk);
    // One emptied single-chunk run stays for the next run, so that a block
    // allocated and freed in turn does not map and fault a chunk each time.
    if (run->chunks == 1) {
        if (spare_)
            Unmap(spare_->base, spare_->Bytes());
        // Resetting deletes only the old spare's record, hence the unmapping just before.
        spare_.reset(run);
        return;
    }
    Unmap(run->base, run->Bytes());
    delete run;
}

void* BlockPool::Allocate(std::size_t bytes, bool zeroed)
{
    if (bytes < kSmallest || bytes >= kLimit)
        return nullptr;
    const unsigned sizeClass = ClassIndex(bytes);
    std::uintptr_t at;
    std::size_t blockBytes;
    bool written;
    {
        std::lock_guard<std::mutex> hold(lock_);
        Run* run = nullptr;
        for (Run* candidate : runs_[sizeClass])
            if (candidate->used < candidate->slots) {
                run = candidate;
                break;
            }
        if (!run && !(run = NewRun(sizeClass)))
            return nullptr;
        const unsigned slot = run->FirstFree();
        Clear(run->free, slot);
        ++run->used;
        // The old mark is read before it is set: it tells whether an earlier owner may have left
        // data in the slot.
        written = Test(run->touched, slot);
        Set(run->touched, slot);
        blockBytes = run->blockBytes;
        at = run->base + slot * blockBytes;
        inUse_ += blockBytes;
    }
    // The slot is already marked taken, so the clearing below can run without holding up other
    // threads.
    auto* block = reinterpret_cast<unsigned char*>(at);
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    ASAN_POISON_MEMORY_REGION(block + bytes, blockBytes - bytes);
    if (zeroed && written)
        std::memset(block, 0, bytes);
    return block;
}

std::size_t BlockPool::BlockSize(const void* block) const
{
    if (!mapped_)
        return 0;
    std::lock_guard<std::mutex> hold(lock_);
    const Run* run = RunOf(block);
    return run ? run->blockBytes : 0;
}

bool BlockPool::Resize(void* block, std::size_t bytes)
{
    if (bytes < kSmallest || bytes >= kLimit)
        return false;
    std::size_t blockBytes;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const Run* run = RunOf(block);
        if (!run || run->sizeClass != ClassIndex(bytes))
            return false;
        blockBytes = run->blockBytes;
    }
    // The lock is no longer needed: the caller still owns the block, which keeps its run mapped.
    // The whole block is opened first because a growing size reaches into slack poisoned earlier.
    ASAN_UNPOISON_MEMORY_REGION(block, blockBytes);
    ASAN_POISON_MEMORY_REGION(static_cast<unsigned char*>(block) + bytes, blockBytes - bytes);
    return true;
}

bool BlockPool::Release(void* block)
{
    // Most blocks the door frees are the heap's: no lock while nothing is pooled.
    if (!mapped_)
        return false;
    std::lock_guard<std::mutex> hold(lock_);
    Run* run = RunOf(block);
    if (!run)
        return false;
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) - run->base;
    // In a run of 20480-byte blocks, offset 40960 is slot 2 exactly, while 45000 leaves a
    // remainder and aborts below. A slot already free means a second release.
    const auto slot = unsigned(offset / run->blockBytes);
    // Inside a run but not a block handed out: the heap would abort too.
    if (offset % run->blockBytes != 0 || slot >= run->slots || Test(run->free, slot))
        std::abort();
    Set(run->free, slot);
    --run->used;
    inUse_ -= run->blockBytes;
    ASAN_POISON_MEMORY_REGION(block, run->blockBytes);
    // Must come last, as DropRun may delete the run.
    if (run->used == 0)
        DropRun(run);
    return true;
}

std::size_t BlockPool::BytesInUse() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return inUse_;
}

std::size_t BlockPool::BytesMapped() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return mapped_;
}

} // namespace platform
