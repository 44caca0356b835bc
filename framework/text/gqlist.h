#pragma once
// An ordered array of untyped pointers that never owns its items. Counts and
// indexes are signed 16-bit; 0xFFFF means "not found". The array grows by a
// fixed step, and a list refuses items past 32767 rather than wrap its count.
#include <cstdint>

class GQList {
public:
    static constexpr uint16_t kNotFound = 0xFFFF;
    static constexpr int kMaxCount = 32767;

    GQList();
    GQList(int capacity, int step);
    GQList(const GQList& other);
    GQList& operator=(const GQList& other);
    virtual ~GQList();

    // Add and Append return false when the item could not be added (no memory,
    // or the list is full).
    virtual bool Add(void* item);
    virtual bool Append(void* item);
    // Inserts after the first occurrence of existing; at the front when
    // existing is null, at the end when it is absent.
    virtual bool InsertAfter(void* existing, void* item);
    // Index at or past the count appends; a negative index inserts at the front.
    virtual bool InsertAt(int index, void* item);
    // The item at the cursor, which then advances; null at the end.
    virtual void* Next();
    virtual void* GetAt(int index) const;
    virtual void RemoveAll();
    // Removes the first occurrence; returns the count afterwards.
    virtual int Remove(void* item);
    virtual void ResetCursor();
    virtual void Reserved();
    // Moves the item at from to index to (at or past the end: the last index);
    // returns where it now stands, or kNotFound when from is not an index.
    virtual int Move(int from, int to);
    virtual uint16_t Count() const;
    virtual uint16_t IndexOf(const void* item) const;

    int Capacity() const { return capacity_; }
    int Step() const { return step_; }

private:
    bool EnsureArray(int capacity);
    bool Grow();
    bool MakeRoom();

    int16_t cursor_ = 0;
    int16_t capacity_ = 0;
    int16_t count_ = 0;
    int16_t step_ = 10;
    void** items_ = nullptr;
};
