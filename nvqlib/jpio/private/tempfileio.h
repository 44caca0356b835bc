#pragma once
// A JpIo channel over an anonymous temporary file of the run-time library.
#include "jpcodec.h"

#include <cstdio>

namespace nvq {

struct TempFileIo {
    JpIo io;
    std::FILE* file;
};

TempFileIo MakeTempFileIo(std::FILE* file);

} // namespace nvq
