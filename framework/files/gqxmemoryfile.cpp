/*
 * Gives a growable memory block the behaviour of a file with a read and write position. size_ is
 * the content length, capacity_ the allocated length and position_ the next byte to transfer;
 * position_ may lie past size_, but size_ does not exceed capacity_. Write grows the block through
 * EnsureCapacity before it copies, while Read stops at size_. A null block_ means there is no
 * content, and Open with kCreate supplies a fresh one.
 */
#include "gqxmemoryfile.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies while the block is locked, and unlocks it at once.
template <typename Copy> void WithBlock(platform::BlockHandle block, Copy copy)
{
    auto* data = static_cast<char*>(platform::BlockLock(block));
    copy(data);
    platform::BlockUnlock(block);
}

} // namespace

GQXMemoryFile::GQXMemoryFile() = default;

GQXMemoryFile::GQXMemoryFile(const void* bytes, uint32_t count)
{
    uint32_t capacity = CapacityFor(count);
    block_ = capacity ? platform::BlockAlloc(capacity) : nullptr;
    if (!block_)
        return;
    WithBlock(block_, [&](char* data) { std::memcpy(data, bytes, count); });
    size_ = count;
    capacity_ = capacity;
}

GQXMemoryFile::GQXMemoryFile(platform::BlockHandle block) : block_(block)
{
    std::size_t size = platform::BlockSize(block);
    if (size > UINT32_MAX) {
        FreeBlock();
        return;
    }
    // The allocated length is all that is known of a block taken over, so all of it counts as
    // content.
    size_ = capacity_ = static_cast<uint32_t>(size);
}

GQXMemoryFile::GQXMemoryFile(const GQXMemoryFile& other) : GQXFile(other) { CopyFrom(other); }

GQXMemoryFile::~GQXMemoryFile() { FreeBlock(); }

GQXFile* GQXMemoryFile::Clone() const { return new GQXMemoryFile(*this); }

// Rounds up to the next multiple of kGrain: 1025 gives 2048, and 0 is lifted to 1024. The sum is
// done in 64 bits so that a count just below 4 GB is seen to overflow and gives 0.
uint32_t GQXMemoryFile::CapacityFor(uint64_t count)
{
    uint64_t capacity = std::max<uint64_t>((count + kGrain - 1) / kGrain * kGrain, kGrain);
    return capacity > UINT32_MAX ? 0 : static_cast<uint32_t>(capacity);
}

void GQXMemoryFile::FreeBlock()
{
    platform::BlockFree(block_);
    block_ = nullptr;
    size_ = capacity_ = position_ = 0;
}

// position_ is not taken over, so a copy starts at its beginning.
void GQXMemoryFile::CopyFrom(const GQXMemoryFile& other)
{
    if (!other.block_ || !other.capacity_)
        return;
    block_ = platform::BlockDuplicate(other.block_);
    if (!block_)
        return;
    size_ = other.size_;
    capacity_ = other.capacity_;
}

bool GQXMemoryFile::EnsureCapacity(uint64_t size)
{
    if (size <= capacity_)
        return true;
    uint32_t capacity = CapacityFor(size);
    if (!capacity || !platform::BlockRealloc(block_, capacity))
        return false;
    capacity_ = capacity;
    return true;
}

int GQXMemoryFile::Open(unsigned flags)
{
    if (flags & kCreate) {
        FreeBlock();
        block_ = platform::BlockAlloc(kGrain);
        capacity_ = block_ ? kGrain : 0;
    }
    if (!block_)
        return 0;
    position_ = 0;
    return 1;
}

uint32_t GQXMemoryFile::Seek(int origin, int32_t offset)
{
    int64_t position;
    switch (origin) {
    case 0:
        position = offset;
        break;
    case 1:
        position = int64_t(position_) + offset;
        break;
    case 2:
        // With a size of 100, an offset of 10 gives position 90.
        position = int64_t(size_) - offset;
        break;
    default:
        return position_;
    }
    // The highest 32-bit value is excluded because it is kBadPosition. A refused seek leaves
    // position_ as it was.
    if (position < 0 || position > int64_t(UINT32_MAX) - 1)
        return kBadPosition;
    position_ = static_cast<uint32_t>(position);
    return position_;
}

int32_t GQXMemoryFile::Read(void* buffer, uint32_t count)
{
    if (!block_)
        return -1;
    // The comparison comes first because size_ - position_ would wrap around when the position
    // lies past the end; such a read gives 0 bytes.
    uint32_t n = position_ < size_ ? std::min({count, size_ - position_, uint32_t(INT32_MAX)}) : 0;
    if (n)
        WithBlock(block_, [&](char* data) { std::memcpy(buffer, data + position_, n); });
    position_ += n;
    return static_cast<int32_t>(n);
}

int32_t GQXMemoryFile::Write(const void* buffer, uint32_t count)
{
    if (!block_ || count > INT32_MAX)
        return -1;
    if (count == 0)
        return 0;
    uint64_t end = uint64_t(position_) + count;
    if (end > UINT32_MAX || !EnsureCapacity(end))
        return -1;
    WithBlock(block_, [&](char* data) {
        // Fills the gap left by a seek past the end: with size 10 and position 15, bytes 10 to 14
        // become zero.
        if (position_ > size_)
            std::memset(data + size_, 0, position_ - size_);
        std::memcpy(data + position_, buffer, count);
    });
    size_ = std::max(size_, static_cast<uint32_t>(end));
    position_ = static_cast<uint32_t>(end);
    return static_cast<int32_t>(count);
}
