#pragma once
// The records and selectors through which an image-editing host drives
// libnvq.so as a file-format plug-in (the host's entry NVQ_AdobeEntry), as
// this library declares them: the host fills a FormatRecord and calls the
// entry once per phase of opening, estimating and saving a file.
#include "nvqapi.h"

#include <cstdint>

extern "C" {

enum PluginSelector : std::int16_t {
    kSelectorAbout = 0,
    kSelectorReadPrepare = 1,
    kSelectorReadStart = 2,
    kSelectorReadContinue = 3,
    kSelectorReadFinish = 4,
    kSelectorOptionsPrepare = 5,
    kSelectorOptionsStart = 6,
    kSelectorOptionsContinue = 7,
    kSelectorOptionsFinish = 8,
    kSelectorEstimatePrepare = 9,
    kSelectorEstimateStart = 10,
    kSelectorEstimateContinue = 11,
    kSelectorEstimateFinish = 12,
    kSelectorWritePrepare = 13,
    kSelectorWriteStart = 14,
    kSelectorWriteContinue = 15,
    kSelectorWriteFinish = 16,
    kSelectorFilterFile = 17,
};

// Results the host understands.
enum PluginResult : std::int16_t {
    kPluginNoError = 0,
    kPluginReadError = -19,
    kPluginWriteError = -20,
    kPluginOutOfMemory = -108,
    kPluginBadParameters = -30500,
    kPluginCannotOpenFile = -30501,
};

enum PluginImageMode : std::int16_t { kPluginModeRGB = 3 };

struct PluginRect {
    std::int16_t top, left, bottom, right;
};

struct PluginPoint {
    std::int16_t v, h; // rows, columns
};

// A file name as the host gives it: a length byte, then that many characters.
struct PluginFileSpec {
    unsigned char name[256];
};

typedef std::int16_t (*PluginAdvanceStateProc)();
typedef void (*PluginProgressProc)(std::int32_t done, std::int32_t total);

struct FormatRecord {
    std::int32_t maxData;
    std::int32_t minDataBytes, maxDataBytes; // estimate of the file's size
    int dataFork;                            // the host's open file (a descriptor the host owns)
    PluginFileSpec* fileSpec;
    std::int16_t imageMode;
    PluginPoint imageSize;
    std::int16_t depth, planes;
    std::int32_t imageHRes, imageVRes; // 16.16 fixed point, pixels per inch
    PluginRect theRect;                // the rows and columns of the current exchange
    std::int16_t loPlane, hiPlane;
    std::int16_t colBytes;
    std::int32_t rowBytes, planeBytes;
    void* data; // the plug-in's row buffer during an exchange
    PluginAdvanceStateProc advanceState;
    PluginProgressProc progressProc;
};

// The host's format entry; `data` is not used.
NVQ_API void NVQ_AdobeEntry(std::int16_t selector, FormatRecord* record, std::intptr_t* data, std::int16_t* result);

// The plug-in's user interface (the About box and its one message box) is the host
// program's: it installs these; without them the plug-in shows nothing.
struct NvqPluginUi {
    void (*showAbout)(const char* const* lines, int count, void* context);
    void (*showMessage)(const char* text, const char* caption, void* context);
    void* context;
};
NVQ_API void NVQ_SetPluginUi(const NvqPluginUi* ui);

} // extern "C"
