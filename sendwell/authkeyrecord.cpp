/*
 * Gives the stored record if the registry has one, and otherwise decodes the built-in base64 text,
 * stores the bytes and returns them.
 */
#include "authkeyrecord.h"

#include "base64codec.h"

#include "platform/system/registry.h"

#include <string_view>

namespace reg = platform::registry;

namespace {
// Base64 of the record the service holds too (resources/sendwell/authkey.b64).
constexpr std::string_view kInitialRecord = SENDWELL_AUTH_KEY_B64;
} // namespace

std::vector<uint8_t> AuthKeyRecord()
{
    if (auto stored = reg::GetBinary(reg::Hive::CurrentUser, kSendwellKey, kAuthKeyValue))
        return *stored;
    std::vector<uint8_t> record(Base64Codec::DecodedSize(kInitialRecord.size()));
    // DecodedSize is an upper bound, so the vector is cut to the bytes actually written.
    record.resize(Base64Codec::Decode(kInitialRecord, record.data(), record.size()));
    reg::SetBinary(reg::Hive::CurrentUser, kSendwellKey, kAuthKeyValue, record.data(), record.size());
    return record;
}
