// The picture object: opening, closing and reading.
#include "nvqformat.h"

#include "byteorder.h"
#include "chunkbuffer.h"
#include "dibblock.h"
#include "dibroutines.h"
#include "nvqchunkfile.h"
#include "nvqrecords.h"
#include "picturecodec.h"

#include "platform/files/fileexception.h"
#include "platform/files/filenames.h"
#include "platform/system/memoryexception.h"
#include "platform/system/notsupportedexception.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace nvq;
using platform::File;

CNvqFormat::CNvqFormat() { m_MemFile.SetHandle(0); }

// The delegated constructor has finished by the time Open runs, so if Open throws, the destructor
// still runs and cleans up.
CNvqFormat::CNvqFormat(const char* path, unsigned flags) : CNvqFormat() { Open(path, flags); }

CNvqFormat::CNvqFormat(File& file, unsigned flags) : CNvqFormat() { Open(file, flags); }

CNvqFormat::CNvqFormat(std::uint8_t* data, std::uint32_t length) : CNvqFormat() { Open(data, length); }

CNvqFormat::CNvqFormat(platform::BlockHandle dib, const char* path, unsigned flags, NvqProgressProc progress,
                       void* user, int method, int quality, unsigned mask)
    : CNvqFormat()
{
    SaveDibHandle(dib, path, flags, progress, user, method, quality, mask, 0);
}

CNvqFormat::~CNvqFormat()
{
    // Destroying an object opened for writing also commits and packs the container. Call Close()
    // first where a failure must be noticed.
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the container has reset itself.
    }
}

void CNvqFormat::NeedOpened() const
{
    if (!m_bOpened)
        throw CNvqException(kNvqNotOpened);
}

// ---- opening ----

std::string CNvqFormat::FindCompanion(const std::string& path) const
{
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot counts as an extension only behind the last slash: "/a/pic.jpg" becomes "/a/pic",
    // while "/a.b/pic" stays whole.
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot)
                                                                                                   : path;
    std::string companion = platform::ResolvePathIgnoreCase(base + ".ZTM");
    try {
        CNvqChunkFile file;
        file.OpenChunkFile(companion, File::modeRead | File::shareDenyNone);
        ChunkBuffer name;
        // A file with the right name is not enough: its image file name chunk must name the
        // picture asked for. The text is bounded by the chunk size because it need not end in a
        // zero.
        bool describes = name.Read(file, kChunkImageFileName) && name.data &&
                         platform::NamesEqualIgnoreCase(
                             std::string(static_cast<const char*>(name.data), strnlen(static_cast<const char*>(name.data), name.size)),
                             path);
        file.CloseChunkFile();
        return describes ? companion : std::string();
    } catch (...) {
        // A companion that is absent, damaged or no container counts as none, and the caller then
        // reports its own error.
        return {};
    }
}

// The container object is reused. Closing it writes what was pending for the previous file and is
// needed because opening is refused while a file is open.
void CNvqFormat::PrepareContainer()
{
    if (!m_pChunkFile)
        m_pChunkFile = std::make_unique<CNvqChunkFile>();
    else
        m_pChunkFile->CloseChunkFile();
}

bool CNvqFormat::Open(const char* path, unsigned flags)
{
    if ((flags & File::modeCreate) && !(flags & File::modeWrite))
        throw CNvqException(kNvqCreateWithoutWrite);
    // A null path becomes an empty one, which the container refuses with a bad path error.
    m_strPath = path ? path : "";
    m_nOpenFlags = flags;
    PrepareContainer();
    try {
        if (!(flags & File::modeCreate))
            m_pChunkFile->OpenChunkFile(m_strPath, (flags & File::modeWrite) ? 0x22u : 0x40u);
        else
            m_pChunkFile->CreateOpenChunkFile(m_strPath, true, !(flags & File::modeNoTruncate));
    } catch (const platform::NotSupportedException&) {
        // The path may name a plain picture that a container beside it describes. FindCompanion
        // has already opened that container once, so the nested call normally succeeds; m_strPath
        // then holds the companion's path.
        std::string companion = FindCompanion(m_strPath);
        if (companion.empty())
            throw CNvqException(kNvqNotAContainer);
        return Open(companion.c_str(), flags);
    }
    m_bOpened = true;
    return true;
}

