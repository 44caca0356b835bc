#pragma once
// A GQXFile over a moveable memory block, so that pictures, thumbnails and
// edit records can be written and read like files without touching the disk.
// The block is locked only for each copy. Capacity grows in whole KB; seeks
// never reach before the start or past 4 GB, and bytes skipped by a seek past
// the end read as zeros once written after.
#include "gqxfile.h"

#include "platform/system/memory.h"

class GQXMemoryFile : public GQXFile {
public:
    static constexpr uint32_t kGrain = 1024;

    // No content: open with kCreate before writing.
    GQXMemoryFile();
    // A copy of count bytes; without memory the file has no content.
    GQXMemoryFile(const void* bytes, uint32_t count);
    // Takes over a moveable block: the file's size is the block's, and the
    // file frees it. A null block gives a file without content.
    explicit GQXMemoryFile(platform::BlockHandle block);
    GQXMemoryFile(const GQXMemoryFile& other);
    ~GQXMemoryFile() override;

    GQXFile* Clone() const override;
    GQString GetExtension() const override { return GQString(".???"); }
    uint32_t GetSize() const override { return size_; }
    std::time_t GetModifiedTime() const override { return 0; }
    std::time_t GetModifiedTimeLocal() const override { return 0; }
    std::time_t GetCreationTime() const override { return 0; }
    std::time_t GetCreationTimeLocal() const override { return 0; }
    std::time_t GetAccessTime() const override { return 0; }
    std::time_t GetAccessTimeLocal() const override { return 0; }
    int IsMemoryFile() const override { return 1; }
    // kCreate starts empty; otherwise the content stays and is rewound. 0 without content.
    int Open(unsigned flags) override;
    int Close(int discard = 0) override { return 1; }
    // Origin 2 counts the offset back from the end.
    uint32_t Seek(int origin, int32_t offset) override;
    // -1 without content.
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;

    uint32_t GetCapacity() const { return capacity_; }
    uint32_t GetPosition() const { return position_; }
    // count raised to whole KB (at least 1 KB); 0 when that passes 4 GB.
    static uint32_t CapacityFor(uint64_t count);

private:
    void CopyFrom(const GQXMemoryFile& other);
    bool EnsureCapacity(uint64_t size);
    void FreeBlock();

    platform::BlockHandle block_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    uint32_t position_ = 0;
};
