// registercontrol: registers a control library in the current user's settings
// store, or removes its registration, by calling its own entries.
//
//   registercontrol [-u] [-s] LIBRARY.so
//
// -u unregisters, -s prints nothing. The exit status is 0 on success, 3 when
// the library cannot be loaded, 4 when it has no such entry, 5 when the entry
// failed (its result code is printed).
#include "platform/control/loader.h"
#include "platform/control/results.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: registercontrol [-u] [-s] LIBRARY.so\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "-s") == 0)
            silent = true;
        else if (argv[i][0] == '-' || path)
            return Usage();
        else
            path = argv[i];
    }
    if (!path)
        return Usage();
    // A bare name would be searched along the library path; a registration
    // must name the file the user meant.
    std::string file = std::strchr(path, '/') ? path : std::string("./") + path;
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    platform::control::HResult result = platform::control::kOk;
    std::string why;
    switch (platform::control::CallRegistrationEntry(file, entryName, result, &why)) {
    case platform::control::kOk:
        break;
    case platform::control::kLibraryNotFound:
        std::fprintf(stderr, "registercontrol: cannot load %s: %s\n", path, why.c_str());
        return 3;
    default:
        std::fprintf(stderr, "registercontrol: %s has no entry %s\n", path, entryName);
        return 4;
    }
    if (result != platform::control::kOk) {
        std::fprintf(stderr, "registercontrol: %s in %s failed: 0x%08X\n", entryName, path, result);
        return 5;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", entryName, path);
    return 0;
}
