#pragma once
// A disk file whose writes fail once a number of bytes went out, like a full disk.
#include "framework/files/gqxdiskfile.h"

#include <algorithm>

class FillingDisk : public GQXDiskFile {
public:
    FillingDisk(const GQPathString& path, uint32_t room) : GQXDiskFile(path), room_(room) {}
    GQXFile* Clone() const override { return new FillingDisk(*this); }
    int32_t Write(const void* buffer, uint32_t count) override
    {
        uint32_t n = std::min(count, room_);
        room_ -= n;
        return n ? GQXDiskFile::Write(buffer, n) : 0;
    }

private:
    uint32_t room_;
};
