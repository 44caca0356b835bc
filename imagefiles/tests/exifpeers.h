#pragma once
// The independent Exif tools the tests compare with: exiftool makes
// camera-like files, exiv2 prints what a file holds.
#include "gqxjpegimagedocfile.h"
#include "gqxproperty.h"
#include "jpegfixtures.h"
#include "tiff/tifffilestructure.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqpathstring.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/testhome.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace exiftest {

struct PeerValue {
    std::string type;  // "Ascii", "Short", "Rational", ...
    std::string count;
    std::string value; // as exiv2 -pv prints it
};

// exiv2 -pv: "group.name" -> value, e.g. "Image.Make", "Photo.FNumber", "Thumbnail.XResolution".
inline std::map<std::string, PeerValue> Exiv2Values(const std::string& path)
{
    std::map<std::string, PeerValue> values;
    zvtest::ProgramResult r = zvtest::RunProgram("/usr/bin/exiv2", {"-pv", path});
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string tag, group, name;
        PeerValue v;
        if (!(fields >> tag >> group >> name >> v.type >> v.count))
            continue;
        std::getline(fields, v.value);
        v.value.erase(0, v.value.find_first_not_of(' '));
        values.emplace(group + "." + name, v);
    }
    return values;
}

inline int Exiftool(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"-q", "-overwrite_original"};
    all.insert(all.end(), args.begin(), args.end());
    return zvtest::RunProgram("/usr/bin/exiftool", all).exitCode;
}

// A property's value as exiv2 -pv prints it.
inline std::string PeerText(const GQXProperty& p)
{
    const uint8_t* bytes = nullptr;
    bool inBuffer = p.GetBuffer(bytes) == 0;
    uint32_t inline32 = 0;
    if (!inBuffer) {
        p.GetUnsigned(inline32);
        bytes = reinterpret_cast<const uint8_t*>(&inline32);
    }
    if (p.GetType() == PropertyAscii) {
        std::string text(reinterpret_cast<const char*>(bytes), p.GetByteSize());
        return text.substr(0, text.find('\0'));
    }
    std::string out;
    for (uint32_t i = 0; i < p.GetCount(); ++i) {
        if (i)
            out += ' ';
        const uint8_t* e = bytes + i * p.GetElementSize();
        auto u16 = [&](int at) { return uint32_t(e[at] | e[at + 1] << 8); };
        auto u32 = [&](int at) { return uint32_t(e[at] | e[at + 1] << 8 | e[at + 2] << 16 | uint32_t(e[at + 3]) << 24); };
        switch (p.GetType()) {
        case PropertyShort:
            out += std::to_string(u16(0));
            break;
        case PropertyLong:
            out += std::to_string(u32(0));
            break;
        case PropertyRational:
            out += std::to_string(u32(0)) + "/" + std::to_string(u32(4));
            break;
        case PropertySRational:
            out += std::to_string(int32_t(u32(0))) + "/" + std::to_string(int32_t(u32(4)));
            break;
        default:
            out += std::to_string(e[0]);
        }
    }
    return out;
}

// The offset of the first APP1 "Exif" segment's block in a JPEG file, and its length.
inline bool FindExifBlock(const std::string& jpeg, uint32_t& offset, uint32_t& length)
{
    for (const jpegtest::Segment& s : jpegtest::Segments(jpeg)) {
        if (s.marker == 0xE1 && s.data.compare(0, 6, std::string("Exif\0\0", 6)) == 0) {
            offset = uint32_t(s.offset + 10);
            length = uint32_t(s.data.size() - 6);
            return true;
        }
    }
    return false;
}

// Decodes the picture doc has read the header of; false when it cannot.
inline bool DecodePicture(GQXJPEGImageDocFile& doc, GQXMemoryImage& image)
{
    return doc.CreateImage(&image) == 0 && doc.ReadImage(&image, nullptr) == 0;
}

// Saves image through doc as name in the test home: the path, or empty when the save failed.
inline std::string SaveThrough(GQXJPEGImageDocFile& doc, GQXImage& image, const std::string& name)
{
    std::string path = zvtest::TestHome() + name;
    GQXDiskFile target{GQPathString(path.c_str())};
    doc.SetFile(&target);
    return doc.WriteImage(&image, nullptr) == 0 ? path : std::string();
}

// Edits the entries of the Exif block of a JPEG file in place, in the block's
// own byte order, to give it the flaws cameras write.
class BlockEditor {
public:
    explicit BlockEditor(std::string& jpeg) : jpeg_(jpeg)
    {
        uint32_t length = 0;
        FindExifBlock(jpeg, base_, length);
        order_ = TiffOrderOf(At(base_));
    }
    uint32_t Ifd0() const { return TiffGetU32(order_, At(base_ + 4)); }
    uint32_t ExifIfd() const { return TiffGetU32(order_, At(Entry(Ifd0(), 0x8769) + 8)); }
    uint16_t Count(uint32_t ifd) const { return TiffGetU16(order_, At(base_ + ifd)); }
    // The file position of the n-th entry of the IFD at offset ifd.
    size_t EntryAt(uint32_t ifd, int n) const { return base_ + ifd + 2 + 12 * size_t(n); }
    // The file position of the entry of tag (the end of the file when there is none).
    size_t Entry(uint32_t ifd, uint16_t tag) const
    {
        for (int i = 0; i < Count(ifd); ++i)
            if (TiffGetU16(order_, At(EntryAt(ifd, i))) == tag)
                return EntryAt(ifd, i);
        return jpeg_.size();
    }
    void SwapEntries(uint32_t ifd, int a, int b)
    {
        std::string first = jpeg_.substr(EntryAt(ifd, a), 12);
        jpeg_.replace(EntryAt(ifd, a), 12, jpeg_.substr(EntryAt(ifd, b), 12));
        jpeg_.replace(EntryAt(ifd, b), 12, first);
    }
    void SetType(size_t entry, uint16_t type) { Put(entry + 2, type, 2); }
    void SetCount(size_t entry, uint32_t count) { Put(entry + 4, count, 4); }

private:
    const uint8_t* At(size_t at) const { return reinterpret_cast<const uint8_t*>(jpeg_.data() + at); }
    void Put(size_t at, uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            jpeg_[at + size_t(i)] = char(value >> (order_ == TiffIntel ? 8 * i : 8 * (bytes - 1 - i)));
    }
    std::string& jpeg_;
    uint32_t base_ = 0;
    TiffByteOrder order_ = TiffIntel;
};

} // namespace exiftest
