/*
 * Forwards progress reports to the dialog while there is one and drops them otherwise. Objects
 * attach on construction, and their place in the list is their level; level 1 alone triggers Begin
 * and End, so the dialog lives no longer than the outermost object. A separate atomic pointer
 * holds the process-wide context.
 */
#include "gqxuicontext.h"

#include "gqxprogressdialog.h"

#include "platform/resourcetables/resourcestrings.h"

#include <atomic>


namespace {
// Atomic because a worker thread's context is made and destroyed beside the UI thread's.
std::atomic<GQXUIContext*> current {nullptr};
}

GQXUIContext::GQXUIContext()
{
    GQXUIContext* none = nullptr;
    // Stores this context only if none is registered; a later one leaves the first in place.
    current.compare_exchange_strong(none, this);
}

GQXUIContext::GQXUIContext(Private) {}

GQXUIContext::~GQXUIContext()
{
    GQXUIContext* self = this;
    // Clears the pointer only when it names this context, so destroying another one does not
    // unregister it.
    current.compare_exchange_strong(self, nullptr);
    delete dialog_;
}

GQXUIContext* GQXUIContext::GetCurrent() { return current.load(); }

void GQXUIContext::End()
{
    delete dialog_;
    // Later reports and the destructor test this pointer, so it must not keep the deleted address.
    dialog_ = nullptr;
}

void GQXUIContext::SetText(int level, const char* text)
{
    if (dialog_)
        dialog_->SetText(level, text ? text : "");
}

void GQXUIContext::SetTextById(int level, unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    SetText(level, text ? text : "");
}

void GQXUIContext::SetLevelPercent(int level, int percent)
{
    if (dialog_)
        dialog_->SetLevelPercent(level, percent);
}

void GQXUIContext::SetPercent(int percent)
{
    if (dialog_)
        dialog_->SetPercent(percent);
}

void GQXUIContext::BeginLevel(int level)
{
    if (level == 1)
        Begin();
}

void GQXUIContext::EndLevel(int level)
{
    if (level == 1)
        End();
}

bool GQXUIContext::IsCancelled() { return dialog_ && dialog_->IsCancelled(); }

void GQXUIContext::SetBusy(int level)
{
    if (dialog_)
        dialog_->SetBusy(level);
}

void GQXUIContext::BusyTick(int level)
{
    if (dialog_)
        dialog_->BusyTick(level);
}

void GQXUIContext::SetDelayedShow(bool delayed) { delayedShow_ = delayed; }

void GQXUIContext::SetShowDelay(uint32_t ms) { showDelay_ = ms; }

int GQXUIContext::Attach(GQXProgress* progress)
{
    progressList_.Append(progress);
    // The count after appending is the 1-based level, which stays right only if objects detach
    // innermost first.
    return progressList_.Count();
}

void GQXUIContext::Detach(GQXProgress* progress)
{
    progressList_.Remove(progress);
}

GQXProgress* GQXUIContext::ProgressAtLevel(int level) const
{
    if (level < 1 || level > progressList_.Count())
        return nullptr;
    return static_cast<GQXProgress*>(progressList_.GetAt(level - 1));
}
