/*
 * Keeps numbered chunks in one container file: a 12-byte main header, a table of index slots, then
 * the chunks, each framed by a 16-byte header and a 16-byte trailer. Opening loads the table into
 * m_IdxList, and lookups work on that list. Saving writes the chunk itself at once but changes the
 * index only in memory, with m_bIndexChange and m_bChunkRefresh noting what the file still lacks.
 * CloseChunkFile writes the pending index and header, and RefreshChunkFile also closes the gaps
 * between chunks. m_pFile points either to the object's own m_File or to a file the caller
 * attached, which is never closed here.
 */
#include "nvqchunkfile.h"

#include "byteorder.h"

#include "platform/files/fileexception.h"
#include "platform/files/fileio.h"
#include "platform/system/memoryexception.h"
#include "platform/system/notsupportedexception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using platform::File;
using platform::FileException;
using nvq::GetU16;
using nvq::GetU32;
using nvq::PutU16;
using nvq::PutU32;

namespace {

constexpr std::uint32_t kFrameSize = 32; // header and trailer of a chunk
constexpr std::uint32_t kMainHeaderSize = 12;

// Bytes needed to bring the data to a multiple of granularity: 100 bytes with granularity 64 leave
// a remainder of 36, so 28 are added. The 32 frame bytes are not counted in, and granularity 0
// means no padding.
std::uint32_t PaddingFor(std::uint32_t dataSize, std::uint32_t granularity)
{
    if (granularity == 0 || dataSize % granularity == 0)
        return 0;
    return granularity - dataSize % granularity;
}

// Offsets and sizes are 32-bit in the file: a container stays below 4 GB.
std::uint32_t Checked32(std::uint64_t value, const std::string& name)
{
    // Reported as a full disk, so callers meet the same exception type as for a failed write. The
    // value 0xFFFFFFFF itself still passes.
    if (value > std::numeric_limits<std::uint32_t>::max())
        FileException::Throw(FileException::diskFull, name);
    return static_cast<std::uint32_t>(value);
}

// For a container that is recognised but broken. A file that is no container gets
// NotSupportedException instead, and callers tell the two apart by type.
[[noreturn]] void ThrowDamaged(const std::string& name) { FileException::Throw(FileException::generic, name); }

} // namespace

// Saves nothing: index changes still pending are lost unless CloseChunkFile or RefreshChunkFile
// ran before.
CNvqChunkFile::~CNvqChunkFile() { m_File.Abort(); }

void CNvqChunkFile::NeedOpen()
{
    if (!IsFileOpened())
        FileException::Throw(FileException::invalidFile, m_strFileName);
}

// Methods that change chunks call this first, so a refused change leaves the index in memory as it
// was.
void CNvqChunkFile::NeedWritable()
{
    NeedOpen();
    if (m_bReadOnly)
        FileException::Throw(FileException::accessDenied, m_strFileName);
}

void CNvqChunkFile::ResetToDefaults()
{
    m_strFileName.clear();
    m_bFileOverwrite = m_bIndexChange = m_bChunkRefresh = m_bReadOnly = false;
    m_IdxList.clear();
    m_MainHeader = MainHeader{};
    m_SavedHeader = m_MainHeader;
    // Forgets an attached file without closing it.
    m_pFile = &m_File;
}

void CNvqChunkFile::AbortAndReset()
{
    // Must be tested before ResetToDefaults, which points m_pFile back to m_File and so hides
    // whether the file was the caller's.
    if (m_pFile == &m_File)
        m_File.Abort();
    ResetToDefaults();
}

// With duplicate ids the first entry wins. The list never relocates its elements, so the pointer
// stays valid while other entries are added or removed.
CChunkIndex* CNvqChunkFile::Find(std::uint32_t id)
{
    for (auto& entry : m_IdxList)
        if (entry.m_dwChunkID == id)
            return &entry;
    return nullptr;
}

CChunkIndex* CNvqChunkFile::FindOrAppend(std::uint32_t id, bool& appended)
{
    appended = false;
    if (CChunkIndex* entry = Find(id))
        return entry;
    m_IdxList.push_back(CChunkIndex{.m_dwChunkID = id});
    // May raise the slot count, or throw after taking the new entry off again; appended is then
    // still false and the list is unchanged.
    VerifyIndexCount();
    appended = true;
    return &m_IdxList.back();
}

std::uint64_t CNvqChunkFile::LargestChunkEnd() const
{
    std::uint64_t end = 0;
    for (const auto& entry : m_IdxList)
        end = std::max(end, entry.End());
    return end;
}

