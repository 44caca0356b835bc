/*
 * Keeps pointers in one contiguous array that is replaced by a larger copy when full. Insertions
 * go through MakeRoom, which creates the array if there is none and grows it if needed, before any
 * item is moved; a failed allocation therefore leaves the existing items as they were. Next walks
 * by an index that insertions and removals do not adjust, so a new pass starts with ResetCursor.
 */
#include "gqlist.h"

#include "platform/system/memory.h"

#include <algorithm>
#include <cstring>

namespace {
void** NewArray(int capacity) { return static_cast<void**>(platform::Allocate(sizeof(void*) * capacity)); }
} // namespace

GQList::GQList() : GQList(10, 10) {}

GQList::GQList(int capacity, int step) : step_(static_cast<int16_t>(std::clamp(step, 1, kMaxCount)))
{
    EnsureArray(std::clamp(capacity, 1, kMaxCount));
}

GQList::GQList(const GQList& other) : step_(other.step_) { *this = other; }

// Copies the pointers and the capacity, but neither step nor cursor. The old array is released
// before the new one is allocated, so without memory the list ends up empty.
GQList& GQList::operator=(const GQList& other)
{
    if (this == &other)
        return *this;
    platform::Release(items_);
    items_ = nullptr;
    capacity_ = count_ = 0;
    if (!other.items_ || !EnsureArray(std::max<int>(other.capacity_, 1)))
        return *this;
    std::memcpy(items_, other.items_, sizeof(void*) * other.count_);
    count_ = other.count_;
    return *this;
}

GQList::~GQList() { platform::Release(items_); }

// Does nothing when an array exists, whatever its capacity; making it larger is left to Grow.
bool GQList::EnsureArray(int capacity)
{
    if (items_)
        return true;
    items_ = NewArray(capacity);
    capacity_ = items_ ? static_cast<int16_t>(capacity) : 0;
    count_ = 0;
    return items_ != nullptr;
}

bool GQList::Grow()
{
    // The last step may be shorter: from 32760 with step 10 the capacity becomes 32767, and the
    // next call fails.
    int capacity = std::min(capacity_ + step_, kMaxCount);
    if (capacity <= capacity_)
        return false;
    void** larger = NewArray(capacity);
    if (!larger)
        return false;
    std::memcpy(larger, items_, sizeof(void*) * count_);
    platform::Release(items_);
    items_ = larger;
    capacity_ = static_cast<int16_t>(capacity);
    return true;
}

bool GQList::MakeRoom() { return EnsureArray(step_) && (count_ < capacity_ || Grow()); }

bool GQList::Add(void* item) { return Append(item); }

bool GQList::Append(void* item)
{
    if (!MakeRoom())
        return false;
    items_[count_++] = item;
    return true;
}

bool GQList::InsertAfter(void* existing, void* item)
{
    if (!existing)
        return InsertAt(0, item);
    uint16_t index = IndexOf(existing);
    if (index == kNotFound)
        return Append(item);
    // After the last item this index equals the count, and InsertAt appends.
    return InsertAt(index + 1, item);
}

bool GQList::InsertAt(int index, void* item)
{
    if (index >= count_)
        return Append(item);
    if (!MakeRoom())
        return false;
    index = std::max(index, 0);
    // The ranges overlap, so memmove is needed; memcpy would be undefined here.
    std::memmove(items_ + index + 1, items_ + index, sizeof(void*) * (count_ - index));
    items_[index] = item;
    ++count_;
    return true;
}

void* GQList::Next()
{
    if (cursor_ < 0 || cursor_ >= count_)
        return nullptr;
    return items_[cursor_++];
}

void* GQList::GetAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(Count()))
        return nullptr;
    return items_[index];
}

// Keeps the array and its capacity for reuse.
void GQList::RemoveAll() { count_ = 0; }

int GQList::Remove(void* item)
{
    for (int i = 0; i < count_; ++i) {
        if (items_[i] == item) {
            std::memmove(items_ + i, items_ + i + 1, sizeof(void*) * (count_ - i - 1));
            --count_;
            break;
        }
    }
    return count_;
}

void GQList::ResetCursor() { cursor_ = 0; }

void GQList::Reserved() {}

// The target index counts in the finished list: moving 0 to 2 in A B C D gives B C A D. Only the
// items between the two places shift, by one.
int GQList::Move(int from, int to)
{
    if (from < 0 || from >= count_)
        return kNotFound;
    // The check on from has ruled out an empty list, so the upper bound is at least 0.
    to = std::clamp(to, 0, count_ - 1);
    void* item = items_[from];
    if (to <= from)
        std::memmove(items_ + to + 1, items_ + to, sizeof(void*) * (from - to));
    else
        std::memmove(items_ + from, items_ + from + 1, sizeof(void*) * (to - from));
    items_[to] = item;
    return to;
}

uint16_t GQList::Count() const { return static_cast<uint16_t>(count_); }

// With at most 32767 items, a real index cannot equal kNotFound.
uint16_t GQList::IndexOf(const void* item) const
{
    for (int i = 0; i < count_; ++i)
        if (items_[i] == item)
            return static_cast<uint16_t>(i);
    return kNotFound;
}
