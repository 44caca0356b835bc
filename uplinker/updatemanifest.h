#pragma once
// The service's list of help pages ("Manifest.txt"): one entry a line (any
// run of CR and LF ends a line), four fields separated by TABs: file name,
// date "YYYYMMDD", time "HH:MM:SS" (both UTC), size in bytes.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace updatemanifest {

struct Entry {
    std::string name;
    std::time_t version = 0; // seconds since 1970, UTC
    uint32_t size = 0;
};

// The entries in file order. Date and time digits are taken by position, as
// many leading digits as each position holds; positions past a short field
// count 0. Entries without a name are passed over.
std::vector<Entry> Parse(const std::string& text);

// Whether name is a plain file name: no '/', '\' or ':', not "." or "..".
bool IsPlainName(const std::string& name);

} // namespace updatemanifest
