/*
 * Moves a file's whole content between disk and a string in one call, counting a short transfer as
 * failure.
 */
#include "wholefile.h"

#include "framework/files/gqxdiskfile.h"

bool ReadWholeFile(const std::string& path, std::string& bytes, uint32_t limit)
{
    GQXDiskFile file(path.c_str());
    if (!file.Open(GQXFile::kRead))
        return false;
    uint32_t size = file.GetSize();
    // An oversized file gets no buffer and is never read.
    bytes.assign(size <= limit ? size : 0, '\0');
    bool read = size <= limit && file.Read(bytes.data(), size) == static_cast<int32_t>(size);
    file.Close();
    return read;
}

bool SaveWholeFile(const std::string& path, const std::string& bytes)
{
    GQXDiskFile file(path.c_str());
    if (!file.Open(GQXFile::kCreate | GQXFile::kWrite))
        return false;
    bool written = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
    // Close runs after a failed write too, and its own failure fails the save.
    return file.Close(written ? 0 : 1) && written;
}
