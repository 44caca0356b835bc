// RunUploadWork for the control: the transfer code, with libcurl and the
// many libraries it brings, is loaded from the module beside the control on
// the first upload, on the work's thread, while the window is being made;
// creating the control (and hosts that never upload) pay nothing for it.
#include "sendwelltexts.h"
#include "uploadrun.h"

#include "platform/control/module.h"
#include "resources/sendwellstrings.h"

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded {
    UploadWorkEntry entry = nullptr;
    std::string module, failure;
};

const Loaded& Module()
{
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        // The module sits in the folder of the library that holds this code.
        std::string folder = platform::control::LibraryPathOf(reinterpret_cast<const void*>(&Module));
        folder.erase(folder.rfind('/') + 1); // nothing left when unknown: the loader's own search
        loaded.module = folder + kUploadWorkModule;
        // Kept loaded: libcurl does not expect to be unloaded.
        void* module = ::dlopen(loaded.module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (module)
            loaded.entry = reinterpret_cast<UploadWorkEntry>(::dlsym(module, kUploadWorkEntry));
        if (!loaded.entry) {
            const char* why = ::dlerror();
            loaded.failure = why ? why : "";
        }
    });
    return loaded;
}

} // namespace

bool RunUploadWork(const UploadRequest& request, UploadObserver& observer, std::string& error)
{
    const Loaded& loaded = Module();
    if (!loaded.entry) {
        error = SendwellFormat(sendwellstrings::kCantLoadTransfer, loaded.module, loaded.failure);
        return false;
    }
    return loaded.entry(&request, &observer, &error);
}