// New chunks go behind both the index and the last chunk; gaps between chunks are not reused here
// but closed by packing. With no chunks this is the first byte after the index.
std::uint32_t CNvqChunkFile::FreeOffset() const
{
    return Checked32(std::max<std::uint64_t>(GetIndexFileLength(), LargestChunkEnd()), m_strFileName);
}

// ---- opening and closing ----

void CNvqChunkFile::FEOpenChunkFile(const std::string& name, unsigned flags)
{
    FileException error;
    if (m_File.Open(name, flags, &error)) {
        m_pFile = &m_File;
        // Opened for reading only: saves are refused before anything changes.
        m_bReadOnly = !(flags & (File::modeWrite | File::modeReadWrite));
        return;
    }
    // A file that may not be written can still be read, so a second try drops the modeReadWrite
    // bits and m_bReadOnly makes NeedWritable refuse later changes. If that try fails too, its own
    // error is the one thrown.
    if (error.m_cause == FileException::accessDenied) {
        FileException retryError;
        if (m_File.Open(name, flags & ~unsigned(File::modeReadWrite), &retryError)) {
            m_pFile = &m_File;
            m_bReadOnly = true;
            return;
        }
        throw retryError;
    }
    throw error;
}

void CNvqChunkFile::FERemoveChunkFile() { File::Remove(m_strFileName); }

void CNvqChunkFile::FESetLengChunkFile(std::uint64_t length) { m_pFile->SetLength(length); }

void CNvqChunkFile::OpenChunkFile(const std::string& name, unsigned openFlags)
{
    if (name.empty())
        FileException::Throw(FileException::badPath);
    if (IsFileOpened())
        FileException::Throw(FileException::invalidFile, m_strFileName);
    try {
        FEOpenChunkFile(name, openFlags);
        m_strFileName = name;
        // The header comes first because it gives the field size and slot count that LoadIndexList
        // needs.
        ReadMainHeader();
        LoadIndexList();
    } catch (...) {
        // After a failure the object can be used for another open. The exception goes on
        // unchanged; CNvqFormat::Open relies on receiving NotSupportedException for a foreign
        // file.
        AbortAndReset();
        throw;
    }
}

void CNvqChunkFile::AttachChunkFile(File* file)
{
    if (IsFileOpened())
        FileException::Throw(FileException::invalidFile, m_strFileName);
    // Set before the checks and reads, which work through m_pFile. The caller must keep the file
    // alive until CloseChunkFile.
    m_pFile = file;
    try {
        NeedOpen();
        m_strFileName = file->GetFilePath();
        ReadMainHeader();
        LoadIndexList();
    } catch (...) {
        ResetToDefaults(); // the caller's file stays open and the caller's
        throw;
    }
}

void CNvqChunkFile::CreateAttachedChunkFile(File* file, int)
{
    if (IsFileOpened())
        FileException::Throw(FileException::invalidFile, m_strFileName);
    // Starts from a default header and an empty list, so the table written below consists of free
    // slots. The file is not shortened here; RefreshChunkFile trims what lies behind the last
    // chunk.
    ResetToDefaults();
    m_pFile = file;
    try {
        NeedOpen();
        m_strFileName = file->GetFilePath();
        WriteMainHeader();
        SaveIndexList();
    } catch (...) {
        ResetToDefaults();
        throw;
    }
}

void CNvqChunkFile::CreateOpenChunkFile(const std::string& name, bool overwrite, bool recreate)
{
    if (name.empty())
        FileException::Throw(FileException::badPath);
    if (IsFileOpened())
        FileException::Throw(FileException::invalidFile, m_strFileName);
    ResetToDefaults();
    m_strFileName = name;
    m_bFileOverwrite = overwrite;
    // Without overwrite an existing file is refused. With overwrite alone an intact container is
    // kept along with its chunks, and with recreate as well it is started afresh.
    if (!overwrite) {
        if (File::Exists(name))
            FileException::Throw(FileException::generic, name);
    } else {
        // A read-only file is not overwritten, even by a process whose rights would allow it.
        platform::FileInfo info;
        // 0222 covers the write bits of owner, group and others: mode 0444 gives 0 and is refused,
        // while 0644 gives 0200 and passes.
        if (platform::GetFileInfo(name, info) && !info.isFolder && (info.mode & 0222) == 0)
            FileException::Throw(FileException::accessDenied, name);
        if (!recreate) {
            try {
                FEOpenChunkFile(name, m_nOpenMode | File::modeCreate | File::modeNoTruncate);
                ReadMainHeader();
                LoadIndexList();
                // Zero is a success too, since it means an intact container without chunks. A
                // negative code or an exception leads to the fresh start below.
                if (TestFileIntegrity() >= 0)
                    return;
            } catch (...) {
            }
            m_File.Abort();
            // This also clears the name and the overwrite flag, hence the two assignments after
            // it.
            ResetToDefaults();
            m_strFileName = name;
            m_bFileOverwrite = overwrite;
        }
    }
    // An existing file is emptied in place, never removed and made anew, so it
    // keeps its mode, owner and group.
    try {
        FEOpenChunkFile(name, m_nOpenMode | File::modeCreate | (recreate ? 0u : unsigned(File::modeNoTruncate)));
        // FEOpenChunkFile may have fallen back to reading only, which is of no use for a new
        // container.
        if (m_bReadOnly)
            FileException::Throw(FileException::accessDenied, name);
        WriteMainHeader();
        SaveIndexList();
    } catch (...) {
        AbortAndReset();
        throw;
    }
}

