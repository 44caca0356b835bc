// The picture object: saving pictures, thumbnails and metadata.
#include "nvqformat.h"

#include "byteorder.h"
#include "chunkbuffer.h"
#include "dibblock.h"
#include "dibroutines.h"
#include "nvqchunkfile.h"
#include "nvqrecords.h"
#include "picturecodec.h"

#include "platform/system/memoryexception.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

using namespace nvq;
using platform::File;

namespace {

CNvqFormat::Date SystemToday()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0, so January 2024 arrives as 124 and 0
    // and leaves as 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// One date source serves all picture objects of the process; SetRollInfo calls it.
CNvqFormat::Date (*today)() = SystemToday;

// Stores a stream chunk streamed straight into the container's file.
bool SaveStreamChunk(CNvqChunkFile& file, std::uint32_t id, const BitmapInfoHeader& header, std::uint8_t* bits,
                     const StreamSettings& settings, NvqProgressProc progress, void* user, int sharpen)
{
    // The stream's length is known only after encoding, so the chunk is begun without one and
    // entered under its id afterwards, with the offset and the bytes written. When the encoder
    // fails, that last step is left out.
    std::uint32_t offset = file.StartIncompleteSave(id);
    std::uint32_t written = 0;
    if (!EncodeDibToFile(header, bits, settings, *file.GetCFileHandle(), &written, progress, user, sharpen))
        return false;
    file.FinishIncompleteSave(id, offset, written, 0, 0, 0);
    return true;
}

} // namespace

// A null source brings back the system clock.
void CNvqFormat::SetDateSource(Date (*source)()) { today = source ? source : SystemToday; }

// Stores a picture and brings the chunks that depend on it into line. Misuse throws before
// anything is written; an unusable size, a failed encode or a failed thumbnail returns false. The
// steps build on each other: data, header record, rotation, thumbnails, sharpening mark, commit.
bool CNvqFormat::SaveBitsAndHeader(BitmapInfo* header, std::uint8_t* bits, NvqProgressProc progress, void* user,
                                   int method, int quality, unsigned thumbnailMask, int sharpen)
{
    NeedOpened();
    if (!header)
        throw CNvqException(kNvqNoHeader);
    // Every routine that follows works on three bytes a pixel.
    if (header->bmiHeader.biBitCount != 24)
        throw CNvqException(kNvqNot24Bit);
    if (!bits)
        throw CNvqException(kNvqNoBits);
    // A value of -1 keeps what the stored picture uses, each value on its own: with method -1 and
    // quality 90, a picture stored as a stream at 75 is saved as a stream at 90. Without a stored
    // picture the defaults are kStoreArithmetic and 75.
    if (method == -1 || quality == -1) {
        std::optional<PictureRecord> stored = ReadRecordChunk(*m_pChunkFile, kChunkPictureHeader);
        if (method == -1)
            method = stored ? int(stored->method) : int(kStoreArithmetic);
        if (quality == -1)
            quality = stored ? stored->quality : 75;
    }
    if (method != kStoreRaw && method != kStoreStream && method != kStoreArithmetic)
        throw CNvqException(kNvqBadStorageMethod);
    // The cast turns a negative quality into a very large number, so one comparison catches both
    // ends. Raw rows accept 0 to 100, streams only 1 to 100.
    if (static_cast<unsigned>(quality) > 100 || (method != kStoreRaw && quality < 1))
        throw CNvqException(kNvqQualityOutOfRange);
    const BitmapInfoHeader& h = header->bmiHeader;
    // Negative heights, which mark top-down bitmaps, are refused too.
    if (h.biWidth <= 0 || h.biHeight <= 0)
        return false;

    // The picture data first: when encoding fails, the old picture stays whole.
    if (method == kStoreRaw) {
        // Computed in 64 bits, because 70000 by 70000 pixels need about 14.7 billion bytes, which
        // would wrap in 32 bits and slip past the limit.
        std::uint64_t bytes = DibStride(24, std::uint64_t(h.biWidth)) * std::uint64_t(h.biHeight);
        if (bytes > kMaxDibBytes - 64)
            return false;
        m_pChunkFile->SaveChunk(kChunkPictureData, bits, static_cast<std::uint32_t>(bytes), 0, 0, 0);
        // Raw rows are saved in one go, so progress is reported as a single step, from 0 of 1 to 1
        // of 1.
        if (progress) {
            progress(0, 1, user);
            progress(1, 1, user);
        }
    } else {
        if (!SaveStreamChunk(*m_pChunkFile, kChunkPictureData, h, bits, SettingsForMethod(method, quality), progress,
                             user, sharpen))
            return false;
        if (method == kStoreArithmetic)
            m_pChunkFile->SetMagic(CNvqChunkFile::kMagic98);
    }
    std::uint8_t record[kPictureRecordSize];
    WritePictureRecord(RecordOf(h, static_cast<std::uint16_t>(method), static_cast<std::uint16_t>(quality)), record);
    m_pChunkFile->SaveChunk(kChunkPictureHeader, record, kPictureRecordSize, 0, 0, 0);
    // The old angle belonged to the picture just replaced. It must go before the thumbnails are
    // made, since StoreThumbnail turns them by the stored rotation.
    m_pChunkFile->RemoveChunk(kChunkRotation);

    for (int index = 0; index < 4; ++index) {
        // Thumbnails already stored are renewed even when the mask leaves them out, as they would
        // show the old picture; the mask can only add sizes. With index 0 stored and a mask of 4,
        // indexes 0 and 2 are written.
        if (!m_pChunkFile->QueryChunk(ThumbnailHeaderChunk(index)) && !(thumbnailMask & (1u << index)))
            continue;
        DibPtr thumb(MakeThumbnail(index, header));
        if (!thumb || !SetThumbnail(thumb.get(), DibBits(thumb.get()), 1u << index))
            return false;
    }
    if (sharpen > 0) {
        std::uint8_t amount[4];
        PutU32(amount, static_cast<std::uint32_t>(sharpen));
        m_pChunkFile->SaveChunk(kChunkSharpening, amount, 4, 0, 0, 0);
    }
    // Comes last, so the false returns above leave without marking the file as committed.
    m_pChunkFile->SetFileAsCommitted();
    m_pChunkFile->RefreshChunkFile();
    return true;
}

