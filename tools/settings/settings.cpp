// zvsettings: reads and writes Quelvar's settings (the values under
// HKEY_CURRENT_USER\Software\Zentova\Quelvar in the settings store), or
// those of another program's key, for scripts such as ./run.
//
//   zvsettings [-k KEY] get NAME         prints a string or number value
//   zvsettings [-k KEY] set NAME string VALUE
//   zvsettings [-k KEY] set NAME dword VALUE
//
// KEY is a key below HKEY_CURRENT_USER, such as "Software\Zentova\Lensmate".
// The exit status is 0 on success, 1 when get finds no such value, 2 for
// wrong arguments, 3 when the store cannot be written.
#include "platform/system/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kQuelvarKey = "Software\\Zentova\\Quelvar";
constexpr auto kHive = platform::registry::Hive::CurrentUser;

int Usage()
{
    std::fprintf(stderr, "usage: zvsettings [-k KEY] get NAME | zvsettings [-k KEY] set NAME string|dword VALUE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace platform::registry;
    std::string key = kQuelvarKey;
    if (argc >= 3 && std::strcmp(argv[1], "-k") == 0) {
        key = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "get") == 0) {
        if (auto text = GetString(kHive, key, argv[2])) {
            std::printf("%s\n", text->c_str());
            return 0;
        }
        if (auto number = GetDword(kHive, key, argv[2])) {
            std::printf("%u\n", *number);
            return 0;
        }
        return 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "set") == 0) {
        bool ok = false;
        if (std::strcmp(argv[3], "string") == 0) {
            ok = SetString(kHive, key, argv[2], argv[4]);
        } else if (std::strcmp(argv[3], "dword") == 0) {
            char* end = nullptr;
            unsigned long value = std::strtoul(argv[4], &end, 10);
            if (!*argv[4] || *end || value > 0xFFFFFFFFul)
                return Usage();
            ok = SetDword(kHive, key, argv[2], static_cast<uint32_t>(value));
        } else {
            return Usage();
        }
        return ok ? 0 : 3;
    }
    return Usage();
}