void CNvqChunkFile::CloseChunkFile()
{
    // Closing twice, or without an open file, only resets the fields.
    if (!IsFileOpened()) {
        ResetToDefaults();
        return;
    }
    try {
        // Another slot count moves the end of the index, so the chunks behind it have to move too.
        // Going from 16 to 32 slots of 12 bytes shifts that end from byte 204 to byte 396, over
        // the first chunks. With the same count, writing the table is enough.
        if (m_MainHeader.wIndexCount != m_SavedHeader.wIndexCount)
            RefreshChunkFile();
        else if (m_bIndexChange)
            SaveIndexList();
        // Gaps are left in place when the index kept its size; the header flag tells a later
        // opening that packing is still due. After RefreshChunkFile above, m_bChunkRefresh is
        // already false.
        if (m_bChunkRefresh)
            m_MainHeader.wFileFlags |= kRefreshPending;
        // A container that was only read compares equal, so closing it writes nothing.
        if (!(m_MainHeader == m_SavedHeader))
            WriteMainHeader();
        m_bIndexChange = m_bChunkRefresh = false;
        if (m_pFile == &m_File)
            m_File.Close();
    } catch (...) {
        // The object is reset even when the last writes fail, so it never stays half closed.
        AbortAndReset();
        throw;
    }
    ResetToDefaults();
}

// ---- header and index ----

void CNvqChunkFile::ReadMainHeader()
{
    std::uint8_t raw[kMainHeaderSize];
    m_pFile->SeekToBegin();
    // A file shorter than the header, even an empty one, counts as foreign, not as damaged.
    if (m_pFile->Read(raw, sizeof raw) != sizeof raw)
        throw platform::NotSupportedException();
    if (std::memcmp(raw, kMagic94, 6) != 0 && std::memcmp(raw, kMagic98, 6) != 0)
        throw platform::NotSupportedException();
    std::memcpy(m_MainHeader.chMagicCookie.data(), raw, 6);
    m_MainHeader.wIndexDataSize = GetU16(raw + 6);
    m_MainHeader.wIndexCount = GetU16(raw + 8);
    m_MainHeader.wFileFlags = GetU16(raw + 10);
    // m_SavedHeader mirrors what the file holds; comparing it with m_MainHeader shows what still
    // has to be written.
    m_SavedHeader = m_MainHeader;
}

void CNvqChunkFile::WriteMainHeader()
{
    std::uint8_t raw[kMainHeaderSize];
    std::memcpy(raw, m_MainHeader.chMagicCookie.data(), 6);
    PutU16(raw + 6, m_MainHeader.wIndexDataSize);
    PutU16(raw + 8, m_MainHeader.wIndexCount);
    PutU16(raw + 10, m_MainHeader.wFileFlags);
    m_pFile->SeekToBegin();
    m_pFile->Write(raw, sizeof raw);
    // Copied only after the write succeeded, so a failed write still counts as pending.
    m_SavedHeader = m_MainHeader;
}

void CNvqChunkFile::LoadIndexList()
{
    // The slots below are read as three 32-bit fields, so another field size cannot be understood.
    if (m_MainHeader.wIndexDataSize != 4)
        throw platform::NotSupportedException();
    std::vector<std::uint8_t> raw(std::size_t(GetIndexByteSize()) * m_MainHeader.wIndexCount);
    m_pFile->Seek(kMainHeaderSize, File::begin);
    if (m_pFile->Read(raw.data(), static_cast<unsigned>(raw.size())) != raw.size())
        ThrowDamaged(m_strFileName);
    m_IdxList.clear();
    for (std::size_t slot = 0; slot < m_MainHeader.wIndexCount; ++slot) {
        const std::uint8_t* p = raw.data() + slot * 12;
        // Id 0 marks a free slot, so no chunk may use it. Free slots between used ones are dropped
        // here, and the next SaveIndexList writes the entries without gaps.
        if (std::uint32_t id = GetU32(p)) {
            CChunkIndex entry;
            entry.m_dwChunkID = id;
            // The table holds only id, offset and size. Data size, padding and storage method stay
            // unknown until ReadChunkHeader reads the frame.
            entry.m_dwChunkOffset = GetU32(p + 4);
            entry.m_dwChunkSize = GetU32(p + 8);
            m_IdxList.push_back(entry);
        }
    }
}

