/*
 * Lets printing be stopped by a spooler error or by the user. AbortProc marks the current context
 * on an error, and IsCancelled then reports true until BeginPrinting or EndPrinting clears the
 * mark.
 */
#include "gqxapplicationuicontext.h"

namespace {
constexpr int SpoolerOutOfDisk = -4;
}

bool GQXApplicationUIContext::BeginPrinting(GQXDisplayContext* printContext)
{
    printContext_ = printContext;
    aborted_ = false;
    return true;
}

bool GQXApplicationUIContext::EndPrinting()
{
    printContext_ = nullptr;
    aborted_ = false;
    return true;
}

bool GQXApplicationUIContext::IsCancelled() { return aborted_ || GQXBasicUIContext::IsCancelled(); }

bool GQXApplicationUIContext::AbortProc(int error)
{
    GQXUIContext* context = GQXUIContext::GetCurrent();
    if (error != 0 && error != SpoolerOutOfDisk) {
        // A current context of another type has no flag to set, but printing still stops.
        if (auto* app = dynamic_cast<GQXApplicationUIContext*>(context))
            app->aborted_ = true;
        return false;
    }
    // Without a current context printing goes on.
    return !(context && context->IsCancelled());
}
