#include "tmmglue.h"

#include "gqximage.h"
#include "tmmstate.h"

#include "platform/files/folders.h"

std::string TmmSpillFilePath() { return platform::CacheFolder() + "TMMSPILL.TMP"; }

int TmmStart(uint16_t flags, uint16_t memoryKB, int spillCount, const TmmSpillSetup setups[],
             TmmLowMemoryHandler handler)
{
    return TmmImageResult(TmmStartup(flags, memoryKB, spillCount, setups, std::move(handler)));
}

int TmmStop() { return TmmShutdown(); }

int TmmImageResult(int16_t code)
{
    if (code >= 0)
        return ImageOk;
    Tmm().lastError = code;
    return ImageTileMemoryError;
}