// Scales the picture to the size of this index, turns it to match the stored data and saves it as
// a stream with a record of its own.
bool CNvqFormat::StoreThumbnail(int index, const BitmapInfo* picture)
{
    DibPtr made(MakeThumbnail(index, picture));
    if (!made)
        return false;
    // Stored in the orientation of the stored picture.
    DibPtr thumb = TurnBy(std::move(made), -StoredRotation());
    // Zeroed first, so that bytes WritePictureRecord does not fill are stored as zeros and not as
    // leftovers from the stack.
    std::uint8_t record[kThumbnailRecordSize] = {};
    WritePictureRecord(RecordOf(thumb->bmiHeader, kStoreStream, 75), record);
    if (!SaveStreamChunk(*m_pChunkFile, ThumbnailDataChunk(index), thumb->bmiHeader, DibBits(thumb.get()),
                         ThumbnailSettings(), nullptr, nullptr, 0))
        return false;
    // The header record follows its data, so a failed encode leaves the old thumbnail whole.
    m_pChunkFile->SaveChunk(ThumbnailHeaderChunk(index), record, kThumbnailRecordSize, 0, 0, 0);
    return true;
}

// Stores one picture as each thumbnail size named in the mask: 5 writes indexes 0 and 2. Bits
// above the fourth are ignored, and a mask of 0 succeeds without writing. A failure stops the
// loop, and sizes stored before it remain.
bool CNvqFormat::SetThumbnail(BitmapInfo* header, std::uint8_t* bits, unsigned mask)
{
    NeedOpened();
    if (!header || !bits || header->bmiHeader.biBitCount != 24 || header->bmiHeader.biWidth <= 0 ||
        header->bmiHeader.biHeight <= 0)
        return false;
    // The routines read the rows from right behind the header.
    if (bits != DibBits(header)) {
        std::uint64_t bytes = DibStride(24, std::uint64_t(header->bmiHeader.biWidth)) *
                              std::uint64_t(header->bmiHeader.biHeight);
        DibPtr packed(AllocateDib(header->bmiHeader.biWidth, header->bmiHeader.biHeight, 24,
                                  header->bmiHeader.biXPelsPerMeter, header->bmiHeader.biYPelsPerMeter));
        if (!packed)
            return false;
        std::memcpy(DibBits(packed.get()), bits, static_cast<std::size_t>(bytes));
        // The copy has its rows right behind the header, so this second call skips the branch and
        // goes no deeper.
        return SetThumbnail(packed.get(), DibBits(packed.get()), mask);
    }
    for (int index = 0; index < 4; ++index)
        if ((mask & (1u << index)) && !StoreThumbnail(index, header))
            return false;
    return true;
}