// The container works on the caller's file directly, so it must stay open until Close(). Unlike
// opening by path, this looks for no companion.
bool CNvqFormat::Open(File& file, unsigned flags)
{
    if (!file.IsOpen())
        throw CNvqException(kNvqNotOpened);
    m_strPath = file.GetFilePath();
    m_nOpenFlags = flags;
    PrepareContainer();
    try {
        if (flags & File::modeCreate)
            m_pChunkFile->CreateAttachedChunkFile(&file);
        else
            m_pChunkFile->AttachChunkFile(&file);
    } catch (const platform::NotSupportedException&) {
        // Detaches the container from the file, which stays open for the caller.
        m_pChunkFile->CloseChunkFile();
        throw CNvqException(kNvqNotAContainer);
    } catch (...) {
        m_pChunkFile->CloseChunkFile();
        throw;
    }
    m_bOpened = true;
    return true;
}

bool CNvqFormat::Open(std::uint8_t* data, std::uint32_t length)
{
    m_MemFile.Attach(data, length, 0);
    m_MemFile.SetHandle(0);
    // Flags of 0 lack modeWrite, so Close() neither commits nor packs the memory image.
    return Open(static_cast<File&>(m_MemFile), 0u);
}

bool CNvqFormat::Close()
{
    m_strPath.clear();
    if (m_pChunkFile) {
        if (m_pChunkFile->IsFileOpened() && (m_nOpenFlags & File::modeWrite)) {
            // Set before RefreshChunkFile, which writes the header and so carries the flag into
            // the file.
            m_pChunkFile->SetFileAsCommitted();
            m_pChunkFile->RefreshChunkFile();
        }
        m_pChunkFile->CloseChunkFile();
    }
    // Comes after the container has let go of its file, which may be m_MemFile.
    m_MemFile.Detach();
    m_MemFile.SetHandle(0);
    return true;
}

// ---- reading ----

std::string CNvqFormat::ChunkText(std::uint32_t id) const
{
    NeedOpened();
    ChunkBuffer chunk;
    // A missing and an empty chunk both give an empty string. Otherwise the text ends at the first
    // zero byte or at the end of the chunk, whichever comes first.
    if (!chunk.Read(*m_pChunkFile, id) || !chunk.data)
        return {};
    const char* text = static_cast<const char*>(chunk.data);
    return std::string(text, strnlen(text, chunk.size));
}

std::string CNvqFormat::GetCaption() const { return ChunkText(kChunkCaption); }
std::string CNvqFormat::GetDescription() const { return ChunkText(kChunkDescription); }
std::string CNvqFormat::GetSound() const { return ChunkText(kChunkSoundPath); }
std::string CNvqFormat::GetImageFileName() const { return ChunkText(kChunkImageFileName); }

std::string CNvqFormat::GetRollInfo() const
{
    NeedOpened();
    ChunkBuffer chunk;
    // The text starts at byte 4, so a chunk of four bytes or fewer holds none; the test also keeps
    // size - 4 from wrapping.
    if (!chunk.Read(*m_pChunkFile, kChunkRollInfo) || chunk.size <= 4)
        return {};
    const char* text = static_cast<const char*>(chunk.data) + 4;
    return std::string(text, strnlen(text, chunk.size - 4));
}

int CNvqFormat::GetSharpening()
{
    NeedOpened();
    ChunkBuffer chunk;
    // Without a complete value the result is 0, so callers cannot tell a stored 0 from a missing
    // chunk. The cast keeps negative values.
    if (!chunk.Read(*m_pChunkFile, kChunkSharpening) || chunk.size < 4)
        return 0;
    return static_cast<std::int32_t>(GetU32(static_cast<const std::uint8_t*>(chunk.data)));
}

std::uint32_t CNvqFormat::GetSoundData(void*& out)
{
    NeedOpened();
    platform::BlockHandle block = nullptr;
    void* data = nullptr;
    std::uint32_t size = 0;
    // The result is 0 for a missing chunk, with out untouched, and also for an empty one, where
    // out becomes null.
    if (!m_pChunkFile->GetChunk(kChunkSoundData, block, data, &size))
        return 0;
    if (block)
        RememberBlock(data, block);
    out = data;
    return size;
}

int CNvqFormat::StoredRotation() const
{
    ChunkBuffer chunk;
    // A missing or short record means an unturned picture. The angle is a signed value at byte 8.
    if (!chunk.Read(*m_pChunkFile, kChunkRotation) || chunk.size < kRotationRecordSize)
        return 0;
    return static_cast<std::int32_t>(GetU32(static_cast<const std::uint8_t*>(chunk.data) + 8));
}

unsigned CNvqFormat::WhichThumbnailsStored()
{
    NeedOpened();
    unsigned mask = 0;
    // Bit i stands for thumbnail i, so 0 and 2 stored give 5. Only the header chunks are looked
    // up; no thumbnail is read.
    for (int i = 0; i < 4; ++i)
        if (m_pChunkFile->QueryChunk(ThumbnailHeaderChunk(i)))
            mask |= 1u << i;
    return mask;
}

