// The APP1 segment of camera files: "Exif", two zero bytes, then an Exif
// block (a TIFF structure whose offsets count from its own first byte).
// Reading hands the block to an Exif document file; writing lets one write
// the block and frames it.
#include "filetypecodes.h"
#include "gqxexifimagedocfile.h"
#include "gqxjpegimagedocfile.h"
#include "gqxpropertyset.h"
#include "jpegsegments.h"
#include "jpegstreams.h"
#include "propertyids.h"

#include "framework/files/gqxfile.h"
#include "framework/files/gqxmemoryfile.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
// Marker, length field and identifier come before the block.
constexpr uint32_t kSegmentHead = 2 + sizeof kExifId;
// What a segment's 16-bit length can count, the length field included.
constexpr uint32_t kMaxSegmentLength = 0xFFFF;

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
    uint32_t length = 0;
    // One too short for its identifier is skipped whole.
    if (!ReadSegmentLength(record, kSegmentHead, length))
        return TRUE;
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
    document->AdoptExifDocument(std::move(exif));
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

namespace {

// Writes the block into a memory file at the positions it will have in the
// JPEG file, so that its length is known before anything reaches the file.
// The bytes from start on, or empty when the block could not be written.
std::vector<uint8_t> StageExifBlock(GQXExifImageDocFile& exif, uint32_t start, GQXImage* main, GQXImage* thumbnail)
{
    GQXMemoryFile staging;
    if (!staging.Open(GQXFile::kCreate | GQXFile::kReadWrite) || staging.Seek(0, int32_t(start)) != start)
        return {};
    exif.AttachFile(&staging);
    int result = exif.WriteExifBlock(main, thumbnail);
    exif.DetachFile();
    uint32_t end = staging.GetSize();
    if (result != 0 || end <= start || staging.Seek(0, int32_t(start)) != start)
        return {};
    std::vector<uint8_t> bytes(end - start);
    if (staging.Read(bytes.data(), uint32_t(bytes.size())) != int32_t(bytes.size()))
        return {};
    return bytes;
}

} // namespace

bool GQXJPEGImageDocFile::WriteExifSegment(GQXImage* source, JpegCompressRecord& record)
{
    GQXFile* file = GetFile();
    GQXExifImageDocFile* exif = nullptr;
    {
        // The owner's scope ends before the library is called: a longjmp out of
        // it must find no destructor to skip.
        std::unique_ptr<GQXExifImageDocFile> owned(
            static_cast<GQXExifImageDocFile*>(GQXExifImageDocFile::CreateGQXExifImageDocFile()));
        if (!owned || !file)
            return false;
        if (!GetProperty(PropId::kMakerQuality)) {
            uint16_t quality = quality_ >= 90 ? 3 : quality_ >= 80 ? 2 : 1;
            SetProperty(PropId::kMakerQuality, PropertyShort, 1, &quality);
        }
        if (const GQXPropertySet* properties = GetPropertySet())
            owned->SetPropertySet(new (std::nothrow) GQXPropertySet(*properties));
        exif = owned.get();
        ReplaceExifDocument(std::move(owned)); // the document's from here
    }

    jpeg_write_marker(&record.cinfo, JPEG_APP0 + 1, nullptr, 0);
    FlushDestination(record);
    const uint32_t lengthField = file->Seek(1, 0) - 2;
    const uint32_t marker = lengthField - 2;
    const uint32_t blockStart = lengthField + kSegmentHead;
    // A block too long for one segment goes without its thumbnail, and
    // without the segment when even that is too long.
    std::vector<uint8_t> block = StageExifBlock(*exif, blockStart, source, GetLoadedImage());
    if (!block.empty() && kSegmentHead + block.size() > kMaxSegmentLength)
        block = StageExifBlock(*exif, blockStart, source, nullptr);
    exif->AttachFile(file);
    auto drop = [&] {
        file->SeekTo(int32_t(marker)); // what the library writes next overwrites the segment
        return false;
    };
    if (block.empty() || kSegmentHead + block.size() > kMaxSegmentLength)
        return drop();
    if (file->Write(kExifId, sizeof kExifId) != int32_t(sizeof kExifId) ||
        file->Write(block.data(), uint32_t(block.size())) != int32_t(block.size()))
        return drop();
    const uint32_t end = blockStart + uint32_t(block.size());
    if (file->SeekTo(int32_t(lengthField)) != lengthField)
        return drop();
    WriteBigEndianWord(uint16_t(end - lengthField));
    if (file->SeekTo(int32_t(end)) != end)
        return drop();
    if (const GQXProperty* written = exif->GetProperty(PropId::kUserComment)) {
        uint32_t offset = 0, length = 0;
        written->GetStoredLocation(offset, length);
        SetCommentLocation(offset, length);
    }
    return true;
}
