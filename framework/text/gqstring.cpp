/*
 * Keeps text in one buffer, inline or on the heap, and builds editing, searching, formatting and
 * key scrambling on it. size_ counts the text plus the length byte and the NUL. To replace the
 * content, the code calls FreeBuffer, sets size_ and capacity_, and then lets AllocBuffer choose
 * the storage from capacity_. A failed allocation ends in SetError, which leaves buffer_ null and
 * the length 0. Assigning new text gives the string a buffer again but does not clear error_, so
 * Delete, InsertChar and += still do nothing.
 */
#include "gqstring.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

constexpr uint32_t kInlineSize = 16;
// Format work buffers grow in steps of 128 bytes up to 255 steps.
constexpr int kFormatStep = 128;
constexpr int kFormatLargest = 255 * kFormatStep;

// A 14-byte text needs 16 bytes and stays inline; a 15-byte text needs 17, which becomes 32 and
// goes to the heap.
uint32_t RoundUp16(uint32_t size) { return (size + 15) / 16 * 16; }

unsigned char FoldLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
unsigned char FoldUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// The bytes are compared unsigned, so non-ASCII text sorts after ASCII. Equal texts stop at their
// common NUL.
int CompareIgnoreCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int d = FoldLower(static_cast<unsigned char>(*a)) - FoldLower(static_cast<unsigned char>(*b));
        if (d != 0 || *a == 0)
            return d;
    }
}

char LengthByte(uint32_t length) { return static_cast<char>(std::min<uint32_t>(length, 255)); }

} // namespace

GQString::GQString() : buffer_(inline_) {}

