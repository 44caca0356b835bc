/*
 * Maps each JpIo operation to the matching call on a File. The length word works both ways: it
 * carries a count, an offset or a size in, and the bytes read or the file's size out.
 */
#include "filejpio.h"

#include "platform/files/fileexception.h"

namespace nvq {

namespace {

int FileJpIoProc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    auto* f = reinterpret_cast<FileJpIo*>(self);
    try {
        switch (op) {
        case kJpIoRead:
            *length = f->file->Read(buffer, *length);
            return 1;
        case kJpIoWrite:
            f->file->Write(buffer, *length);
            f->written += *length;
            return 1;
        case kJpIoSeek:
            // Here length is an absolute offset from the start of the file.
            f->file->Seek(*length, platform::File::begin);
            return 1;
        case kJpIoGetSize:
            *length = static_cast<std::uint32_t>(f->file->GetLength());
            return 1;
        case kJpIoSetSize:
            f->file->SetLength(*length);
            // Replaces the count instead of adding to it: 5000 bytes written and then a size of
            // 100 leave 100.
            f->written = *length;
            return 1;
        default:
            return 1;
        }
    } catch (...) {
        // Called from the JPEG library's C code: nothing may pass through it.
    }
    *length = 0xFFFFFFFFu;
    return 0;
}

} // namespace

// The file is borrowed and must outlive the channel.
FileJpIo MakeFileJpIo(platform::File& file) { return FileJpIo{{FileJpIoProc}, &file, 0}; }

} // namespace nvq
