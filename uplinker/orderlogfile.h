#pragma once
// The upload program's log format, for its own log and for each order's
// "order.log": a header ("gLTZ", version 2) and records of time, roll number,
// text length and level, each followed by its NUL-terminated text. Version 1
// files (no header, 12-byte record heads) are still read.
//
// Appends open, write one record and close again, so the file is never held
// between entries. A record goes to the end in one write under an exclusive
// lock that only writers take: readers never block an append and an append
// never disturbs a reader, who simply sees the new record or not.
#include "platform/files/uniquefd.h"

#include <cstdint>
#include <string>
#include <vector>

// The head of one record, in the version-2 field order.
struct OrderLogEntry {
    uint32_t time = 0;       // seconds since 1970, UTC
    uint32_t rollNumber = 0; // the service's roll ID, 0 when none
    uint32_t length = 0;     // text bytes including the NUL
    uint32_t level = 0;      // 0 information, 1 warning, 2 error
};

class CNVQLogFile {
public:
    explicit CNVQLogFile(std::string path);
    ~CNVQLogFile();
    CNVQLogFile(const CNVQLogFile&) = delete;
    CNVQLogFile& operator=(const CNVQLogFile&) = delete;

    // 0 when the whole record is in the file, -1 otherwise (the file is then as before).
    int Append(int level, const std::string& text, int rollNumber);
    // The same with a text of the current string table.
    int AppendString(int level, unsigned id, int rollNumber);

    // The version of the file: the header's when it starts with the magic, else 1.
    int GetVersion() const;

    // Reading: ReadFirst, ReadNext until false, Close. Records come oldest first.
    bool ReadFirst(OrderLogEntry& entry, std::string& text);
    bool ReadNext(OrderLogEntry& entry, std::string& text);
    bool Close();

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    // Makes count bytes of records ready at readPos_; false when the rest of
    // the file holds fewer.
    bool Buffered(uint64_t count);

    platform::UniqueFd readFd_;
    int readVersion_ = 0;
    // The log is read ahead in large pieces: a record at a time took four
    // system calls each, which dominated a long log's report.
    std::vector<char> readBuffer_;
    std::size_t readPos_ = 0;
};