GQString::GQString(const char* text) : buffer_(inline_)
{
    Assign(text ? text : "", text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

GQString::GQString(char c, int count) : buffer_(inline_)
{
    uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
    size_ = n + 2;
    capacity_ = RoundUp16(size_);
    if (!AllocBuffer())
        return;
    std::memset(buffer_ + 1, c, n);
    buffer_[0] = LengthByte(n);
    buffer_[n + 1] = 0;
}

GQString::GQString(const unsigned char* p) : buffer_(inline_)
{
    if (!p)
        return;
    // Takes exactly p[0] bytes, at most 255, without looking for a NUL.
    Assign(reinterpret_cast<const char*>(p + 1), p[0]);
    if (buffer_)
        buffer_[0] = static_cast<char>(p[0]);
}

GQString::GQString(const GQString& other) : buffer_(inline_)
{
    // A copy of a failed string is a valid empty one; the error flag is not carried over.
    if (!other.buffer_)
        return;
    capacity_ = other.capacity_;
    size_ = other.size_;
    if (AllocBuffer())
        std::memcpy(buffer_, other.buffer_, size_);
}

GQString& GQString::operator=(const GQString& other)
{
    // Without this test FreeBuffer would release the very text that is to be copied.
    if (this == &other)
        return *this;
    FreeBuffer();
    // FreeBuffer has already switched to the inline buffer, so resetting the sizes and the first
    // text byte is enough for an empty text.
    if (!other.buffer_) {
        capacity_ = kInlineSize;
        size_ = 2;
        inline_[1] = 0;
        return *this;
    }
    capacity_ = other.capacity_;
    size_ = other.size_;
    if (AllocBuffer())
        std::memcpy(buffer_, other.buffer_, size_);
    return *this;
}

GQString& GQString::operator=(const char* text)
{
    if (!text)
        text = "";
    // The text may lie inside our own buffer, which Assign frees first.
    if (buffer_ && text >= buffer_ && text < buffer_ + capacity_) {
        // The copy lies outside this buffer, so the second assignment takes the plain path below.
        // Setting "abcdef" from its own CStr() + 2 gives "cdef".
        GQString copy(text);
        return *this = copy.CStr();
    }
    Assign(text, static_cast<uint32_t>(std::strlen(text)));
    return *this;
}

GQString::~GQString() { FreeBuffer(); }

void GQString::Assign(const char* text, uint32_t length)
{
    FreeBuffer();
    // Leaves room for the two extra bytes and for rounding up to 16; otherwise size_ or capacity_
    // could wrap to a small number.
    if (length > std::numeric_limits<uint32_t>::max() - 32) {
        SetError();
        return;
    }
    size_ = length + 2;
    capacity_ = RoundUp16(size_);
    if (!AllocBuffer())
        return;
    std::memcpy(buffer_ + 1, text, length);
    buffer_[0] = LengthByte(length);
    buffer_[length + 1] = 0;
}

// Allocates by capacity_, which the caller sets first, and does not release the previous block.
bool GQString::AllocBuffer()
{
    if (capacity_ <= kInlineSize) {
        buffer_ = inline_;
        return true;
    }
    buffer_ = static_cast<char*>(Alloc(capacity_));
    if (!buffer_) {
        SetError();
        return false;
    }
    return true;
}

void GQString::FreeBuffer()
{
    if (buffer_ && buffer_ != inline_)
        Free(buffer_);
    buffer_ = inline_;
}

// Moves the content to a buffer of the new capacity, which must hold size_ bytes. The old block is
// kept until it is copied, and is released even when the allocation fails, since SetError has by
// then dropped buffer_. The text is lost in that case.
bool GQString::Reallocate(uint32_t capacity)
{
    char* old = buffer_;
    bool oldOnHeap = old && old != inline_;
    capacity_ = capacity;
    bool ok = AllocBuffer();
    if (ok && buffer_ != old && old)
        std::memmove(buffer_, old, size_);
    if (oldOnHeap)
        Free(old);
    return ok;
}

// Releases nothing, so a heap block must be freed or remembered before this call.
void GQString::SetError()
{
    error_ = 1;
    buffer_ = nullptr;
    size_ = 2;
}

void GQString::Delete(int pos, int count)
{
    int length = GetLength();
    if (error_ || !buffer_ || pos < 0 || pos >= length || count <= 0)
        return;
    // Comparing with length - pos avoids the sum pos + count, which could overflow for a very
    // large count.
    if (count >= length - pos)
        count = length - pos;
    // The extra byte carries the NUL along: deleting 2 bytes at 1 from "abcdef" moves "def" and
    // its NUL, four bytes, and leaves "adef".
    std::memmove(buffer_ + 1 + pos, buffer_ + 1 + pos + count, length - pos - count + 1);
    size_ -= count;
    Shrink();
}

void GQString::Insert(int pos, const GQString& s)
{
    if (error_ || s.IsEmpty())
        return;
    GQString source(s); // s may be this string
    for (int i = 0; i < source.GetLength(); ++i)
        InsertChar(pos + i, source.CStr()[i]);
}

void GQString::InsertChar(int pos, char c)
{
    int length = GetLength();
    if (error_ || !buffer_ || pos < 0 || pos > length)
        return;
    // The buffer is full when size_ reaches capacity_. The 15th byte of an inline text doubles 16
    // to 32 and moves it to the heap.
    if (size_ >= capacity_) {
        if (capacity_ > std::numeric_limits<uint32_t>::max() / 2) {
            FreeBuffer();
            SetError();
            return;
        }
        if (!Reallocate(capacity_ * 2))
            return;
    }
    // Opens a gap of one byte at pos, shifting the rest of the text and its NUL.
    std::memmove(buffer_ + 2 + pos, buffer_ + 1 + pos, length - pos + 1);
    buffer_[1 + pos] = c;
    ++size_;
}

void GQString::Dump() const { std::cout << *this << std::endl; }

bool GQString::IsValid() const { return buffer_ != nullptr && size_ <= capacity_; }

void GQString::Shrink()
{
    if (error_ || !buffer_ || buffer_ == inline_)
        return;
    // Halving is allowed when half the capacity still holds size_ bytes. Going from 32 to 16
    // brings the text back into the inline buffer.
    if (capacity_ >= 2 * size_)
        Reallocate(capacity_ / 2);
}

void* GQString::Alloc(uint32_t bytes) { return platform::Allocate(bytes); }

void GQString::Free(void* block) { platform::Release(block); }

GQString& GQString::operator+=(const GQString& b)
{
    if (!error_)
        *this = *this + b;
    return *this;
}

const char* GQString::CStr() const { return buffer_ ? buffer_ + 1 : ""; }

const char* GQString::CharPtrAt(int i) const
{
    // Read-only, so no caller can leave anything in it for the next one.
    if (error_ || !buffer_ || i < 0 || i >= GetLength())
        return "";
    return buffer_ + 1 + i;
}

void GQString::GetText(char* dst, int max) const
{
    if (!dst || max <= 0 || error_ || !buffer_)
        return;
    // The loop looks at the first byte left out. Cutting "aé" (3 bytes) for max 3 starts at n = 2,
    // finds a continuation byte there and backs up to 1, so just "a" is copied.
    int n = std::min(GetLength(), max - 1);
    // Never cut a UTF-8 character in two.
    while (n > 0 && n < GetLength() && (static_cast<unsigned char>(buffer_[1 + n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(dst, buffer_ + 1, n);
    dst[n] = 0;
}

int GQString::LoadString(unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    if (!text)
        return 0;
    *this = text;
    return IsValid() ? 1 : 0;
}

void GQString::MakeUpper()
{
    if (!buffer_)
        return;
    for (int i = 1; i <= GetLength(); ++i)
        buffer_[i] = static_cast<char>(FoldUpper(static_cast<unsigned char>(buffer_[i])));
}

int GQString::Compare(const char* s, bool ignoreCase) const
{
    if (!IsValid())
        return -1;
    if (!s)
        s = "";
    return ignoreCase ? CompareIgnoreCase(CStr(), s) : std::strcmp(CStr(), s);
}

int GQString::Compare(const GQString& s, bool ignoreCase) const
{
    if (!IsValid())
        return -1;
    if (!s.IsValid())
        return 1;
    return Compare(s.CStr(), ignoreCase);
}

// Works like strncmp on the chosen range, so s may be longer: bytes 1 to 2 of "abcdef" compare
// equal to "bcd". An empty range gives 0 whatever s holds.
int GQString::CompareN(const char* s, int start, int end, bool ignoreCase) const
{
    if (!IsValid())
        return -1;
    if (!s)
        s = "";
    int length = GetLength();
    start = std::clamp(start, 0, length);
    if (end < 0 || end > length)
        end = length;
    if (end <= start)
        return 0;
    const char* text = CStr() + start;
    int count = end - start;
    if (!ignoreCase)
        return std::strncmp(text, s, count);
    for (int i = 0;; ++i) {
        if (i >= count || (text[i] == 0 && s[i] == 0))
            return 0;
        // Folds to upper case and compares signed, unlike Compare with ignoreCase. The order can
        // differ: 'a' comes before '_' here and after it there.
        auto a = static_cast<signed char>(FoldUpper(static_cast<unsigned char>(text[i])));
        auto b = static_cast<signed char>(FoldUpper(static_cast<unsigned char>(s[i])));
        if (b > a)
            return -1;
        if (a != b)
            return 1;
    }
}

int GQString::ReverseFind(char c) const
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (buffer_[1 + i] == c)
            return i;
    return -1;
}

// Knuth-Morris-Pratt over bytes: UTF-8 never matches inside a character, so
// byte positions are exact and usable with Mid, Delete and Left.
int GQString::Find(const GQString& pattern, int* pos, int mode) const
{
    if (!IsValid() || !pattern.IsValid())
        return 0;
    int m = pattern.GetLength();
    int n = GetLength();
    if (m == 0) {
        if (pos)
            *pos = 0;
        return 1;
    }
    auto at = [mode](const char* s, int i) {
        auto c = static_cast<unsigned char>(s[i]);
        return mode == 1 ? FoldUpper(c) : c;
    };
    const char* p = pattern.CStr();
    const char* t = CStr();
    auto* table = static_cast<int*>(const_cast<GQString*>(this)->Alloc(sizeof(int) * (m + 1)));
    if (!table) {
        error_ = 1;
        return 0;
    }
    // table[i] is the pattern position to go on from after a mismatch at i; -1 means moving on in
    // the text. For "abab" the table is -1, 0, 0, 1, 2.
    table[0] = -1;
    for (int i = 0, k = -1; i < m; ++i) {
        while (k >= 0 && at(p, k) != at(p, i))
            k = table[k];
        table[i + 1] = ++k;
    }
    int j = 0;
    int i = 0;
    while (i < n) {
        while (j >= 0 && at(t, i) != at(p, j))
            j = table[j];
        ++i;
        ++j;
        if (j == m)
            break;
    }
    const_cast<GQString*>(this)->Free(table);
    if (j != m)
        return 0;
    // i is one past the match here: "abab" in "xabab" ends with i = 5 and j = 4, so the position
    // is 1.
    if (pos)
        *pos = i - j;
    return 1;
}

int GQString::Find(const char* pattern, int* pos, int mode) const { return Find(GQString(pattern), pos, mode); }

GQString GQString::Mid(int start, int count) const
{
    GQString result;
    if (error_ || !buffer_)
        return result;
    start = std::max(start, 0);
    // Testing i - start instead of start + count avoids overflow for a large count; a count of 0
    // or less gives an empty text.
    for (int i = start; i < GetLength() && i - start < count; ++i)
        result.InsertChar(result.GetLength(), buffer_[1 + i]);
    return result;
}

GQString GQString::Left(int n) const
{
    n = std::max(n, 0);
    // A failed string has length 0 and returns here, so buffer_ is not null below.
    if (n >= GetLength())
        return *this;
    GQString result;
    // The capacity is exact, not rounded to 16, so the next InsertChar has to grow it first.
    result.size_ = result.capacity_ = static_cast<uint32_t>(n) + 2;
    if (!result.AllocBuffer())
        return result;
    std::memcpy(result.buffer_ + 1, buffer_ + 1, n);
    result.buffer_[0] = LengthByte(n);
    result.buffer_[n + 1] = 0;
    return result;
}

GQString operator+(const GQString& a, const GQString& b)
{
    int la = a.GetLength();
    int lb = b.GetLength();
    // The spaces just reserve room and are overwritten. Copying lb + 1 bytes brings the NUL of b
    // along.
    GQString result(' ', la + lb);
    if (!result.IsValid())
        return result;
    std::memcpy(result.buffer_ + 1, a.CStr(), la);
    std::memcpy(result.buffer_ + 1 + la, b.CStr(), lb + 1);
    return result;
}

void GQString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
}

void GQString::Format(unsigned id, ...)
{
    const char* format = platform::LoadResourceString(id);
    if (!format)
        return;
    va_list args;
    va_start(args, id);
    FormatList(format, args);
    va_end(args);
}

void GQString::FormatList(const char* format, va_list args)
{
    if (!format)
        return;
    // vsnprintf uses up the argument list it is given, so measuring and printing each work on a
    // copy.
    va_list measure;
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0)
        return;
    // The output and its NUL must fit with a byte to spare.
    for (int size = (needed + 2 + kFormatStep - 1) / kFormatStep * kFormatStep; size <= kFormatLargest;
         size += kFormatStep) {
        // 126 bytes of output fit a buffer of 128, while 127 already take 256. When an allocation
        // fails, the next larger size is tried.
        auto* work = static_cast<char*>(platform::Allocate(size));
        if (!work)
            continue;
        va_list print;
        va_copy(print, args);
        // The string is replaced after printing, so an argument may point into its own text.
        std::vsnprintf(work, size - 1, format, print);
        va_end(print);
        *this = work;
        platform::Release(work);
        return;
    }
}

int GQString::ScrambleWithKey(const char* key)
{
    std::size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength == 0 || !buffer_)
        return 0;
    int length = GetLength();
    // In the worst case each byte becomes two, plus the NUL.
    auto* out = static_cast<char*>(platform::Allocate(2 * static_cast<std::size_t>(length) + 1));
    if (!out)
        return 0;
    char* o = out;
    for (int i = 0; i < length; ++i) {
        // The result is assigned as NUL-terminated text, so a 0 byte would cut it short. With key
        // "A", the text "A" gives 0 and is written as "N!".
        char c = static_cast<char>(buffer_[1 + i] ^ key[i % keyLength]);
        if (c == 0) {
            *o++ = 'N';
            *o++ = '!';
        } else if (c == 'N') {
            *o++ = 'N';
            *o++ = 'N';
        } else {
            *o++ = c;
        }
    }
    *o = 0;
    *this = out;
    platform::Release(out);
    return 1;
}

int GQString::UnscrambleWithKey(const char* key)
{
    std::size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength == 0 || !buffer_)
        return 0;
    int length = GetLength();
    if (length == 0)
        return 1;
    auto* out = static_cast<char*>(platform::Allocate(static_cast<std::size_t>(length) + 1));
    if (!out)
        return 0;
    const char* in = CStr();
    // j counts decoded bytes and so picks the key byte, while i moves by one or two. Using i for
    // the key would go wrong after the first escaped pair.
    std::size_t j = 0;
    for (int i = 0; i < length; ++j) {
        char value = in[i];
        if (value == 'N') {
            // 'N' followed by something other than a second 'N' stands for 0, also when it is the
            // last byte.
            value = i + 1 < length && in[i + 1] == 'N' ? 'N' : 0;
            i += 2;
        } else {
            ++i;
        }
        out[j] = static_cast<char>(value ^ key[j % keyLength]);
    }
    out[j] = 0;
    *this = out;
    platform::Release(out);
    return 1;
}

std::ostream& operator<<(std::ostream& out, const GQString& s) { return out << s.CStr(); }
