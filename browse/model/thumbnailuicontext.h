#pragma once
// The context of one idle thumbnail: shows nothing, and is cancelled only
// through its own flag (which nothing sets, so a started thumbnail finishes).
// It never becomes the program's current context.
#include "framework/progress/gqxuicontext.h"

class ContactSheetThumbnailGeneratorUIContext final : public GQXUIContext {
public:
    ContactSheetThumbnailGeneratorUIContext() : GQXUIContext(Private {}) {}
    void Begin() override {}
    void SetText(int, const char*) override {}
    void SetTextById(int, unsigned) override {}
    void SetLevelPercent(int, int) override {}
    void SetPercent(int) override {}
    void SetBusy(int) override {}
    void BusyTick(int) override {}
    bool IsCancelled() override { return cancelled_ != 0; }

    int32_t cancelled_ = 0;
};
