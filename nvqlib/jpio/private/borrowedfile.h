#pragma once
// A File over a descriptor that belongs to someone else (a caller's open file,
// the plug-in host's file): it reads and writes through it but never closes it.
#include "platform/files/file.h"

namespace nvq {

class BorrowedFile : public platform::File {
public:
    explicit BorrowedFile(int fd) { m_hFile = fd; }
    ~BorrowedFile() override { m_hFile = hFileNull; }
    void Close() override { m_hFile = hFileNull; }
    void Abort() override { m_hFile = hFileNull; }
};

} // namespace nvq
