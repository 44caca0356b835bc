// libFuzzer target: a BMP document file over the fuzzer's bytes, the first
// byte choosing the form: a disk file (file header first) or a packed bitmap
// in a memory file. The header, the full decode, and a write of what was read.
#include "gqxbmpimagedocfile.h"

#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The bytes in memory, but seen as a disk file: the reader expects "BM" first.
class DiskLikeFile : public GQXMemoryFile {
public:
    using GQXMemoryFile::GQXMemoryFile;
    GQXFile* Clone() const override { return new DiskLikeFile(*this); }
    int IsMemoryFile() const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::unique_ptr<GQXFile> input;
    if (data[0] & 1)
        input = std::make_unique<DiskLikeFile>(data + 1, uint32_t(size - 1));
    else
        input = std::make_unique<GQXMemoryFile>(data + 1, uint32_t(size - 1));
    std::unique_ptr<GQXBMPImageDocFile> file(
        static_cast<GQXBMPImageDocFile*>(GQXBMPImageDocFile::CreateGQXBMPImageDocFile()));
    file->SetFile(input.get());
    if (file->ReadHeader(nullptr) != 0)
        return 0;
    file->LoadThumbnail();
    // Large pictures only slow the search down.
    if (uint64_t(file->Width()) * file->Height() > (1u << 18))
        return 0;
    GQXMemoryImage image;
    if (file->CreateImage(&image) != 0 || file->ReadImage(&image, nullptr) != 0)
        return 0;
    GQXMemoryFile out;
    std::unique_ptr<GQXBMPImageDocFile> writer(
        static_cast<GQXBMPImageDocFile*>(GQXBMPImageDocFile::CreateGQXBMPImageDocFile()));
    writer->AttachFile(&out);
    writer->SetHeaderFromImage(&image);
    writer->WriteImage(&image, nullptr);
    return 0;
}
