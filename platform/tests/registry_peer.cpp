// A second program on the settings store, for tests of two processes at once.
//   registry_peer get-dword <key> <name>          prints the number or "missing"
//   registry_peer get-string <key> <name>         prints the text or "missing"
//   registry_peer set-dword <key> <name> <n>
//   registry_peer write-series <key> <name> <n>   writes 1, 2, ... n
#include "registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace reg = platform::registry;

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    std::string command = argv[1];
    const auto user = reg::Hive::CurrentUser;
    if (command == "get-dword") {
        auto v = reg::GetDword(user, argv[2], argv[3]);
        v ? std::printf("%u", *v) : std::printf("missing");
        return 0;
    }
    if (command == "get-string") {
        auto v = reg::GetString(user, argv[2], argv[3]);
        std::printf("%s", v ? v->c_str() : "missing");
        return 0;
    }
    if (command == "set-dword" && argc == 5)
        return reg::SetDword(user, argv[2], argv[3], std::strtoul(argv[4], nullptr, 10)) ? 0 : 1;
    if (command == "write-series" && argc == 5) {
        for (uint32_t i = 1, n = std::strtoul(argv[4], nullptr, 10); i <= n; ++i)
            if (!reg::SetDword(user, argv[2], argv[3], i))
                return 1;
        return 0;
    }
    return 2;
}