void CNvqChunkFile::SaveIndexList()
{
    // Zero-filled, so unused slots get id 0: 17 entries in 32 slots leave 15 free. wIndexCount
    // must not be below the number of entries, or the loop would write past the buffer;
    // VerifyIndexCount keeps it so.
    std::vector<std::uint8_t> raw(std::size_t(GetIndexByteSize()) * m_MainHeader.wIndexCount, 0);
    std::size_t slot = 0;
    for (const auto& entry : m_IdxList) {
        std::uint8_t* p = raw.data() + slot++ * 12;
        PutU32(p, entry.m_dwChunkID);
        PutU32(p + 4, entry.m_dwChunkOffset);
        PutU32(p + 8, entry.m_dwChunkSize);
    }
    m_pFile->Seek(kMainHeaderSize, File::begin);
    m_pFile->Write(raw.data(), static_cast<unsigned>(raw.size()));
    m_bIndexChange = false;
}

void CNvqChunkFile::VerifyIndexCount()
{
    // Rounds up to whole groups of 16, with one group as the minimum: 16 entries give 31 / 16 * 16
    // = 16 slots, 17 give 32. Spare slots let chunks be added without moving the others.
    std::size_t slots = m_IdxList.empty() ? 16 : (m_IdxList.size() + 15) / 16 * 16;
    // 0xFFF0, or 65520, is the largest multiple of 16 that fits the 16-bit count; a 65521st entry
    // would round up to 65536.
    if (slots > 0xFFF0) {
        m_IdxList.pop_back(); // the entry just added does not fit
        FileException::Throw(FileException::directoryFull, m_strFileName);
    }
    m_MainHeader.wIndexCount = static_cast<std::uint16_t>(slots);
}

// ---- chunk frames ----

void CNvqChunkFile::ReadChunkHeader(CChunkIndex& entry)
{
    std::uint8_t raw[16];
    m_pFile->Seek(entry.m_dwChunkOffset, File::begin);
    if (m_pFile->Read(raw, sizeof raw) != sizeof raw)
        ThrowDamaged(m_strFileName);
    // The stored id must match as well as the separators, which catches an index entry pointing at
    // another chunk.
    if (raw[0] != '<' || GetU32(raw + 1) != entry.m_dwChunkID || raw[5] != ':' || raw[10] != ':' || raw[15] != ':')
        ThrowDamaged(m_strFileName);
    entry.m_dwDataSize = GetU32(raw + 6);
    entry.m_wStorageMethod = GetU16(raw + 11);
    entry.m_wStorageLevel = GetU16(raw + 13);
    // A frame whose data does not fit its own size is damaged, not a reason to read past it.
    if (std::uint64_t(entry.m_dwDataSize) + kFrameSize > entry.m_dwChunkSize)
        ThrowDamaged(m_strFileName);
    // Padding is not stored but derived: a chunk of 160 bytes with 100 of data has 160 - 32 - 100
    // = 28. The check above keeps this from going below zero.
    entry.m_dwPaddingSize = entry.m_dwChunkSize - kFrameSize - entry.m_dwDataSize;
}

// Call after ReadChunkHeader: the trailer's storage method and level are compared with the values
// read there, and that call has made sure the chunk is at least 32 bytes long.
void CNvqChunkFile::ReadChunkTrailer(CChunkIndex& entry)
{
    std::uint8_t raw[16];
    m_pFile->Seek(std::int64_t(entry.End()) - 16, File::begin);
    if (m_pFile->Read(raw, sizeof raw) != sizeof raw)
        ThrowDamaged(m_strFileName);
    if (raw[0] != ':' || raw[5] != ':' || raw[10] != ':' || raw[15] != '>')
        ThrowDamaged(m_strFileName);
    // The trailer repeats the chunk size where the header has the data size, so the two ends of
    // the frame confirm the index entry together.
    if (GetU16(raw + 1) != entry.m_wStorageMethod || GetU16(raw + 3) != entry.m_wStorageLevel ||
        GetU32(raw + 6) != entry.m_dwChunkSize || GetU32(raw + 11) != entry.m_dwChunkID)
        ThrowDamaged(m_strFileName);
}

