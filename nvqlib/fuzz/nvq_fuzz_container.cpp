// Feeds arbitrary bytes to the chunk container as a file: open, integrity
// check, every chunk the index names, and a pack of a writable copy.
#include "nvqchunkfile.h"

#include "byteorder.h"

#include "platform/files/fileexception.h"
#include "platform/files/memfile.h"
#include "platform/system/memoryexception.h"
#include "platform/system/notsupportedexception.h"

#include <cstddef>
#include <cstdint>

namespace {

// Takes the chunk ids from the raw input bytes, not from the opened file, so an id is asked for
// even where the container did not accept its entry.
void ReadEveryChunk(CNvqChunkFile& file, const std::uint8_t* data, std::size_t size)
{
    // Entries are 12 bytes apart from offset 12, at most 64 of them, and a partial last one is
    // left out: 40 bytes give entries at 12 and 24, while 36 would end at 48.
    for (std::size_t at = 12; at + 12 <= size && at < 12 + 12 * 64; at += 12) {
        std::uint32_t id = nvq::GetU32(data + at);
        platform::BlockHandle block = nullptr;
        void* chunk = nullptr;
        try {
            // The block is freed only when GetChunk reports success. The try inside the loop lets
            // the walk go on after a chunk that fails with a FileException.
            if (id && file.GetChunk(id, block, chunk))
                platform::BlockFree(block);
        } catch (const platform::FileException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::MemFile memory(1024);
    memory.Write(data, static_cast<unsigned>(size));
    memory.SetHandle(0);
    // Declared after memory, so it is destroyed first and the MemFile it is attached to outlives
    // it, even when an exception skips CloseChunkFile.
    CNvqChunkFile file;
    try {
        file.AttachChunkFile(&memory);
        int integrity = file.TestFileIntegrity();
        ReadEveryChunk(file, data, size);
        // Editing and packing are tried only when the integrity check gave no negative result.
        if (integrity >= 0) {
            file.SaveChunk(7000, "fuzz", 4, 10, 0, 0);
            file.RemoveChunk(100);
            file.RefreshChunkFile();
        }
        file.CloseChunkFile();
    } catch (const platform::FileException&) {
    } catch (const platform::NotSupportedException&) {
    } catch (const platform::MemoryException&) {
    }
    return 0;
}
