// Runs Uplinker's help-page update once against the service its settings
// name; uplinkerbench.py times this whole process against curl.
//   helppage_update   (exit status 0 when the update went through)
#include "platform/resourcetables/resourcestrings.h"
#include "uplinker/uploadengine.h"
#include "uplinker/uploadhost.h"

#include <cstdio>

const platform::StringTable& uplinker_strings();

namespace {
class QuietHost final : public UploadHost {
public:
    int Log(int level, const char* text, int) override
    {
        if (level > 0)
            std::fprintf(stderr, "%s\n", text);
        return 0;
    }
    void RefreshStatusWindow() override {}
};
} // namespace

int main()
{
    platform::SetCurrentStringTable(&uplinker_strings());
    QuietHost host;
    CUploadEngine engine(&host);
    if (!engine.Init())
        return 2;
    return engine.DownloadUpdates() ? 0 : 1;
}