// The block passes to the caller, who must free it. An empty chunk gives a null block and null
// data, which is no error; damage and lack of memory throw.
void* CNvqChunkFile::ReadChunk(CChunkIndex& entry, platform::BlockHandle& block)
{
    ReadChunkHeader(entry);
    block = nullptr;
    if (entry.m_dwDataSize == 0)
        return nullptr;
    // A size that the file cannot hold is damage; refuse it before allocating.
    if (std::uint64_t(entry.m_dwChunkOffset) + 16 + entry.m_dwDataSize > m_pFile->GetLength())
        ThrowDamaged(m_strFileName);
    block = platform::BlockAlloc(entry.m_dwDataSize, true);
    if (!block)
        throw platform::MemoryException();
    void* data = platform::BlockLock(block);
    try {
        if (m_pFile->Read(data, entry.m_dwDataSize) != entry.m_dwDataSize)
            ThrowDamaged(m_strFileName);
    } catch (...) {
        // Freed here because the caller receives a block only on success.
        platform::BlockFree(block);
        block = nullptr;
        throw;
    }
    return data;
}

void CNvqChunkFile::WriteChunkHeader(const CChunkIndex& entry)
{
    std::uint8_t raw[16];
    raw[0] = '<';
    PutU32(raw + 1, entry.m_dwChunkID);
    raw[5] = ':';
    PutU32(raw + 6, entry.m_dwDataSize);
    raw[10] = ':';
    PutU16(raw + 11, entry.m_wStorageMethod);
    PutU16(raw + 13, entry.m_wStorageLevel);
    raw[15] = ':';
    // Leaves the position at offset + 16, where WriteChunk puts the data without another seek.
    m_pFile->Seek(entry.m_dwChunkOffset, File::begin);
    m_pFile->Write(raw, sizeof raw);
}

// Writes padding and trailer at offset + 16 + data size.
void CNvqChunkFile::WriteChunkTrailer(const CChunkIndex& entry)
{
    // Padding and trailer go out in one write, with the padding as zeros.
    std::vector<std::uint8_t> raw(entry.m_dwPaddingSize + 16, 0);
    std::uint8_t* t = raw.data() + entry.m_dwPaddingSize;
    t[0] = ':';
    PutU16(t + 1, entry.m_wStorageMethod);
    PutU16(t + 3, entry.m_wStorageLevel);
    t[5] = ':';
    PutU32(t + 6, entry.m_dwChunkSize);
    t[10] = ':';
    PutU32(t + 11, entry.m_dwChunkID);
    t[15] = '>';
    // Seeks by itself because FinishIncompleteSave calls this without having written the data. For
    // a chunk at 204 with 100 data bytes and 28 of padding, the padding starts at 320, the trailer
    // at 348, and the chunk ends at 364.
    m_pFile->Seek(std::int64_t(entry.m_dwChunkOffset) + 16 + entry.m_dwDataSize, File::begin);
    m_pFile->Write(raw.data(), static_cast<unsigned>(raw.size()));
}

// The entry must be complete, since the sizes in it place the trailer. For a data size of 0 the
// pointer is not used and may be null.
void CNvqChunkFile::WriteChunk(CChunkIndex& entry, const void* data)
{
    WriteChunkHeader(entry);
    if (entry.m_dwDataSize)
        m_pFile->Write(data, entry.m_dwDataSize);
    WriteChunkTrailer(entry);
}

// ---- reading and writing chunks ----

bool CNvqChunkFile::GetChunk(std::uint32_t id, platform::BlockHandle& block, void*& data, std::uint32_t* dataSize,
                             bool discardable, std::uint16_t* method, std::uint16_t* level)
{
    NeedOpen();
    CChunkIndex* entry = Find(id);
    // False means there is no such chunk, and the outputs stay untouched. An empty chunk returns
    // true with null data.
    if (!entry)
        return false;
    entry->m_bMemDiscardable = discardable;
    data = ReadChunk(*entry, block);
    // Valid only after ReadChunk, which takes these values from the frame.
    if (dataSize)
        *dataSize = entry->m_dwDataSize;
    if (method)
        *method = entry->m_wStorageMethod;
    if (level)
        *level = entry->m_wStorageLevel;
    return true;
}

bool CNvqChunkFile::QueryChunk(std::uint32_t id)
{
    NeedOpen();
    return Find(id) != nullptr;
}

