// lensmate_fetch LIBRARY FOLDER
//   registers LIBRARY (liblensmate.so) in the settings store, points the
//   simulated camera at FOLDER, creates the control by class id, connects at
//   speed 1, then counts the pictures (GetTotalImagesInCamera) and downloads
//   each (GetNativePhoto, with a progress object) into a memory file that is
//   then deleted. Prints the seconds of connecting (mostly the camera's fixed
//   wait) and of counting and downloading, and the bytes downloaded.
#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"
#include "platform/control/loader.h"
#include "platform/system/registry.h"

#include <chrono>
#include <cstdio>

using namespace platform::control;

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

class Progress final : public GQXProgress {
public:
    Progress() : GQXProgress(nullptr) {}
    void SetPos(int position) override { last = position; }
    bool IsCancelled() override { return false; }
    int last = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: lensmate_fetch LIBRARY FOLDER\n");
        return 2;
    }
    HResult registered = kFalse;
    if (CallRegistrationEntry(argv[1], "DllRegisterServer", registered) != kOk || registered != kOk) {
        std::fprintf(stderr, "cannot register %s\n", argv[1]);
        return 1;
    }
    namespace reg = platform::registry;
    reg::SetString(reg::Hive::CurrentUser, "Software\\Zentova\\Lensmate", "Camera Folder", argv[2]);
    std::unique_ptr<Control> control;
    if (CreateControl("LENSMATE.LensmateCtrl.1", control) != kOk)
        return 1;
    auto call = [&](DispId id, std::vector<Value> args) {
        Value answer;
        return control->Invoke(id, InvokeKind::Method, args, &answer) == kOk ? answer : Value::Short(-1);
    };
    const Value ok = Value::Short(0);
    auto start = std::chrono::steady_clock::now();
    call(1, {Value::Short(1), Value::Short(0)});
    if (call(2, {}) != ok) {
        std::fprintf(stderr, "the camera does not connect\n");
        return 1;
    }
    auto connected = std::chrono::steady_clock::now();
    int16_t count = 0;
    if (call(36, {Value::ShortRef(&count)}) != ok)
        return 1;
    uint64_t bytes = 0;
    Progress progress;
    for (int16_t i = 0; i < count; ++i) {
        GQXMemoryFile* picture = nullptr;
        if (call(9, {Value::MemoryFileOut(&picture), Value::Short(i), Value::Progress(&progress)}) != ok) {
            std::fprintf(stderr, "picture %d failed\n", i);
            return 1;
        }
        bytes += picture->GetSize();
        delete picture;
    }
    auto done = std::chrono::steady_clock::now();
    std::printf("%.4f %.4f %llu %d\n", Seconds(connected - start), Seconds(done - connected),
                static_cast<unsigned long long>(bytes), int(count));
    return 0;
}
