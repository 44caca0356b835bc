// libFuzzer target: a TIFF document file over a real descriptor (an
// in-memory file opened by its /proc path), as the browsers and the editor
// use it: the header probe (with its Exif IFD), the stored reduced image or
// Exif thumbnail, and the rows.
#include "gqxtiffimagedocfile.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"
#include "imaging/image/gqxmemoryimage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = memfd_create("tiff-fuzz", 0);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return 0;
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        GQXDiskFile disk{GQPathString(path.c_str())};
        std::unique_ptr<GQXTiffImageDocFile> file(
            static_cast<GQXTiffImageDocFile*>(GQXTiffImageDocFile::CreateGQXTiffImageDocFile()));
        file->SetFile(&disk);
        if (file->ReadHeader(nullptr) == 0) {
            file->LoadThumbnail();
            // Large pictures only slow the search down.
            if (uint64_t(file->Width()) * file->Height() <= (1u << 16)) {
                GQXMemoryImage image;
                if (file->CreateImage(&image) == 0)
                    file->ReadImage(&image, nullptr);
            }
        }
    }
    close(fd);
    return 0;
}
