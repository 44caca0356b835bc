// libFuzzer target: a bare Exif block read as a JPEG file's segment holds
// it, and the same bytes as a TIFF file whose Exif IFD is read in place; the
// tag reader of the TIFF structure over them; and what a read publishes
// written back as a block and read again.
#include "gqxexifimagedocfile.h"
#include "gqxpropertyset.h"
#include "tiff/tifffilestructure.h"

#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    GQXExifImageDocFile segment;
    int read = segment.ReadExifBlock(data, uint32_t(size), 12);
    uint32_t position = 0;
    segment.GetThumbnailPosition(position);

    GQXMemoryFile file(data, uint32_t(size));
    file.Open(GQXFile::kRead);
    TiffFile tiff(file);
    uint32_t exifIfd = 0;
    if (TiffGetTag(tiff, TiffFullImage, 34665, &exifIfd, 4, 0) == 4) {
        GQXExifImageDocFile inTiff;
        inTiff.AttachFile(&file);
        inTiff.ReadExifIFD(exifIfd);
        inTiff.DetachFile();
    }
    uint8_t values[64];
    for (uint16_t tag : {256, 273, 282, 305})
        TiffGetTag(tiff, TiffReducedImage, tag, values, sizeof values, 1);
    uint16_t count;
    uint32_t link;
    TiffSeekIfd(tiff, TiffPage, count, link, 2);

    if (read == 0 && segment.GetPropertySet()) {
        GQXMemoryImage picture, thumbnail;
        picture.Create(ModeRGB, 8, 8, nullptr);
        thumbnail.Create(ModeGray, 8, 8, nullptr);
        GQXMemoryFile out;
        out.Open(GQXFile::kCreate | GQXFile::kReadWrite);
        GQXExifImageDocFile writer;
        writer.AttachFile(&out);
        writer.SetPropertySet(new GQXPropertySet(*segment.GetPropertySet()));
        if (writer.WriteExifBlock(&picture, &thumbnail) == 0) {
            std::vector<uint8_t> bytes(out.GetSize());
            out.Rewind();
            out.Read(bytes.data(), uint32_t(bytes.size()));
            GQXExifImageDocFile again;
            if (again.ReadExifBlock(bytes.data(), uint32_t(bytes.size()), 0) != 0)
                __builtin_trap(); // what we write must read back
        }
        writer.DetachFile();
    }
    return 0;
}
