/*
 * Maps the operations of a JpIo channel onto a stdio stream, with one length word carrying counts,
 * positions and sizes both ways.
 */
#include "tempfileio.h"

#include <unistd.h>

namespace nvq {

namespace {

int TempFileProc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    // Works because io is the first member of TempFileIo.
    std::FILE* file = reinterpret_cast<TempFileIo*>(self)->file;
    switch (op) {
    // A short read still returns 1; *length tells how much arrived.
    case kJpIoRead:
        *length = static_cast<std::uint32_t>(std::fread(buffer, 1, *length, file));
        return 1;
    case kJpIoWrite:
        *length = static_cast<std::uint32_t>(std::fwrite(buffer, 1, *length, file));
        return 1;
    case kJpIoSeek:
        return std::fseek(file, static_cast<long>(*length), SEEK_SET) == 0;
    case kJpIoGetSize: {
        long here = std::ftell(file);
        std::fseek(file, 0, SEEK_END);
        *length = static_cast<std::uint32_t>(std::ftell(file));
        std::fseek(file, here, SEEK_SET);
        return 1;
    }
    case kJpIoSetSize:
        // ftruncate bypasses stdio's buffer, so buffered writes must go out first.
        std::fflush(file);
        return ::ftruncate(::fileno(file), static_cast<off_t>(*length)) == 0;
    default:
        return 0;
    }
}

} // namespace

TempFileIo MakeTempFileIo(std::FILE* file) { return TempFileIo{{TempFileProc}, file}; }

} // namespace nvq
