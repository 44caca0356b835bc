// zvsettings: reads and writes Quelvar's settings (the values under
// HKEY_CURRENT_USER\Software\Zentova\Quelvar in the settings store), for
// scripts such as ./run.
//
//   zvsettings get NAME                  prints a string or number value
//   zvsettings set NAME string VALUE
//   zvsettings set NAME dword VALUE
//
// The exit status is 0 on success, 1 when get finds no such value, 2 for
// wrong arguments, 3 when the store cannot be written.
#include "registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kKey = "Software\\Zentova\\Quelvar";
constexpr auto kHive = platform::registry::Hive::CurrentUser;

int Usage()
{
    std::fprintf(stderr, "usage: zvsettings get NAME | zvsettings set NAME string|dword VALUE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace platform::registry;
    if (argc == 3 && std::strcmp(argv[1], "get") == 0) {
        if (auto text = GetString(kHive, kKey, argv[2])) {
            std::printf("%s\n", text->c_str());
            return 0;
        }
        if (auto number = GetDword(kHive, kKey, argv[2])) {
            std::printf("%u\n", *number);
            return 0;
        }
        return 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "set") == 0) {
        bool ok = false;
        if (std::strcmp(argv[3], "string") == 0) {
            ok = SetString(kHive, kKey, argv[2], argv[4]);
        } else if (std::strcmp(argv[3], "dword") == 0) {
            char* end = nullptr;
            unsigned long value = std::strtoul(argv[4], &end, 10);
            if (!*argv[4] || *end || value > 0xFFFFFFFFul)
                return Usage();
            ok = SetDword(kHive, kKey, argv[2], static_cast<uint32_t>(value));
        } else {
            return Usage();
        }
        return ok ? 0 : 3;
    }
    return Usage();
}