// Tells whether a chunk can grow where it stands, by looking for another chunk that starts within
// its new extent. A chunk at 204 growing to 200 bytes covers 204 to 403, so a neighbour at 364 is
// in the way. Chunks starting before it do not matter for growth.
bool CNvqChunkFile::FindIndexDataConflict(const CChunkIndex& entry, std::uint32_t newSize) const
{
    std::uint64_t first = entry.m_dwChunkOffset;
    std::uint64_t last = first + newSize - 1;
    for (const auto& other : m_IdxList)
        if (&other != &entry && other.m_dwChunkOffset >= first && other.m_dwChunkOffset <= last)
            return true;
    return false;
}

// A chunk whose writing failed is not registered: the index in memory, which a
// later close writes, goes back to what it said before, so it never names a
// chunk without its trailer and a chunk that was moving keeps its old place.
CNvqChunkFile::IndexState CNvqChunkFile::KeepIndexState(CChunkIndex& entry, bool isNew, std::uint16_t slots) const
{
    return {&entry, entry, isNew, slots, m_bIndexChange, m_bChunkRefresh};
}

// A new entry is still the last in the list, so pop_back removes the right one. Only memory is
// restored; bytes already written to the file stay there.
void CNvqChunkFile::RestoreIndexState(const IndexState& state)
{
    if (state.isNew)
        m_IdxList.pop_back();
    else
        *state.entry = state.saved;
    m_MainHeader.wIndexCount = state.indexCount;
    m_bIndexChange = state.indexChange;
    m_bChunkRefresh = state.chunkRefresh;
}

bool CNvqChunkFile::SaveChunk(std::uint32_t id, const void* data, std::uint32_t dataSize, std::uint32_t granularity,
                              std::uint16_t method, std::uint16_t level)
{
    NeedWritable();
    bool isNew = false;
    // Taken before FindOrAppend, which may already raise the count.
    const std::uint16_t slots = m_MainHeader.wIndexCount;
    CChunkIndex* entry = FindOrAppend(id, isNew);
    const IndexState before = KeepIndexState(*entry, isNew, slots);
    try {
        std::uint32_t padding = PaddingFor(dataSize, granularity);
        std::uint32_t newSize = Checked32(std::uint64_t(dataSize) + padding + kFrameSize, m_strFileName);
        std::uint32_t oldSize = entry->m_dwChunkSize;
        // New chunks go to the end. A smaller one stays and leaves a gap behind it; a larger one
        // stays if nothing starts in its way and otherwise moves to the end, leaving its old place
        // as a gap. With equal size it is overwritten and the index stays the same: with
        // granularity 64, both 100 and 120 data bytes make 160.
        if (isNew) {
            entry->m_dwChunkOffset = FreeOffset();
            m_bIndexChange = true;
        } else if (newSize < oldSize) {
            m_bChunkRefresh = true;
        } else if (newSize > oldSize && FindIndexDataConflict(*entry, newSize)) {
            m_bChunkRefresh = true;
            m_bIndexChange = true;
            entry->m_dwChunkOffset = FreeOffset();
        }
        // The end of the chunk must fit 32 bits too, and this is settled before any byte is
        // written.
        Checked32(std::uint64_t(entry->m_dwChunkOffset) + newSize, m_strFileName);
        entry->m_wStorageMethod = method;
        entry->m_wStorageLevel = level;
        entry->m_dwDataSize = dataSize;
        entry->m_dwBlockGranularity = granularity;
        entry->m_dwPaddingSize = padding;
        if (newSize != oldSize) {
            m_bIndexChange = true;
            entry->m_dwChunkSize = newSize;
        }
        WriteChunk(*entry, data);
    } catch (...) {
        RestoreIndexState(before);
        throw;
    }
    return true;
}

bool CNvqChunkFile::RemoveChunk(std::uint32_t id)
{
    NeedWritable();
    for (auto it = m_IdxList.begin(); it != m_IdxList.end(); ++it) {
        if (it->m_dwChunkID == id) {
            m_IdxList.erase(it);
            // Runs after the erase so that it counts the remaining entries; dropping from 17 to 16
            // frees a group of slots, and the close then packs. The chunk's bytes stay in the file
            // until then.
            VerifyIndexCount();
            m_bChunkRefresh = m_bIndexChange = true;
            return true;
        }
    }
    return false;
}

// First half of a save whose data the caller writes itself from the returned offset + 16. The id
// is not yet in the index, so an abandoned save leaves only unnamed bytes. Save no new chunk
// before FinishIncompleteSave: it could be given the same offset.
std::uint32_t CNvqChunkFile::StartIncompleteSave(std::uint32_t id)
{
    NeedWritable();
    CChunkIndex provisional{.m_dwChunkID = id, .m_dwChunkOffset = FreeOffset()};
    WriteChunkHeader(provisional);
    return provisional.m_dwChunkOffset;
}

