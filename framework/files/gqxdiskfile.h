#pragma once
// A GQXFile on disk. Names are found ignoring case, as on the original
// platform. Writing over an existing file goes through a "GQX" temporary file
// in the same folder that replaces the target in one atomic rename when the
// file is closed (a safe save): until then the old content stays whole and
// readable, and a crash leaves it as it was. A file the open creates is
// written in place; closing it without discarding syncs it and its folder
// entry, so a kept file is on the disk when Close returns either way.
#include "gqpathstring.h"
#include "gqxfile.h"

namespace platform {
struct FileInfo;
}

class GQXDiskFile : public GQXFile {
public:
    explicit GQXDiskFile(const GQPathString& path);
    // A closed copy with the same path and safe-save state.
    GQXDiskFile(const GQXDiskFile& other);
    ~GQXDiskFile() override; // closes an open file, committing

    GQXFile* Clone() const override;
    // The temporary file's path during a safe save, else the path.
    const char* GetPath() const override;
    GQString GetExtension() const override;
    uint32_t GetSize() const override;
    std::time_t GetModifiedTime() const override;
    std::time_t GetModifiedTimeLocal() const override;
    std::time_t GetCreationTime() const override;
    std::time_t GetCreationTimeLocal() const override;
    std::time_t GetAccessTime() const override;
    std::time_t GetAccessTimeLocal() const override;
    // Read-only: nobody may write the file (no write permission bits).
    int IsReadOnly() const override;
    int ClearReadOnly() override;
    int SetReadOnly() override;
    int Open(unsigned flags) override;
    int Close(int discard = 0) override;
    uint32_t Seek(int origin, int32_t offset) override;
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;
    // The descriptor, -1 while closed.
    intptr_t GetHandle() const override { return fd_; }
    // Closes (committing), then deletes the file; 1 on success.
    int Delete() override;
    // Closes (committing), then renames, replacing another file of the new name.
    int Rename(const GQPathString& newPath) override;
    int Exists() const override;

    virtual int IsOpen() const { return fd_ >= 0; }
    // Hidden files are those whose name starts with a dot; the flag cannot be
    // set or cleared apart from the name, so these return 0.
    virtual int IsHidden() const;
    virtual int ClearHidden() { return 0; }
    virtual int SetHidden() { return 0; }
    // Closes (committing), then copies the file to target, failing when target exists.
    virtual int CopyTo(const GQPathString& target);

private:
    // The path as spelled on disk.
    std::string DiskPath() const;
    // The attributes of the file at DiskPath; false when there is none.
    bool Info(platform::FileInfo& info) const;
    int Fail();
    int ChangeWriteBits(bool writable);
    template <typename Pick> std::time_t Time(Pick pick, bool local) const;

    GQPathString path_;
    GQPathString tempPath_;
    bool safeSave_ = false;
    // Set when this open made the file, so that a discard may remove it.
    bool created_ = false;
    int fd_ = -1;
};

// Copies the whole content of source to target (through a safe save when
// target exists); 1 on success, and target unchanged on failure.
int CopyFileToDisk(GQXFile& source, const GQPathString& target);
