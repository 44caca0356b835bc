#pragma once
// The chunk container of NVQ files: a 12-byte main header, an index of
// 12-byte slots and framed chunks named by 32-bit ids, all little-endian.
// The container places new and grown chunks, keeps the index in step, packs
// the file when the index grows or shrinks, and checks a file's integrity.
// It knows nothing of pictures. Errors are thrown: platform::FileException
// (invalidFile when not open, accessDenied when it fell back to read only,
// generic for damaged frames), platform::NotSupportedException for a file
// that is not a container, platform::MemoryException when memory runs out.
#include "chunkindex.h"

#include "platform/files/file.h"
#include "platform/system/memory.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CNvqChunkFile {
public:
    static constexpr char kMagic94[] = "NVQ94A";
    static constexpr char kMagic98[] = "NVQ98A";
    static constexpr unsigned kDefaultOpenMode =
        platform::File::typeBinary | platform::File::shareDenyWrite | platform::File::modeReadWrite;

    struct MainHeader {
        std::array<char, 6> chMagicCookie{'N', 'V', 'Q', '9', '4', 'A'};
        std::uint16_t wIndexDataSize = 4;
        std::uint16_t wIndexCount = 16;
        std::uint16_t wFileFlags = 0; // bit 0 refresh pending, bit 1 committed
        bool operator==(const MainHeader&) const = default;
    };
    enum FileFlags : std::uint16_t { kRefreshPending = 1, kCommitted = 2 };

    CNvqChunkFile() = default;
    CNvqChunkFile(const CNvqChunkFile&) = delete;
    CNvqChunkFile& operator=(const CNvqChunkFile&) = delete;
    virtual ~CNvqChunkFile(); // closes its own file without committing

    void OpenChunkFile(const std::string& name, unsigned openFlags);
    void AttachChunkFile(platform::File* file);
    void CreateAttachedChunkFile(platform::File* file, int unused = 0);
    void CreateOpenChunkFile(const std::string& name, bool overwrite, bool recreate);
    void CloseChunkFile();

    // Reads a chunk into a new zeroed moveable block, returned locked with its
    // address; the caller unlocks and frees it. A chunk of size 0 gives a null
    // block and true; an absent id gives false.
    bool GetChunk(std::uint32_t id, platform::BlockHandle& block, void*& data, std::uint32_t* dataSize = nullptr,
                  bool discardable = false, std::uint16_t* method = nullptr, std::uint16_t* level = nullptr);
    bool QueryChunk(std::uint32_t id);
    bool SaveChunk(std::uint32_t id, const void* data, std::uint32_t dataSize, std::uint32_t granularity,
                   std::uint16_t method, std::uint16_t level);
    bool RemoveChunk(std::uint32_t id);
    // A streamed save: the caller writes the data from the returned offset + 16
    // on and saves no other chunk before finishing it.
    std::uint32_t StartIncompleteSave(std::uint32_t id);
    void FinishIncompleteSave(std::uint32_t id, std::uint32_t offset, std::uint32_t dataSize,
                              std::uint32_t granularity, std::uint16_t method, std::uint16_t level);
    void RefreshChunkFile();
    int TestFileIntegrity(); // entry count when sound, else -10 .. -13
    void SetFileAsCommitted();
    platform::File* GetCFileHandle() const { return m_pFile; }
    bool IsFileOpened() const { return m_pFile->IsOpen(); }
    bool IsFileDirty();
    void SetMainHeader(const char magic[6]);
    // Changes only the magic of the header held in memory.
    void SetMagic(const char magic[6]);
    const MainHeader& GetMainHeader() const { return m_MainHeader; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // A readable account of name, flags, header and every entry, for debugging.
    virtual std::string DumpFileContents();

private:
    using CChunkIdxList = std::list<CChunkIndex>;

    void NeedOpen();
    void NeedWritable();
    void ResetToDefaults();
    void AbortAndReset();
    void ReadMainHeader();
    void WriteMainHeader();
    void LoadIndexList();
    void SaveIndexList();
    void ReadChunkHeader(CChunkIndex& entry);
    void ReadChunkTrailer(CChunkIndex& entry);
    void* ReadChunk(CChunkIndex& entry, platform::BlockHandle& block);
    void WriteChunk(CChunkIndex& entry, const void* data);
    void WriteChunkHeader(const CChunkIndex& entry);
    void WriteChunkTrailer(const CChunkIndex& entry);
    bool ReCalcChunkOffsets();
    void GrowTo(std::uint64_t length);
    void ReadAllChunks(std::vector<platform::BlockHandle>& blocks);
    void WriteAllChunks();
    bool FindIndexDataConflict(const CChunkIndex& entry, std::uint32_t newSize) const;
    void VerifyIndexCount();
    std::uint32_t GetIndexByteSize() const { return 3u * m_MainHeader.wIndexDataSize; }
    std::uint32_t GetIndexFileLength() const { return 12u + GetIndexByteSize() * m_MainHeader.wIndexCount; }
    std::uint64_t LargestChunkEnd() const;
    std::uint32_t FreeOffset() const; // behind the index and every chunk
    CChunkIndex* Find(std::uint32_t id);
    CChunkIndex* FindOrAppend(std::uint32_t id, bool& appended);
    // What a save changes in the index, kept to put back when its writing fails.
    struct IndexState {
        CChunkIndex* entry;
        CChunkIndex saved;
        bool isNew;
        std::uint16_t indexCount;
        bool indexChange;
        bool chunkRefresh;
    };
    IndexState KeepIndexState(CChunkIndex& entry, bool isNew, std::uint16_t slots) const;
    void RestoreIndexState(const IndexState& state);
    void FEOpenChunkFile(const std::string& name, unsigned flags);
    void FERemoveChunkFile();
    void FESetLengChunkFile(std::uint64_t length);

    platform::File* m_pFile = &m_File;
    platform::File m_File;
    std::string m_strFileName;
    bool m_bFileOverwrite = false;
    bool m_bIndexChange = false;
    bool m_bChunkRefresh = false;
    bool m_bReadOnly = false;
    CChunkIdxList m_IdxList;
    unsigned m_nOpenMode = kDefaultOpenMode;
    MainHeader m_MainHeader;
    MainHeader m_SavedHeader; // as last read from or written to the file
};
