#pragma once
// Flushes files' data to the disk behind the caller: Start hands a file's
// flush (fdatasync) to the kernel and returns at once, so the one thread can
// go on with other work while the disk catches up; Wait returns once every
// flush started has ended. Backed by an io_uring, whose flushes run in the
// kernel's own workers; where no ring can be had (an old kernel, or one that
// forbids them), Start flushes before it returns.
#include "uniquefd.h"

#include <cstdint>
#include <vector>

namespace platform {

class FlushBehind {
public:
    // Up to `depth` flushes at once (a further Start waits for one to end);
    // depth 0 flushes every file before Start returns.
    explicit FlushBehind(unsigned depth = 8);
    // Waits for the flushes still running.
    ~FlushBehind();
    FlushBehind(const FlushBehind&) = delete;
    FlushBehind& operator=(const FlushBehind&) = delete;

    // What a flush makes durable: the file's data (and the size and blocks
    // that reach it), or all of it, as a folder needs for the names it holds.
    enum class Sync { Data, Whole };

    // Starts the flush of everything written to the file so far. The file is
    // kept open until its flush has ended (a lock on it would be held as long:
    // let it go first). False
    // when the flush could not be started, or, done at once, failed.
    bool Start(UniqueFd file, Sync sync = Sync::Data);
    // Waits until no flush runs; true when every flush that ended since the
    // last Wait succeeded.
    bool Wait();
    // Whether the flushes run behind the caller (false: at once, in Start).
    bool Behind() const { return ring_ >= 0; }

private:
    // Takes the flushes that have ended; with wait, first waits for one.
    void Reap(bool wait);
    void Unmap();

    int ring_ = -1;
    void* rings_ = nullptr; // submission and completion rings, one mapping
    std::size_t ringsSize_ = 0;
    void* entries_ = nullptr; // the submission entries
    std::size_t entriesSize_ = 0;
    // Submission ring fields, then completion ring fields, in the mapping.
    unsigned* sqTail_ = nullptr;
    unsigned sqMask_ = 0;
    unsigned* sqArray_ = nullptr;
    unsigned* cqHead_ = nullptr;
    unsigned* cqTail_ = nullptr;
    unsigned cqMask_ = 0;
    void* cqes_ = nullptr;
    // The files whose flush runs, by slot (the entry's user data), and how each is flushed.
    std::vector<UniqueFd> running_;
    std::vector<Sync> syncs_;
    unsigned inFlight_ = 0;
    bool failed_ = false;
};

} // namespace platform
