/*
 * Runs a ring of slots between one reading thread and one caller of Next. Work fills a slot,
 * enciphers it and counts it in made_; Next hands it out through taken_ and gives it back through
 * released_ at the following call. The counters only grow, with released_ <= taken_ <= made_ <=
 * released_ + depth, and the mutex guards them and the flags.
 */
#include "encipheredchunks.h"

#include "rc5keytable.h"

#include "platform/files/fileio.h"

#include <algorithm>

// worker_ is declared last, so the thread starts after the other members are ready.
EncipheredChunks::EncipheredChunks(int fd, const CRC5KeyTable& table, std::size_t chunkBytes, std::size_t depth)
    : fd_(fd), table_(table), slots_(depth, std::vector<uint8_t>(chunkBytes)), sizes_(depth, 0),
      resume_(std::max<std::size_t>(depth / 2, 1)), worker_([this] { Work(); })
{
}

EncipheredChunks::~EncipheredChunks()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    worker_.join();
}

void EncipheredChunks::Work()
{
    const std::size_t depth = slots_.size();
    for (std::size_t chunk = 0;; ++chunk) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (chunk - released_ >= depth) {
                readerSleeps_ = true;
                // With 8 slots resume_ is 4: a reader that stopped before chunk 8 goes on once
                // released_ reaches 4.
                room_.wait(lock, [&] { return stopping_ || depth - (chunk - released_) >= resume_; });
                readerSleeps_ = false;
            }
            if (stopping_)
                return;
        }
        // The slot is the reader's alone until it is counted as made.
        std::vector<uint8_t>& slot = slots_[chunk % depth];
        int64_t n = platform::ReadFully(fd_, slot.data(), slot.size());
        if (n > 0)
            table_.Encrypt(slot.data(), static_cast<std::size_t>(n) / 8);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (n < 0)
                failed_ = true;
            else if (n == 0)
                ended_ = true;
            else
                sizes_[chunk % depth] = static_cast<std::size_t>(n), ++made_;
            // Read under the lock that guards the sender's wait, so a sleeping sender isn't
            // missed.
            wake = senderSleeps_;
        }
        if (wake)
            ready_.notify_one();
        if (n <= 0)
            return;
    }
}

bool EncipheredChunks::Next(const uint8_t*& data, std::size_t& size)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ > released_) {
        ++released_;
        if (readerSleeps_ && slots_.size() - (made_ - released_) >= resume_)
            room_.notify_one();
    }
    if (made_ == taken_ && !ended_ && !failed_) {
        senderSleeps_ = true;
        ready_.wait(lock, [&] { return made_ > taken_ || ended_ || failed_; });
        senderSleeps_ = false;
    }
    if (made_ > taken_) {
        data = slots_[taken_ % slots_.size()].data();
        size = sizes_[taken_ % slots_.size()];
        ++taken_;
        return true;
    }
    // Reached only when no finished chunk is left, so chunks made before a read error are still
    // handed out first.
    data = nullptr;
    size = 0;
    return !failed_;
}