bool CNvqFormat::SetThumbnail(platform::BlockHandle dib, unsigned mask)
{
    auto* header = static_cast<BitmapInfo*>(platform::BlockLock(dib));
    if (!header)
        return false;
    // A 24-bit bitmap has no colour table, so its rows begin biSize bytes into the block. Other
    // depths are refused by the overload called here.
    if (!SetThumbnail(header, reinterpret_cast<std::uint8_t*>(header) + header->bmiHeader.biSize, mask))
        return false;
    platform::BlockUnlock(dib);
    return true;
}

// Stores the sound's bytes themselves; SetSound stores a text in a different chunk.
bool CNvqFormat::SetSoundData(const void* data, std::uint32_t size)
{
    NeedOpened();
    return m_pChunkFile->SaveChunk(kChunkSoundData, data, size, 0, 0, 0);
}

// Null is stored as an empty text. The closing zero is saved too, so "abc" takes four bytes and an
// empty text one.
bool CNvqFormat::SaveText(std::uint32_t id, const char* text, std::uint32_t granularity)
{
    NeedOpened();
    if (!text)
        text = "";
    return m_pChunkFile->SaveChunk(id, text, static_cast<std::uint32_t>(std::strlen(text) + 1), granularity, 0, 0);
}

bool CNvqFormat::SetCaption(const char* text) { return SaveText(kChunkCaption, text, 10); }
bool CNvqFormat::SetDescription(const char* text) { return SaveText(kChunkDescription, text, 10); }
bool CNvqFormat::SetSound(const char* text) { return SaveText(kChunkSoundPath, text, 0); }
bool CNvqFormat::SetImageFileName(const char* text) { return SaveText(kChunkImageFileName, text, 0); }

// Changes only the rotation record; the picture data and thumbnails stay as they are. Returns the
// angle added, not the new total.
int CNvqFormat::AddRotation(int degrees)
{
    NeedOpened();
    // Cut to whole quarter turns towards zero, then to less than a full turn: 100 gives 90, 450
    // gives 90 and -100 gives -90.
    const int added = ((degrees / 90) * 90) % 360;
    std::uint8_t record[kRotationRecordSize];
    PutU32(record, 6010);
    PutU32(record + 4, 12);
    // Stored 270 plus 180 makes 450 and is saved as 90. A negative sum keeps its sign through the
    // cast: 0 and -90 are saved as 0xFFFFFFA6.
    PutU32(record + 8, static_cast<std::uint32_t>((StoredRotation() + added) % 360));
    m_pChunkFile->SaveChunk(kChunkRotation, record, kRotationRecordSize, 0, 0, 0);
    return added;
}

bool CNvqFormat::SetRollInfo(const char* roll, const char* frame)
{
    NeedOpened();
    Date date = today();
    std::uint8_t record[kRollInfoSize];
    // Null or text without leading digits counts as 0, and digits are read up to the first other
    // character, so "12A" gives 12.
    MakeRollInfo(roll ? std::atoi(roll) : 0, frame ? std::atoi(frame) : 0, date.month, date.day, date.year, record);
    return m_pChunkFile->SaveChunk(kChunkRollInfo, record, kRollInfoSize, 0, 0, 0);
}

bool CNvqFormat::SaveDibHandle(platform::BlockHandle dib, const char* path, unsigned flags,
                               NvqProgressProc progress, void* user, int method, int quality, unsigned mask,
                               int sharpen)
{
    // Tested before Open, because opening with modeCreate would already have emptied an existing
    // file.
    if (!dib)
        throw CNvqException(kNvqNoBitmapHandle);
    // Opened for writing whatever the caller asked; of the caller's flags only modeCreate is kept
    // for the save.
    if (!Open(path, (flags & File::modeCreate) | File::modeWrite))
        return false;
    auto* header = static_cast<BitmapInfo*>(platform::BlockLock(dib));
    if (!header)
        throw CNvqException(kNvqNoBitmapHandle);
    if (!SaveBitsAndHeader(header, reinterpret_cast<std::uint8_t*>(header) + header->bmiHeader.biSize, progress,
                           user, method, quality, mask, sharpen))
        return false;
    platform::BlockUnlock(dib);
    // Reopened the way the caller asked, without creating again (that would empty the file just written).
    if (!(flags & File::modeWrite)) {
        if (!Close() || !Open(path, flags & ~unsigned(File::modeCreate | File::modeNoTruncate)))
            return false;
    }
    return true;
}
