// The APP1 segment of camera files: "Exif", two zero bytes, then an Exif
// block (a TIFF structure whose offsets count from its own first byte).
// Reading hands the block to an Exif document file; writing lets one write
// the block and frames it.
#include "filetypecodes.h"
#include "gqxexifimagedocfile.h"
#include "gqxfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegsegments.h"
#include "jpegstreams.h"
#include "propertyids.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
// Marker, length field and identifier come before the block.
constexpr uint32_t kSegmentHead = 2 + sizeof kExifId;

bool Plausible(unsigned density) { return density >= 16 && density <= 4096; }

// A JFIF density the picture cannot mean is replaced by the Exif resolution.
void CorrectDensity(UINT16& density, const GQXPropertySet& set, PropertyId id)
{
    const GQXProperty* property = set.Find(id);
    double value = 0;
    if (Plausible(density) || !property || property->GetDouble(value) != 0)
        return;
    double rounded = value + 0.5;
    if (rounded >= 0 && rounded < 65536)
        density = UINT16(rounded);
}

} // namespace

boolean ReadExifSegment(j_decompress_ptr cinfo)
{
    JpegDecompressRecord& record = RecordOf(cinfo);
    GQXJPEGImageDocFile* document = record.document;
    uint32_t length = ReadSegmentWord(record);
    // Too short for its identifier: skipped whole, so the stream stays in step.
    if (length < kSegmentHead) {
        if (length > 2)
            SkipSegmentBytes(record, long(length - 2));
        return TRUE;
    }
    uint8_t id[sizeof kExifId];
    ReadSegmentBytes(record, sizeof id, id);
    const uint32_t blockLength = length - kSegmentHead;
    GQXFile* file = document ? document->GetFile() : nullptr;
    if (std::memcmp(id, kExifId, sizeof id) != 0 || !file) {
        SkipSegmentBytes(record, long(blockLength));
        return TRUE;
    }

    // The block's place in the file: the file's position less what the
    // source manager holds but has not handed out yet.
    const uint32_t base = file->Seek(1, 0) - uint32_t(cinfo->src->bytes_in_buffer);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockLength + 1]);
    if (!block) {
        SkipSegmentBytes(record, long(blockLength));
        return TRUE;
    }
    ReadSegmentBytes(record, blockLength, block.get());

    std::unique_ptr<GQXExifImageDocFile> exif(
        static_cast<GQXExifImageDocFile*>(GQXExifImageDocFile::CreateGQXExifImageDocFile()));
    if (!exif)
        return TRUE;
    exif->AttachFile(file);
    if (exif->ReadExifBlock(block.get(), blockLength, base) != 0) {
        exif->DetachFile();
        return TRUE; // a block the reader refuses leaves the document as it was
    }
    const GQXPropertySet* published = exif->GetPropertySet();
    document->AdoptExifDocument(exif.release());
    if (published) {
        auto* copy = new (std::nothrow) GQXPropertySet(*published);
        document->SetPropertySet(copy);
        if (copy) {
            CorrectDensity(cinfo->X_density, *copy, PropId::kXResolution);
            CorrectDensity(cinfo->Y_density, *copy, PropId::kYResolution);
        }
    }
    return TRUE;
}

// Written once the Exif block writer exists.
bool GQXJPEGImageDocFile::WriteExifSegment(GQXImage*, JpegCompressRecord&) { return false; }
