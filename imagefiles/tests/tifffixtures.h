#pragma once
// Fixtures for the TIFF tests: bytes behind a real descriptor, bit strings,
// a small independent builder of uncompressed TIFF files (little-endian, one
// strip, the tags given), and files converted from them by tiffcp.
#include "framework/files/gqxmemoryfile.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace tifftest {

using Bytes = std::vector<uint8_t>;

// An anonymous in-memory file holding bytes, rewound.
class MemFd {
public:
    explicit MemFd(const Bytes& bytes = {}) : fd_(memfd_create("tifftest", 0))
    {
        if (!bytes.empty() && ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            ::close(fd_), fd_ = -1;
        if (fd_ >= 0)
            ::lseek(fd_, 0, SEEK_SET);
    }
    ~MemFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemFd(const MemFd&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Bytes in a memory file, open for reading.
class MemoryBytes : public GQXMemoryFile {
public:
    explicit MemoryBytes(const Bytes& bytes) : GQXMemoryFile(bytes.data(), uint32_t(bytes.size())) { Open(0); }
};

// Bytes from a string of '0' and '1' (other characters ignored), padded with
// zero bits to a whole byte.
inline Bytes BitString(const std::string& bits)
{
    Bytes out;
    int n = 0;
    for (char c : bits) {
        if (c != '0' && c != '1')
            continue;
        if (n % 8 == 0)
            out.push_back(0);
        if (c == '1')
            out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// One tag of a built file: type 3 SHORT, 4 LONG, 5 RATIONAL, 2 ASCII.
struct Tag {
    uint16_t type = 3;
    std::vector<uint32_t> values; // RATIONAL: numerator, denominator pairs
    std::string text;             // ASCII, without the terminating zero
};

// An uncompressed little-endian TIFF: header, values, the strip, then the
// IFD. StripOffsets, StripByteCounts and (unless given) RowsPerStrip are
// added; StripOffsets given with StripByteCounts are counted from the strip's
// start, so strips may lie in any order within it.
inline Bytes BuildTiff(std::map<uint16_t, Tag> tags, const Bytes& strip)
{
    auto put16 = [](Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); };
    Bytes file {'I', 'I', 42, 0, 0, 0, 0, 0};
    // Room up front: growing the 8-byte header by insert trips GCC 12's bounds warning at -O2.
    file.reserve(file.size() + strip.size() + 1);
    uint32_t stripAt = static_cast<uint32_t>(file.size());
    file.insert(file.end(), strip.begin(), strip.end());
    if (file.size() % 2)
        file.push_back(0);
    if (tags.count(273) && tags.count(279)) {
        for (uint32_t& offset : tags[273].values)
            offset += stripAt;
    } else {
        tags[273] = Tag {4, {stripAt}, {}};
        tags[279] = Tag {4, {static_cast<uint32_t>(strip.size())}, {}};
    }
    if (!tags.count(278) && tags.count(257))
        tags[278] = Tag {4, {tags[257].values[0]}, {}};
    // Out-of-line values first, then the IFD.
    std::map<uint16_t, uint32_t> valueAt;
    std::map<uint16_t, Bytes> inlineValue;
    for (auto& [tag, t] : tags) {
        Bytes v;
        if (t.type == 2) {
            v.assign(t.text.begin(), t.text.end());
            v.push_back(0);
        } else {
            for (uint32_t x : t.values)
                t.type == 3 ? put16(v, x) : put32(v, x);
        }
        if (v.size() <= 4) {
            v.resize(4, 0);
            inlineValue[tag] = v;
        } else {
            valueAt[tag] = static_cast<uint32_t>(file.size());
            file.insert(file.end(), v.begin(), v.end());
            if (file.size() % 2)
                file.push_back(0);
        }
    }
    uint32_t ifdAt = static_cast<uint32_t>(file.size());
    file[4] = uint8_t(ifdAt), file[5] = uint8_t(ifdAt >> 8), file[6] = uint8_t(ifdAt >> 16), file[7] = uint8_t(ifdAt >> 24);
    put16(file, static_cast<uint32_t>(tags.size()));
    for (auto& [tag, t] : tags) {
        put16(file, tag);
        put16(file, t.type);
        uint32_t count = t.type == 2 ? uint32_t(t.text.size() + 1) : t.type == 5 ? uint32_t(t.values.size() / 2)
                                                                                  : uint32_t(t.values.size());
        put32(file, count);
        if (valueAt.count(tag))
            put32(file, valueAt[tag]);
        else
            file.insert(file.end(), inlineValue[tag].begin(), inlineValue[tag].end());
    }
    put32(file, 0);
    return file;
}

// The usual tags of a picture: size, samples, bits, photometric.
inline std::map<uint16_t, Tag> ImageTags(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits,
                                         uint16_t photometric)
{
    std::map<uint16_t, Tag> tags;
    tags[256] = Tag {4, {width}, {}};
    tags[257] = Tag {4, {height}, {}};
    tags[258] = Tag {3, std::vector<uint32_t>(samples, bits), {}};
    tags[259] = Tag {3, {1}, {}};
    tags[262] = Tag {3, {photometric}, {}};
    tags[277] = Tag {3, {samples}, {}};
    return tags;
}

inline Bytes ReadBytes(const std::string& path)
{
    std::string s = zvtest::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

inline bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    return zvtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Runs tiffcp with options on source into a new file named name in the test
// home; its path, or an empty string when tiffcp failed.
inline std::string Tiffcp(const std::string& source, const std::vector<std::string>& options, const std::string& name)
{
    std::string out = zvtest::TestHome() + name;
    std::vector<std::string> args = options;
    args.push_back(source);
    args.push_back(out);
    return zvtest::RunProgram("/usr/bin/tiffcp", args).exitCode == 0 ? out : std::string();
}

// A smooth picture with fine detail, rows of width x samples bytes.
inline Bytes Pattern(int width, int height, int samples)
{
    Bytes p(std::size_t(width) * height * samples);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < samples; ++c)
                p[(std::size_t(y) * width + x) * samples + c] = uint8_t((x * 3 + y * 5 + c * 40 + ((x * y) % 11)) & 0xFF);
    return p;
}

} // namespace tifftest
