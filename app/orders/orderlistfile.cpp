/*
 * Turns the order list into bytes and back. OrderListRecord's Store and Load are mirror images
 * over one fixed layout, and OrderListFile reads or writes a header followed by those records. The
 * object holds just the path, so each call opens, uses and closes the file itself. Write calls
 * CreateIfMissing first, and Count goes through Read, so both follow the same rules for missing
 * and short files.
 */
#include "orderlistfile.h"

#include "framework/files/gqxdiskfile.h"
#include "platform/system/littleendian.h"

#include <cstring>
#include <sys/stat.h>

namespace {

GQString Loaded(unsigned id)
{
    GQString text;
    text.LoadString(id);
    return text;
}

void PutRect(uint8_t* p, const GQRect& r)
{
    // Coordinates are signed 16-bit values stored as their bit pattern: -1 becomes FF FF, and the
    // cast in GetRect brings it back as -1.
    platform::PutLe16(p, uint16_t(r.left));
    platform::PutLe16(p + 2, uint16_t(r.top));
    platform::PutLe16(p + 4, uint16_t(r.right));
    platform::PutLe16(p + 6, uint16_t(r.bottom));
}

GQRect GetRect(const uint8_t* p)
{
    return {int16_t(platform::GetLe16(p)), int16_t(platform::GetLe16(p + 2)), int16_t(platform::GetLe16(p + 4)),
            int16_t(platform::GetLe16(p + 6))};
}

bool WriteAll(GQXDiskFile& file, const void* data, std::size_t size)
{
    // Nothing to write counts as success; a write that stores fewer bytes than asked counts as
    // failure.
    return size == 0 || file.Write(data, uint32_t(size)) == int32_t(size);
}

} // namespace

// The length is bounded by the array, since a name loaded from a damaged list may have no closing
// NUL.
std::string OrderListRecord::Name() const { return std::string(name.data(), strnlen(name.data(), name.size())); }

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

void OrderListRecord::SetName(const std::string& text)
{
    name.fill(0);
    // At most 263 bytes are copied, so the last byte of the zero-filled area remains the NUL.
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size() - 1));
}

uint32_t OrderListRecord::TotalQuantity() const
{
    uint32_t total = 0;
    for (uint32_t q : quantities)
        total += q;
    return total;
}

void OrderListRecord::Store(uint8_t* p) const
{
    // The caller provides kSize bytes. The layout is name 0-263, crop 264-271, reserved 272-287,
    // frame 288-295, reserved 296-311 and four quantities 312-327, which makes 328. Any change
    // here must be made in Load too.
    std::memcpy(p, name.data(), kNameSize);
    PutRect(p + 264, crop);
    std::memcpy(p + 272, reserved1.data(), reserved1.size());
    PutRect(p + 288, frame);
    std::memcpy(p + 296, reserved2.data(), reserved2.size());
    for (int s = 0; s < kPrintSizeCount; ++s)
        platform::PutLe32(p + 312 + 4 * s, quantities[std::size_t(s)]);
}

OrderListRecord OrderListRecord::Load(const uint8_t* p)
{
    OrderListRecord r;
    std::memcpy(r.name.data(), p, kNameSize);
    r.crop = GetRect(p + 264);
    // The reserved bytes are carried along unchanged, so that rewriting a list does not lose them.
    std::memcpy(r.reserved1.data(), p + 272, r.reserved1.size());
    r.frame = GetRect(p + 288);
    std::memcpy(r.reserved2.data(), p + 296, r.reserved2.size());
    for (int s = 0; s < kPrintSizeCount; ++s)
        r.quantities[std::size_t(s)] = platform::GetLe32(p + 312 + 4 * s);
    return r;
}

OrderListRecord* OrderListContents::Find(const std::string& name)
{
    // The pointer leads into the vector and is good until records are added or removed.
    for (OrderListRecord& record : records)
        if (record.Name() == name)
            return &record;
    return nullptr;
}

OrderListFile::OrderListFile(const std::string& folder) : path_(folder + Loaded(kNameId).CStr()) {}

bool OrderListFile::Exists() const
{
    struct stat st {};
    // A folder of that name does not count as a list.
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool OrderListFile::CreateIfMissing() const
{
    if (Exists())
        return true;
    GQXDiskFile file {GQPathString(path_.c_str())};
    if (!file.Open(GQXFile::kCreate | GQXFile::kReadWrite))
        return false;
    return file.Close() == 1;
}

bool OrderListFile::Read(OrderListContents& contents) const
{
    // Emptied first, so a failed read never leaves the records of an earlier one with the caller.
    contents = {};
    GQXDiskFile file {GQPathString(path_.c_str())};
    if (!Exists() || !file.Open(GQXFile::kRead))
        return false;
    uint8_t header[kHeaderSize];
    // A list just created has zero bytes and ends up here: it is readable and empty, not an error.
    if (file.Read(header, kHeaderSize) != int32_t(kHeaderSize)) {
        file.Close();
        return true;
    }
    std::memcpy(contents.reserved.data(), header + 4, contents.reserved.size());
    uint32_t count = platform::GetLe32(header);
    uint8_t bytes[OrderListRecord::kSize];
    // The header's count is an upper limit, not a promise. A count of 5 over 768 bytes yields 2
    // records: 12 + 2 x 328 = 668, and the 100 bytes left are not a whole record.
    for (uint32_t i = 0; i < count; ++i) {
        if (file.Read(bytes, OrderListRecord::kSize) != int32_t(OrderListRecord::kSize))
            break;
        contents.records.push_back(OrderListRecord::Load(bytes));
    }
    file.Close();
    return true;
}

bool OrderListFile::Write(const OrderListContents& contents) const
{
    if (!CreateIfMissing())
        return false;
    GQXDiskFile file {GQPathString(path_.c_str())};
    if (!file.Open(GQXFile::kCreate | GQXFile::kReadWrite))
        return false;
    // The records first and the count last: a list cut short never claims
    // records it does not hold.
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header + 4, contents.reserved.data(), contents.reserved.size());
    bool ok = WriteAll(file, header, kHeaderSize);
    uint8_t bytes[OrderListRecord::kSize];
    for (const OrderListRecord& record : contents.records) {
        if (!ok)
            break;
        record.Store(bytes);
        ok = WriteAll(file, bytes, sizeof bytes);
    }
    platform::PutLe32(header, uint32_t(contents.records.size()));
    // Goes back to the start and replaces the first 4 bytes, the zero count; the reserved bytes
    // behind them are already in place.
    ok = ok && file.SeekTo(0) == 0 && WriteAll(file, header, 4);
    if (!ok) {
        file.Close(1);
        return false;
    }
    return file.Close() == 1;
}

uint32_t OrderListFile::Count() const
{
    OrderListContents contents;
    // Counts the whole records that were read, which can be fewer than the header claims.
    return Read(contents) ? uint32_t(contents.records.size()) : 0;
}
