#pragma once
// What the upload window and the control need of the work of one UploadFile,
// without its code: the transfer (uploadwork.h, platform/net, libcurl and the
// libraries libcurl brings) lives in a module of its own, libsendwellwork.so,
// that the control loads only when an upload runs, on the work's thread.
// Linked with zvsendwellwork instead, RunUploadWork calls the work directly.
#include <cstdint>
#include <string>

// What the transfer tells its window, on the caller's thread.
class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    // After every piece sent: let the window paint and take a Cancel.
    virtual void PumpEvents() {}
    virtual bool IsCancelled() { return false; }
    // The whole percent grew: the new percent and the estimated seconds left.
    virtual void ShowProgress(int percent, long secondsLeft) {}
};

struct UploadRequest {
    std::string path, host, email;
    int32_t timeOut = -1; // the control's TimeOut
};

// The authorisation, then the transfer, reporting to observer on the
// caller's thread. True on success; false with the failure's text in error
// (which may be empty).
bool RunUploadWork(const UploadRequest& request, UploadObserver& observer, std::string& error);

// The module's one entry (kUploadWorkEntry, C linkage), as RunUploadWork.
using UploadWorkEntry = bool (*)(const UploadRequest* request, UploadObserver* observer, std::string* error);
inline constexpr const char* kUploadWorkModule = "libsendwellwork.so";
inline constexpr const char* kUploadWorkEntry = "SendwellRunUploadWork";
