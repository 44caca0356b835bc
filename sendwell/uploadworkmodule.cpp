// The one entry of libsendwellwork.so, the transfer code the control loads
// when an upload runs.
#include "uploadrun.h"

extern "C" __attribute__((visibility("default"))) bool SendwellRunUploadWork(const UploadRequest* request,
                                                                             UploadObserver* observer,
                                                                             std::string* error)
{
    return RunUploadWork(*request, *observer, *error);
}
