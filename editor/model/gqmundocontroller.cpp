/*
 * Keeps the states in a doubly linked chain and moves a current pointer along it. Stepping deletes
 * nothing, so states stay available for redo until AddState drops them. States are dropped one by
 * one through RemoveState, which refuses the current one; the drop loops and the memory handler
 * both build on that. The handler walks a list shared by the registered controllers and turns to
 * the active one last.
 */
#include "gqmundocontroller.h"

#include "framework/text/gqlist.h"

namespace {

// Built on first use, so that no order of static construction matters; the
// list never owns the controllers.
GQList& Controllers()
{
    static GQList list;
    return list;
}

// Cleared by the destructor of the controller it points to, so it does not dangle.
GQMUndoController* active = nullptr;

} // namespace

GQMUndoController::GQMUndoController(bool registered) : registered_(registered)
{
    // When the list cannot take it, the controller counts as unregistered, so the destructor does
    // not try to remove it.
    if (registered_ && !Controllers().Append(this))
        registered_ = false;
}

GQMUndoController::~GQMUndoController()
{
    if (registered_)
        Controllers().Remove(this);
    // RemoveState would refuse the current state, so the chain is deleted directly, with the link
    // read before its state goes.
    for (GQMUndoObject* state = oldest_; state;) {
        GQMUndoObject* next = state->next_;
        delete state;
        state = next;
    }
    if (active == this)
        active = nullptr;
}

int GQMUndoController::AddState(GQMUndoObject* state)
{
    if (!oldest_) {
        state->previous_ = state->next_ = nullptr;
        oldest_ = newest_ = current_ = state;
        return 1;
    }
    DropRedoStates();
    // With ten states before the current one the oldest goes first: nine remain, and the old
    // current state becomes the tenth.
    if (CountBefore() >= kMaximumBeforeCurrent)
        RemoveState(oldest_);
    state->previous_ = newest_;
    state->next_ = nullptr;
    newest_->next_ = state;
    newest_ = current_ = state;
    return 1;
}

int GQMUndoController::RemoveState(GQMUndoObject* state)
{
    if (!state || state == current_)
        return 0;
    if (state == newest_)
        newest_ = state->previous_;
    if (state == oldest_)
        oldest_ = state->next_;
    if (state->previous_)
        state->previous_->next_ = state->next_;
    if (state->next_)
        state->next_->previous_ = state->previous_;
    delete state;
    return 1;
}

void GQMUndoController::DropRedoStates()
{
    while (newest_ && newest_ != current_)
        RemoveState(newest_);
}

void GQMUndoController::DropUndoStates()
{
    while (oldest_ && oldest_ != current_)
        RemoveState(oldest_);
}

GQMUndoObject* GQMUndoController::StepBack()
{
    if (!current_ || !current_->previous_)
        return nullptr;
    current_ = current_->previous_;
    return current_;
}

GQMUndoObject* GQMUndoController::StepForward()
{
    if (!current_ || !current_->next_)
        return nullptr;
    current_ = current_->next_;
    return current_;
}

int GQMUndoController::CountBefore() const
{
    int count = 0;
    for (GQMUndoObject* state = oldest_; state && state != current_; state = state->next_)
        ++count;
    return count;
}

int GQMUndoController::CountAfter() const
{
    int count = 0;
    for (GQMUndoObject* state = newest_; state && state != current_; state = state->previous_)
        ++count;
    return count;
}

void GQMUndoController::SetActive() { active = this; }

GQMUndoController* GQMUndoController::GetActive() { return active; }

bool GQMUndoController::FreeOne(int16_t floor)
{
    // The undo side gives way first. Floor 0 can strip a chain down to its current state; floor 1
    // leaves the current state's neighbours in place.
    if (CountBefore() > floor)
        return RemoveState(oldest_) != 0;
    if (CountAfter() > floor)
        return RemoveState(newest_) != 0;
    return false;
}

int GQMUndoController::FreeMemoryCallback(int)
{
    GQList& list = Controllers();
    for (int i = 0; i < list.Count(); ++i) {
        auto* controller = static_cast<GQMUndoController*>(list.GetAt(i));
        if (controller == active || !controller->current_)
            continue;
        if (controller->FreeOne(kInactiveMinimum))
            return 1;
    }
    if (!active)
        return 0;
    return active->FreeOne(kActiveMinimum) ? 1 : 0;
}
