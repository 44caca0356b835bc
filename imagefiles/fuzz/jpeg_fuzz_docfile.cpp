// libFuzzer target: a JPEG document file over a memory file, as the browsers
// and the editor use it: the header probe (with the Exif and camera text
// segments), the stored thumbnail, the reduced thumbnail decode, the full
// decode, and saving the picture again with what the segments held.
#include "gqxjpegimagedocfile.h"

#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GQXMemoryFile memory(data, uint32_t(size));
    std::unique_ptr<GQXJPEGImageDocFile> file(
        static_cast<GQXJPEGImageDocFile*>(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile()));
    file->SetFile(&memory);
    if (file->ReadHeader(nullptr) != 0)
        return 0;
    file->LoadThumbnail();
    // Large pictures only slow the search down.
    if (uint64_t(file->Width()) * file->Height() > (1u << 16))
        return 0;
    file->MakeThumbnail(nullptr);
    GQXMemoryImage image;
    if (file->CreateImage(&image) != 0 || file->ReadImage(&image, nullptr) != 0)
        return 0;
    GQXMemoryFile saved;
    file->SetFile(&saved);
    file->WriteImage(&image, nullptr);
    return 0;
}
