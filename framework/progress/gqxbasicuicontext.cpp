/*
 * Creates the progress dialog through a replaceable factory and can hold back its appearance, so
 * short operations need not flash a window. Begin notes the start time, and percent reports and
 * busy ticks show the dialog once the delay has passed.
 */
#include "gqxbasicuicontext.h"

#include "gqxprogressdialog.h"

#include "platform/system/clock.h"

namespace {
GQXBasicUIContext::DialogFactory& Factory()
{
    // A local static is built on first use, so the factory can be set even during static
    // initialisation.
    static GQXBasicUIContext::DialogFactory factory;
    return factory;
}
} // namespace

void GQXBasicUIContext::SetDialogFactory(DialogFactory factory) { Factory() = std::move(factory); }

GQXProgressDialog* GQXBasicUIContext::CreateDialog() { return Factory() ? Factory()() : nullptr; }

void GQXBasicUIContext::Begin()
{
    showPending_ = true;
    beginTick_ = platform::CurrentClock().TickMs();
    // A dialog left from an earlier Begin is removed before a new one is made.
    delete dialog_;
    dialog_ = CreateDialog();
    if (!dialog_)
        return;
    if (!dialog_->Create()) {
        delete dialog_;
        dialog_ = nullptr;
        return;
    }
    if (delayedShow_) {
        dialog_->Hide();
    } else {
        dialog_->Show();
        showPending_ = false;
    }
}

void GQXBasicUIContext::End()
{
    GQXUIContext::End();
    showPending_ = false;
}

void GQXBasicUIContext::SetText(int level, const char* text)
{
    // Text for other levels is dropped.
    if (level == 1)
        GQXUIContext::SetText(level, text);
}

void GQXBasicUIContext::SetTextById(int level, unsigned id)
{
    if (level == 1)
        GQXUIContext::SetTextById(level, id);
}

void GQXBasicUIContext::ShowWhenDue()
{
    if (!showPending_ || !dialog_)
        return;
    uint64_t now = platform::CurrentClock().TickMs();
    // With a start at 1000 and a delay of 500, the dialog appears at the first report from 1500
    // on. A clock that has gone back behind the start shows it at once instead of prolonging the
    // wait.
    if (now >= beginTick_ + showDelay_ || now < beginTick_) {
        dialog_->Show();
        showPending_ = false;
    }
}

void GQXBasicUIContext::SetPercent(int percent)
{
    ShowWhenDue();
    GQXUIContext::SetPercent(percent);
}

void GQXBasicUIContext::BusyTick(int level)
{
    ShowWhenDue();
    GQXUIContext::BusyTick(level);
}
