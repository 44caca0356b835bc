#pragma once
// The application's own context: the basic one plus the abort check that
// printing polls between pages. The printer layer calls AbortProc with the
// spooler's error code; printing stops on any error but "out of disk" (-4)
// and when the user cancels.
#include "gqxbasicuicontext.h"

class GQXDisplayContext;

class GQXApplicationUIContext : public GQXBasicUIContext {
public:
    // Remembers the printer context being printed to and clears the aborted flag.
    bool BeginPrinting(GQXDisplayContext* printContext);
    bool EndPrinting();
    bool IsCancelled() override;

    GQXDisplayContext* PrintContext() const { return printContext_; }
    bool IsAborted() const { return aborted_; }

    // True to go on printing, false to stop; acts on the current UI context.
    static bool AbortProc(int error);

private:
    GQXDisplayContext* printContext_ = nullptr;
    bool aborted_ = false;
};
