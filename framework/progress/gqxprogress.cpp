/*
 * Turns positions in a range into overall units and percentages, and passes them to the context.
 * Construction attaches the object, which fixes its level, and a nested object takes as its share
 * the units between the parent's current position and the next one. Each move then updates the
 * overall percentage and that of every enclosing level. The destructor ends the level before it
 * detaches.
 */
#include "gqxprogress.h"

#include "gqxuicontext.h"

#include <algorithm>

GQXProgress::GQXProgress(GQXUIContext* context) : context_(context)
{
    if (!context_)
        return;
    level_ = context_->Attach(this);
    if (level_ > 1) {
        parent_ = context_->ProgressAtLevel(level_ - 1);
        shareStart_ = parent_->units_;
        shareEnd_ = parent_->MapToUnits(parent_->position_ + 1);
        busy_ = parent_->busy_;
    }
    context_->BeginLevel(level_);
    context_->SetLevelPercent(level_, 0);
    context_->SetText(level_, "");
}

GQXProgress::~GQXProgress()
{
    if (!context_)
        return;
    context_->EndLevel(level_);
    context_->Detach(this);
}

// With an outer range of 0..4 at position 1, a nested object gets units 2500..5000; its position
// 50 of 0..100 maps to 2500 + 25 * 50 = 3750.
int GQXProgress::MapToUnits(int position) const
{
    // An empty range counts as done: its whole share is covered.
    if (high_ == low_)
        return shareEnd_;
    double share = shareEnd_ - shareStart_;
    return shareStart_ + static_cast<int>(share / (high_ - low_) * (position - low_) + 0.5);
}

int GQXProgress::PercentOfShare(int units) const
{
    if (shareEnd_ == shareStart_)
        return 100;
    double per = double(ProgressScale) / (shareEnd_ - shareStart_);
    return (static_cast<int>(per * (units - shareStart_) + 0.5) + 50) / 100;
}

void GQXProgress::SetRange(int low, int high)
{
    low_ = low;
    high_ = high;
    SetPos(low);
}

void GQXProgress::SetBusy()
{
    busy_ = true;
    if (context_)
        context_->SetBusy(level_);
}

void GQXProgress::SetStepSize(int n) { stepSize_ = n; }

void GQXProgress::Step(int count)
{
    if (busy_) {
        if (context_)
            context_->BusyTick(level_);
        return;
    }
    SetPos(position_ + stepSize_ * count);
}

void GQXProgress::SetPos(int position)
{
    if (busy_) {
        if (context_)
            context_->BusyTick(level_);
        return;
    }
    position_ = std::clamp(position, std::min(low_, high_), std::max(low_, high_));
    units_ = MapToUnits(position_);
    if (!context_)
        return;
    context_->SetPercent((units_ + 50) / 100);
    // Ancestors keep their own units_; each is only shown how far these units reach into its
    // share.
    for (GQXProgress* p = this; p; p = p->parent_)
        context_->SetLevelPercent(p->level_, p->PercentOfShare(units_));
}

void GQXProgress::Finish() { SetPos(high_); }

void GQXProgress::SetText(const char* text)
{
    if (context_)
        context_->SetText(level_, text);
}

void GQXProgress::SetTextById(unsigned id)
{
    if (context_)
        context_->SetTextById(level_, id);
}

bool GQXProgress::IsCancelled() { return context_ && context_->IsCancelled(); }