bool CNvqFormat::GetHeader(BitmapInfo*& out)
{
    NeedOpened();
    std::optional<PictureRecord> record = ReadRecordChunk(*m_pChunkFile, kChunkPictureHeader);
    if (!record)
        throw CNvqException(kNvqNoPictureHeader);
    const int rotation = StoredRotation(); // read before the block exists: it may throw
    auto* info = static_cast<BitmapInfo*>(AllocateHandedOut(sizeof(BitmapInfo)));
    if (!info)
        throw platform::MemoryException();
    FillHeader(info->bmiHeader, *record);
    // Quarter turns exchange the sides: a picture stored as 640 by 480 with rotation 90 is
    // announced as 480 by 640. A half turn changes nothing.
    if (rotation == 90 || rotation == -90 || rotation == 270 || rotation == -270)
        std::swap(info->bmiHeader.biWidth, info->bmiHeader.biHeight);
    out = info;
    return true;
}

namespace {

// Whether a stream announces exactly the 24-bit picture its record describes.
bool StreamFits(const ChunkBuffer& data, const PictureRecord& record, bool schemeFour)
{
    StreamShape shape;
    // The block is made from the record while the decoder follows the stream, so both must agree
    // on size and depth or decoding could run past the block. ProbeStream stands before the
    // comparisons because it fills shape.
    return record.bitCount == 24 && ProbeStream(data.data, data.size, schemeFour ? 4 : 2, schemeFour, shape) &&
           shape.width == record.width && shape.height == record.height && shape.components == 3;
}

} // namespace

// A picture turned by a stored rotation (pictures of three bytes a pixel only).
DibPtr CNvqFormat::TurnBy(DibPtr dib, int rotation)
{
    if (rotation == 0 || dib->bmiHeader.biBitCount != 24)
        return dib;
    BitmapInfo* turned = RotateDib(dib.get(), rotation);
    if (!turned)
        throw platform::MemoryException();
    // Done only after success, so that the block is not freed twice; until then the smart pointer
    // still owns it.
    dib.release(); // freed by RotateDib
    return DibPtr(turned);
}

// The stored picture, decoded and turned by the stored rotation; null when it cannot be read.
DibPtr CNvqFormat::ReadPicture(NvqProgressProc progress, void* user, int sharpen)
{
    std::optional<PictureRecord> record = ReadRecordChunk(*m_pChunkFile, kChunkPictureHeader);
    if (!record)
        throw CNvqException(kNvqNoPictureHeader);
    ChunkBuffer data;
    data.Read(*m_pChunkFile, kChunkPictureData);
    const int rotation = StoredRotation();
    // The data must hold the picture the record announces before a block is made for it.
    const bool stream = record->method == kStoreStream || record->method == kStoreArithmetic;
    // Raw data must hold every row of the announced picture. The product is taken in 64 bits so
    // that large sizes do not wrap. Negative sides count as 0 and pass here; AllocateDib decides
    // about them.
    if (stream ? !StreamFits(data, *record, record->method == kStoreArithmetic)
               : data.size < DibStride(record->bitCount, std::uint64_t(std::max(record->width, 0))) *
                                 std::uint64_t(std::max(record->height, 0)))
        return nullptr;
    DibPtr dib(AllocateDib(record->width, record->height, record->bitCount, record->xRes, record->yRes));
    if (!dib)
        return nullptr; // a size or depth no block can hold is a picture that cannot be read
    if (stream) {
        bool four = record->method == kStoreArithmetic;
        if (!DecodeIntoDib(data.data, data.size, four ? 4 : 2, four, dib.get(), progress, user, sharpen))
            return nullptr;
    } else {
        std::uint64_t bytes = DibStride(dib->bmiHeader.biBitCount, std::uint64_t(record->width)) *
                              std::uint64_t(record->height);
        if (data.data)
            std::memcpy(DibBits(dib.get()), data.data,
                        static_cast<std::size_t>(std::min<std::uint64_t>(bytes, data.size)));
        if (progress) {
            // Raw data is copied in one go, so the callback sees only the start and the end.
            progress(0, 1, user);
            progress(1, 1, user);
        }
    }
    return TurnBy(std::move(dib), rotation);
}

bool CNvqFormat::GetBitsAndHeader(BitmapInfo*& header, std::uint8_t*& bits, NvqProgressProc progress, void* user,
                                  int sharpen)
{
    NeedOpened();
    DibPtr dib = ReadPicture(progress, user, sharpen);
    if (!dib)
        return false;
    // Ownership passes to the caller. The bits lie in the same block as the header, so only the
    // header is to be freed.
    header = dib.release();
    bits = DibBits(header);
    return true;
}

