#pragma once
// A JpIo channel over a File: reads and writes at the file's position, seeks,
// reports and sets the length, and counts the bytes written. A file failure
// inside an operation is reported as the length 0xFFFFFFFF, never thrown.
#include "jpcodec.h"

#include "platform/files/file.h"

namespace nvq {

struct FileJpIo {
    JpIo io;
    platform::File* file;
    std::uint64_t written;
};

FileJpIo MakeFileJpIo(platform::File& file);

} // namespace nvq
