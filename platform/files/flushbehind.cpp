#include "flushbehind.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

int Enter(int ring, unsigned submit, unsigned waitFor)
{
    int result;
    do
        result = static_cast<int>(::syscall(__NR_io_uring_enter, ring, submit, waitFor,
                                            waitFor ? IORING_ENTER_GETEVENTS : 0u, nullptr, 0));
    while (result < 0 && errno == EINTR);
    return result;
}

bool FlushNow(int fd, FlushBehind::Sync sync)
{
    return (sync == FlushBehind::Sync::Data ? ::fdatasync(fd) : ::fsync(fd)) == 0;
}

unsigned Load(unsigned* field) { return std::atomic_ref<unsigned>(*field).load(std::memory_order_acquire); }

void Store(unsigned* field, unsigned value) { std::atomic_ref<unsigned>(*field).store(value, std::memory_order_release); }

} // namespace

FlushBehind::FlushBehind(unsigned depth)
{
    if (depth == 0)
        return;
    io_uring_params params {};
    int ring = static_cast<int>(::syscall(__NR_io_uring_setup, depth, &params));
    if (ring < 0)
        return;
    ring_ = ring;
    // Kernels that map the two rings apart (before 5.4) flush at once instead.
    if ((params.features & IORING_FEAT_SINGLE_MMAP) == 0) {
        Unmap();
        return;
    }
    ringsSize_ = std::max<std::size_t>(params.sq_off.array + params.sq_entries * sizeof(unsigned),
                                       params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
    rings_ = ::mmap(nullptr, ringsSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQ_RING);
    entriesSize_ = params.sq_entries * sizeof(io_uring_sqe);
    entries_ = ::mmap(nullptr, entriesSize_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQES);
    if (rings_ == MAP_FAILED || entries_ == MAP_FAILED) {
        Unmap();
        return;
    }
    char* base = static_cast<char*>(rings_);
    sqTail_ = reinterpret_cast<unsigned*>(base + params.sq_off.tail);
    sqMask_ = *reinterpret_cast<unsigned*>(base + params.sq_off.ring_mask);
    sqArray_ = reinterpret_cast<unsigned*>(base + params.sq_off.array);
    cqHead_ = reinterpret_cast<unsigned*>(base + params.cq_off.head);
    cqTail_ = reinterpret_cast<unsigned*>(base + params.cq_off.tail);
    cqMask_ = *reinterpret_cast<unsigned*>(base + params.cq_off.ring_mask);
    cqes_ = base + params.cq_off.cqes;
    // No more flushes at once than the submission ring holds; the completion ring holds twice that.
    running_.resize(std::min(depth, params.sq_entries));
    syncs_.resize(running_.size());
}

FlushBehind::~FlushBehind()
{
    Wait();
    Unmap();
}

void FlushBehind::Unmap()
{
    if (rings_ && rings_ != MAP_FAILED)
        ::munmap(rings_, ringsSize_);
    if (entries_ && entries_ != MAP_FAILED)
        ::munmap(entries_, entriesSize_);
    rings_ = entries_ = nullptr;
    if (ring_ >= 0)
        ::close(ring_);
    ring_ = -1;
}

bool FlushBehind::Start(UniqueFd file, Sync sync)
{
    if (!file)
        return false;
    if (ring_ < 0)
        return FlushNow(file.Get(), sync);
    // Files whose flush has ended are let go at once; with every slot taken, one is waited for.
    Reap(inFlight_ == running_.size());
    if (ring_ < 0)
        return FlushNow(file.Get(), sync); // the ring failed while waiting
    unsigned slot = 0;
    while (running_[slot])
        ++slot;
    // Only this thread moves the submission tail; the kernel reads it when entered.
    const unsigned tail = *sqTail_;
    const unsigned index = tail & sqMask_;
    auto* entry = static_cast<io_uring_sqe*>(entries_) + index;
    std::memset(entry, 0, sizeof *entry);
    entry->opcode = IORING_OP_FSYNC;
    entry->fd = file.Get();
    entry->fsync_flags = sync == Sync::Data ? IORING_FSYNC_DATASYNC : 0u;
    // Straight to the kernel's workers: a flush never completes without blocking.
    entry->flags = IOSQE_ASYNC;
    entry->user_data = slot;
    sqArray_[index] = index;
    Store(sqTail_, tail + 1);
    if (Enter(ring_, 1, 0) != 1) {
        // Not taken (the kernel leaves an entry it refuses in the ring): taken back, and flushed here.
        Store(sqTail_, tail);
        return FlushNow(file.Get(), sync);
    }
    running_[slot] = std::move(file);
    syncs_[slot] = sync;
    ++inFlight_;
    return true;
}

void FlushBehind::Reap(bool wait)
{
    if (wait && Enter(ring_, 0, 1) < 0) {
        // The ring cannot be waited on: each file still held is flushed here,
        // and the ring goes (closing it ends what still runs in it).
        for (std::size_t slot = 0; slot < running_.size(); ++slot)
            if (running_[slot] && !FlushNow(running_[slot].Get(), syncs_[slot]))
                failed_ = true;
        Unmap();
        running_.clear();
        inFlight_ = 0;
        return;
    }
    unsigned head = *cqHead_;
    const unsigned tail = Load(cqTail_);
    for (; head != tail; ++head) {
        const auto& done = static_cast<const io_uring_cqe*>(cqes_)[head & cqMask_];
        if (done.res < 0)
            failed_ = true;
        running_[static_cast<std::size_t>(done.user_data)].Close();
        --inFlight_;
    }
    Store(cqHead_, head);
}

bool FlushBehind::Wait()
{
    while (inFlight_ > 0)
        Reap(true);
    return !std::exchange(failed_, false);
}

} // namespace platform