platform::BlockHandle CNvqFormat::GetDibHandle(NvqProgressProc progress, void* user, int sharpen)
{
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    // Failure is the handle -1, not null; callers must compare with that value.
    if (!GetBitsAndHeader(header, bits, progress, user, sharpen))
        return reinterpret_cast<platform::BlockHandle>(-1);
    return BlockOf(header);
}

bool CNvqFormat::GetThumbnail(BitmapInfo*& header, std::uint8_t*& bits, unsigned mask)
{
    NeedOpened();
    int index = 0;
    // The lowest of the four bits wins: mask 6 selects thumbnail 1. With none of them set,
    // thumbnail 0 is used.
    while (index < 4 && !(mask & (1u << index)))
        ++index;
    if (index == 4)
        index = 0;
    if (std::optional<PictureRecord> record = ReadRecordChunk(*m_pChunkFile, ThumbnailHeaderChunk(index))) {
        ChunkBuffer data;
        data.Read(*m_pChunkFile, ThumbnailDataChunk(index));
        const int rotation = StoredRotation();
        bool three = record->method == kStoreStream;
        // A stored thumbnail that does not fit its record makes the call fail; it is not made anew
        // from the picture.
        if (!StreamFits(data, *record, !three))
            return false;
        DibPtr dib(AllocateDib(record->width, record->height, record->bitCount, record->xRes, record->yRes));
        if (!dib || !DecodeIntoDib(data.data, data.size, three ? 2 : 4, !three, dib.get(), nullptr, nullptr, 0))
            return false;
        header = TurnBy(std::move(dib), rotation).release();
        bits = DibBits(header);
        return true;
    }
    BitmapInfo* full = nullptr;
    std::uint8_t* fullBits = nullptr;
    if (!GetBitsAndHeader(full, fullBits, nullptr, nullptr, 0))
        return false;
    // Takes ownership at once, so the full picture is freed on each way out.
    DibPtr picture(full);
    DibPtr thumb(picture->bmiHeader.biBitCount == 24 ? MakeThumbnail(index, picture.get()) : nullptr);
    // Only 24-bit pictures get a thumbnail. With write access it is stored for the next call as
    // well, and a failure to store it fails the whole call.
    if (!thumb || ((m_nOpenFlags & File::modeWrite) && !SetThumbnail(thumb.get(), DibBits(thumb.get()), 1u << index)))
        return false;
    header = thumb.release();
    bits = DibBits(header);
    return true;
}

platform::BlockHandle CNvqFormat::GetThumbnail(unsigned mask)
{
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    if (!GetThumbnail(header, bits, mask))
        return reinterpret_cast<platform::BlockHandle>(-1);
    return BlockOf(header);
}

bool CNvqFormat::Free(void* block)
{
    FreeDib(block);
    return true;
}

std::uint32_t CNvqFormat::IsNvqFile(const std::uint8_t* data, std::uint32_t length)
{
    // The comparisons below read six bytes, so shorter data is refused.
    if (!data || length < 6)
        return 0;
    if (std::memcmp(data, CNvqChunkFile::kMagic94, 6) == 0)
        return 1;
    if (std::memcmp(data, CNvqChunkFile::kMagic98, 6) == 0)
        return 5;
    return 0;
}

std::uint32_t CNvqFormat::IsNvqFile(File& file)
{
    try {
        std::uint8_t magic[6];
        // Reads from the current position, so the file must stand at its start. A short read
        // passes its smaller length on and gives 0.
        std::uint32_t result = IsNvqFile(magic, file.Read(magic, 6));
        if (result) {
            CNvqChunkFile container;
            container.AttachChunkFile(&file);
            // Bit 2 is added when the container has no picture data, so the results are 1 or 5
            // with a picture and 3 or 7 without.
            if (!container.QueryChunk(kChunkPictureData))
                result |= 2;
            container.CloseChunkFile();
        }
        return result;
    } catch (const platform::FileException&) {
        // A file that cannot be read, or is damaged, is kept apart from one that is no container,
        // which gives 0.
        return 0xFFFFFFFFu;
    } catch (const platform::NotSupportedException&) {
        return 0; // a valid magic with an unusable index is no container
    }
}

std::uint32_t CNvqFormat::IsNvqFile(const char* path)
{
    File file;
    if (!path || !file.Open(path, File::modeRead | File::shareDenyNone))
        return 0xFFFFFFFFu;
    return IsNvqFile(file);
}