void CNvqChunkFile::FinishIncompleteSave(std::uint32_t id, std::uint32_t offset, std::uint32_t dataSize,
                                         std::uint32_t granularity, std::uint16_t method, std::uint16_t level)
{
    NeedWritable();
    // Sizes are checked before the index is touched, so a failure here needs no restoring.
    std::uint32_t padding = PaddingFor(dataSize, granularity);
    std::uint32_t size = Checked32(std::uint64_t(dataSize) + padding + kFrameSize, m_strFileName);
    Checked32(std::uint64_t(offset) + size, m_strFileName);
    bool isNew = false;
    const std::uint16_t slots = m_MainHeader.wIndexCount;
    CChunkIndex* entry = FindOrAppend(id, isNew);
    const IndexState before = KeepIndexState(*entry, isNew, slots);
    try {
        entry->m_dwChunkOffset = offset;
        entry->m_wStorageMethod = method;
        entry->m_wStorageLevel = level;
        entry->m_dwDataSize = dataSize;
        entry->m_dwBlockGranularity = granularity;
        entry->m_dwPaddingSize = padding;
        entry->m_dwChunkSize = size;
        m_bChunkRefresh = m_bIndexChange = true;
        // Replaces the provisional header with the real sizes; the data in between is left alone
        // and the trailer goes behind it.
        WriteChunkHeader(*entry);
        WriteChunkTrailer(*entry);
    } catch (...) {
        RestoreIndexState(before);
        throw;
    }
}

// ---- packing ----

namespace {
// The copies of the moving chunks, freed however the packing ends.
struct HeldChunks {
    std::list<CChunkIndex>& entries;
    std::vector<platform::BlockHandle> blocks;
    ~HeldChunks()
    {
        // The entries outlive the blocks, so their pointers are cleared before the memory goes.
        for (auto& entry : entries)
            entry.m_psDataBuf = nullptr;
        for (auto* block : blocks)
            platform::BlockFree(block);
    }
};
} // namespace

// Packing after the index grew moves chunks further in, over the old places
// of others that the index in the file still names. The file grows to its
// packed length first, so a full disk stops the packing before anything moves.
void CNvqChunkFile::GrowTo(std::uint64_t length)
{
    std::uint64_t at = m_pFile->GetLength();
    if (at >= length)
        return;
    // Writes zeros in pieces of at most 64 KB: for 70000 missing bytes, one of 65536 and one of
    // 4464.
    std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(length - at, 65536), 0);
    m_pFile->Seek(static_cast<std::int64_t>(at), File::begin);
    for (; at < length; at += std::min<std::uint64_t>(length - at, zeros.size()))
        m_pFile->Write(zeros.data(), static_cast<unsigned>(std::min<std::uint64_t>(length - at, zeros.size())));
}

// Lays the chunks end to end behind the index in list order. With the index ending at 204, a chunk
// of 160 bytes at 204 stays and the next one, at 400, gets 364. A refresh offset of 0 means no
// move, and no chunk can really go there because the header occupies it.
bool CNvqChunkFile::ReCalcChunkOffsets()
{
    std::uint64_t position = GetIndexFileLength();
    bool moves = false;
    for (auto& entry : m_IdxList) {
        entry.m_dwRefreshOffset = 0;
        if (entry.m_dwChunkOffset != position) {
            entry.m_dwRefreshOffset = Checked32(position, m_strFileName);
            moves = true;
        }
        position += entry.m_dwChunkSize;
    }
    // The packed end is checked as well, before anything in the file changes.
    Checked32(position, m_strFileName);
    if (moves) {
        GrowTo(position);
        HeldChunks held{m_IdxList, {}};
        ReadAllChunks(held.blocks);
        WriteAllChunks();
        // Puts the moved chunks out before RefreshChunkFile writes the index that names their new
        // places.
        m_pFile->Flush();
    }
    return moves;
}

// Every moving chunk is read before any is written, so overlapping moves are safe.
void CNvqChunkFile::ReadAllChunks(std::vector<platform::BlockHandle>& blocks)
{
    for (auto& entry : m_IdxList) {
        if (!entry.m_dwRefreshOffset)
            continue;
        platform::BlockHandle block = nullptr;
        // Besides the data this loads data size, padding and storage method into the entry, which
        // WriteAllChunks needs to rebuild the frame. An empty chunk has no block but still moves
        // as a bare frame.
        entry.m_psDataBuf = ReadChunk(entry, block);
        if (block)
            blocks.push_back(block);
    }
}

