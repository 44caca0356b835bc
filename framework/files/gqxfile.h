#pragma once
// The byte-stream file interface through which documents, camera downloads
// and order files are read and written. Failures are results (0, or -1 where
// noted); the object keeps the last OS error (an errno value) until
// GetErrorText takes it.
#include "gqstring.h"

#include <cstdint>
#include <ctime>

class GQPathString;

class GQXFile {
public:
    // Open flags.
    static constexpr unsigned kAccessMask = 0x0003; // 0 read (shared), 1 write, 2 or 3 read and write
    static constexpr unsigned kRead = 0x0000;
    static constexpr unsigned kWrite = 0x0001;
    static constexpr unsigned kReadWrite = 0x0002;
    // Write an existing file through a temporary one (starting empty) that
    // replaces it on Close; a missing file is not created.
    static constexpr unsigned kReplace = 0x0100;
    // Create a new empty file; an existing one is written through a temporary file.
    static constexpr unsigned kCreate = 0x1000;
    // The answer of Seek when the position cannot be set.
    static constexpr uint32_t kBadPosition = 0xFFFFFFFF;

    GQXFile() = default;
    GQXFile(const GQXFile&) {} // the error stays with the original
    GQXFile& operator=(const GQXFile&) = delete;

    virtual GQXFile* Clone() const = 0;
    virtual ~GQXFile() = default;
    virtual const char* GetPath() const { return nullptr; }
    // The extension with its dot, at most 4 characters.
    virtual GQString GetExtension() const = 0;
    // The low 32 bits of the size.
    virtual uint32_t GetSize() const = 0;
    virtual std::time_t GetModifiedTime() const = 0;
    virtual std::time_t GetModifiedTimeLocal() const = 0;
    virtual std::time_t GetCreationTime() const = 0;
    virtual std::time_t GetCreationTimeLocal() const = 0;
    virtual std::time_t GetAccessTime() const = 0;
    virtual std::time_t GetAccessTimeLocal() const = 0;
    virtual int IsMemoryFile() const { return 0; }
    virtual int IsReadOnly() const { return 0; }
    virtual int ClearReadOnly() { return 0; }
    virtual int SetReadOnly() { return 0; }
    // 1 on success.
    virtual int Open(unsigned flags) = 0;
    // Discard 0 commits a safe save; discard 1 drops what this open wrote.
    // 1 on success.
    virtual int Close(int discard = 0) = 0;
    // origin 0 start, 1 current, 2 end; the new position, or kBadPosition.
    virtual uint32_t Seek(int origin, int32_t offset) = 0;
    // Bytes read or written; 0 for a count of 0 and on failure (a memory
    // file without content answers -1).
    virtual int32_t Read(void* buffer, uint32_t count) = 0;
    virtual int32_t Write(const void* buffer, uint32_t count) = 0;
    virtual intptr_t GetHandle() const { return 0; }
    virtual int Delete() { return 0; }
    virtual int Rename(const GQPathString& newPath) { return 0; }
    virtual int Exists() const { return 0; }
    // 0 when there is no error; else the system's text for it into text,
    // clears the error and returns 1.
    virtual int GetErrorText(GQString& text);

    uint32_t Rewind() { return Seek(0, 0); }
    uint32_t SeekToEnd() { return Seek(2, 0); }
    uint32_t SeekTo(int32_t offset) { return Seek(0, offset); }
    uint32_t GetError() const { return error_; }

protected:
    void KeepError(uint32_t error) { error_ = error; }
    void ClearError() { error_ = 0; }

private:
    uint32_t error_ = 0;
};
