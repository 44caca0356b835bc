#pragma once
// The framework's byte string. Text is UTF-8; byte 0 of the buffer is a length
// byte (capped at 255) kept for length-prefixed consumers, the text follows at
// byte 1 with a NUL. Texts of up to 14 bytes live in the inline buffer. An
// allocation failure sets a sticky error flag instead of throwing; later
// editing operations then do nothing, and callers that care test IsValid.
#include <cstdint>
#include <cstdarg>
#include <iosfwd>

class GQString {
public:
    GQString();
    GQString(const char* text);
    GQString(char c, int count);
    // Length-prefixed text: p[0] is the length, the text follows.
    explicit GQString(const unsigned char* p);
    GQString(const GQString& other);
    GQString& operator=(const GQString& other);
    GQString& operator=(const char* text);
    virtual ~GQString();

    virtual void Delete(int pos, int count);
    virtual void Insert(int pos, const GQString& s);
    virtual void InsertChar(int pos, char c);
    virtual void Dump() const;
    virtual bool IsValid() const;
    virtual void Shrink();
    virtual void* Alloc(uint32_t bytes);
    virtual void Free(void* block);

    GQString& operator+=(const GQString& b);

    int GetLength() const { return static_cast<int>(size_) - 2; }
    bool IsEmpty() const { return GetLength() < 1; }
    uint32_t GetCapacity() const { return capacity_; }
    // The text; the empty text (never null) after an allocation failure.
    const char* CStr() const;
    // The character at byte index i; the empty text out of range or after an error.
    const char* CharPtrAt(int i) const;
    // Copies the text into dst (max bytes); always NUL-terminates, cutting the
    // text when it does not fit.
    void GetText(char* dst, int max) const;
    // The text of string-table entry id; 0 (string unchanged) when there is none.
    int LoadString(unsigned id);
    void MakeUpper();

    // strcmp order; ASCII letters fold when ignoreCase. A string that failed
    // an allocation never compares equal.
    int Compare(const char* s, bool ignoreCase = false) const;
    int Compare(const GQString& s, bool ignoreCase = false) const;
    // Compares bytes start..end-1 (end < 0: the end of the text) with s.
    int CompareN(const char* s, int start, int end, bool ignoreCase) const;
    int ReverseFind(char c) const;
    // 1 with *pos the byte index of the first match, else 0. Mode 1 ignores ASCII case.
    int Find(const GQString& pattern, int* pos, int mode) const;
    int Find(const char* pattern, int* pos, int mode) const;
    GQString Mid(int start, int count) const;
    GQString Left(int n) const;

    // printf-style, up to 32638 bytes of output; empty output or output that
    // does not fit leaves the string unchanged.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same with the format loaded from the string table; nothing when it is missing.
    void Format(unsigned id, ...);

    // A reversible obfuscation for stored settings (not a cipher): each byte is
    // XORed with the key; 0 is written as "N!" and 'N' as "NN". Both return 1,
    // or 0 (string unchanged) for an empty key or when memory runs out.
    int ScrambleWithKey(const char* key);
    int UnscrambleWithKey(const char* key);

    friend GQString operator+(const GQString& a, const GQString& b);

private:
    bool AllocBuffer();
    void FreeBuffer();
    bool Reallocate(uint32_t capacity);
    void SetError();
    void Assign(const char* text, uint32_t length);
    void FormatList(const char* format, va_list args);
    bool HasBuffer() const { return buffer_ != nullptr; }

    uint32_t capacity_ = 16;
    uint32_t size_ = 2;
    char* buffer_;
    char inline_[16] = {};
    mutable int error_ = 0; // Find sets it on a const string
};

GQString operator+(const GQString& a, const GQString& b);
std::ostream& operator<<(std::ostream& out, const GQString& s);