void CNvqChunkFile::WriteAllChunks()
{
    for (auto& entry : m_IdxList) {
        if (!entry.m_dwRefreshOffset)
            continue;
        // Set before WriteChunk, which seeks by this offset.
        entry.m_dwChunkOffset = entry.m_dwRefreshOffset;
        entry.m_dwRefreshOffset = 0;
        WriteChunk(entry, entry.m_psDataBuf);
        entry.m_psDataBuf = nullptr;
    }
}

void CNvqChunkFile::RefreshChunkFile()
{
    NeedWritable();
    // ReCalcChunkOffsets stands first so that it runs whatever the flags say, and the index is
    // written only once the chunks are in place.
    if (ReCalcChunkOffsets() || m_bIndexChange || m_MainHeader.wIndexCount != m_SavedHeader.wIndexCount)
        SaveIndexList();
    // Cuts off what packing or removal left behind the last chunk.
    std::uint64_t end = std::max<std::uint64_t>(GetIndexFileLength(), LargestChunkEnd());
    if (m_pFile->GetLength() > end)
        FESetLengChunkFile(end);
    m_bChunkRefresh = false;
    m_MainHeader.wFileFlags &= ~std::uint16_t(kRefreshPending);
    // Written after the index, because the slot count in it tells readers how long the table is.
    WriteMainHeader();
    m_pFile->Flush();
}

// ---- state ----

int CNvqChunkFile::TestFileIntegrity()
{
    NeedOpen();
    std::uint64_t length = m_pFile->GetLength();
    std::uint32_t indexEnd = GetIndexFileLength();
    // The file's own 32-bit arithmetic: an end that wraps is caught by the checks below.
    std::uint32_t end = indexEnd;
    for (const auto& entry : m_IdxList)
        end = std::max(end, std::uint32_t(entry.m_dwChunkOffset + entry.m_dwChunkSize));
    if (length < end)
        return -10;
    int count = 0;
    for (auto& entry : m_IdxList) {
        if (entry.m_dwChunkOffset > length)
            return -11;
        if (entry.m_dwChunkOffset < indexEnd)
            return -12;
        // Catches ends that wrapped above: offset 1000 with size 4294967280 gives 984 in 32 bits
        // and passes the first check, but the full end lies far beyond the file.
        if (entry.End() - 1 > length)
            return -13;
        ReadChunkHeader(entry);
        ReadChunkTrailer(entry);
        ++count;
    }
    return count;
}

// Changes only the header in memory; the flag reaches the file with the next WriteMainHeader.
void CNvqChunkFile::SetFileAsCommitted() { m_MainHeader.wFileFlags |= kCommitted; }

// True when gaps were left by an earlier session, as the header flag tells, or by this one. A
// changed index alone does not count.
bool CNvqChunkFile::IsFileDirty()
{
    NeedOpen();
    return (m_MainHeader.wFileFlags & kRefreshPending) || m_bChunkRefresh;
}

// Describes a new, empty container: 16 slots is also the minimum of VerifyIndexCount. The entry
// list is not touched.
void CNvqChunkFile::SetMainHeader(const char magic[6])
{
    std::memcpy(m_MainHeader.chMagicCookie.data(), magic, 6);
    m_MainHeader.wIndexDataSize = 4;
    m_MainHeader.wIndexCount = 16;
    m_MainHeader.wFileFlags = 0;
}

void CNvqChunkFile::SetMagic(const char magic[6]) { std::memcpy(m_MainHeader.chMagicCookie.data(), magic, 6); }

std::string CNvqChunkFile::DumpFileContents()
{
    char line[160];
    std::string out = "container " + m_strFileName + "\n";
    std::snprintf(line, sizeof line, "overwrite %d index change %d refresh %d read only %d\n", m_bFileOverwrite,
                  m_bIndexChange, m_bChunkRefresh, m_bReadOnly);
    out += line;
    std::snprintf(line, sizeof line, "magic %.6s field size %u slots %u flags %#x\n",
                  m_MainHeader.chMagicCookie.data(), m_MainHeader.wIndexDataSize, m_MainHeader.wIndexCount,
                  m_MainHeader.wFileFlags);
    out += line;
    for (auto& entry : m_IdxList) {
        // Reads each frame for the fields the index lacks. If that fails, the line is marked and
        // shows what the entry held so far.
        if (IsFileOpened()) {
            try {
                ReadChunkHeader(entry);
            } catch (const FileException&) {
                out += "damaged frame: ";
            }
        }
        std::snprintf(line, sizeof line, "chunk %u offset %u size %u data %u padding %u method %u level %u\n",
                      entry.m_dwChunkID, entry.m_dwChunkOffset, entry.m_dwChunkSize, entry.m_dwDataSize,
                      entry.m_dwPaddingSize, entry.m_wStorageMethod, entry.m_wStorageLevel);
        out += line;
    }
    return out;
}
