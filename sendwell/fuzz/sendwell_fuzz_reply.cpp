// Feeds arbitrary bytes to what the control reads from the network: the first
// byte picks the way in: 0 the bytes as a whole reply body, 1 the bytes
// enciphered and wrapped as the service does (so the fields and the key
// record inside are what varies), 2 the bytes as a key record, 3 as base64.
#include "base64codec.h"
#include "crc32.h"
#include "rc5keytable.h"
#include "uploadwork.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A sound 16-round record with fixed words, standing in for the built-in one.
const std::vector<uint8_t>& Record()
{
    static const std::vector<uint8_t> record = [] {
        std::vector<uint8_t> r(CRC5KeyTable::RecordSize(16));
        uint32_t header[3] = {0, 16, 34};
        std::memcpy(r.data(), header, sizeof header);
        for (std::size_t i = 12; i < r.size(); ++i)
            r[i] = static_cast<uint8_t>(i * 37 + 11);
        uint32_t crc = Crc32().Compute(r.data(), r.size());
        std::memcpy(r.data(), &crc, 4);
        return r;
    }();
    return record;
}

std::string Wrapped(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    CRC5KeyTable table;
    table.Import(Record().data(), Record().size());
    table.Encrypt(bytes.data(), bytes.size() / 8);
    std::vector<char> text(Base64Codec::EncodedSize(bytes.size()));
    Base64Codec::Encode(bytes.data(), bytes.size(), text.data());
    return std::string("ABBADABBAD00") + text.data() + "ABBADABBAD00";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    uint8_t way = data[0] % 4;
    ++data;
    --size;
    UploadAuthFields fields;
    switch (way) {
    case 0:
        ReadUploadAuthReply(std::string(reinterpret_cast<const char*>(data), size), Record(), fields);
        break;
    case 1:
        ReadUploadAuthReply(Wrapped(data, size), Record(), fields);
        break;
    case 2: {
        CRC5KeyTable table;
        if (table.Import(data, size)) {
            uint8_t block[16] = {};
            table.Encrypt(block, 2);
            table.Decrypt(block, 2);
        }
        break;
    }
    default: {
        std::vector<uint8_t> out(Base64Codec::DecodedSize(size) + 1);
        Base64Codec::Decode(std::string_view(reinterpret_cast<const char*>(data), size), out.data(), out.size());
        break;
    }
    }
    return 0;
}
