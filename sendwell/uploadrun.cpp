// RunUploadWork for what links the work itself: the module, and tests.
#include "uploadwork.h"

bool RunUploadWork(const UploadRequest& request, UploadObserver& observer, std::string& error)
{
    UploadWork work(request.path, request.host, request.email, request.timeOut);
    bool succeeded = work.Run(observer);
    error = work.ErrorText();
    return succeeded;
}
