#pragma once
// The undo chain of one document: its states, oldest to newest, with one of
// them current. Adding a state drops the states after the current one and
// keeps at most ten before it. Registered controllers also give memory back
// to the tile memory manager: FreeMemoryCallback deletes one stored state,
// from the documents the user is not looking at first, and never a current
// state nor, in the active document, the states next to its current one.
#include <cstdint>

class GQList;

// One state of a chain; the controller that holds it deletes it.
class GQMUndoObject {
public:
    GQMUndoObject() = default;
    virtual ~GQMUndoObject() = default;
    GQMUndoObject(const GQMUndoObject&) = delete;
    GQMUndoObject& operator=(const GQMUndoObject&) = delete;

    GQMUndoObject* Previous() const { return previous_; }
    GQMUndoObject* Next() const { return next_; }

private:
    friend class GQMUndoController;
    GQMUndoObject* previous_ = nullptr;
    GQMUndoObject* next_ = nullptr;
};

class GQMUndoController {
public:
    static constexpr int16_t kActiveMinimum = 1;
    static constexpr int16_t kMaximumBeforeCurrent = 10;
    static constexpr int16_t kInactiveMinimum = 0;

    // registered: joins the list the low-memory callback walks.
    explicit GQMUndoController(bool registered);
    virtual ~GQMUndoController();
    GQMUndoController(const GQMUndoController&) = delete;
    GQMUndoController& operator=(const GQMUndoController&) = delete;

    // Takes the state; it becomes the newest and current one. Always 1.
    int AddState(GQMUndoObject* state);
    // Unlinks and deletes a state other than the current one: 1, else 0.
    int RemoveState(GQMUndoObject* state);
    void DropRedoStates();
    void DropUndoStates();
    // The state before (after) the current one, now current; null when none.
    GQMUndoObject* StepBack();
    GQMUndoObject* StepForward();
    int CountBefore() const;
    int CountAfter() const;
    bool CanUndo() const { return CountBefore() > 0; }
    bool CanRedo() const { return CountAfter() > 0; }
    void SetActive();

    GQMUndoObject* Oldest() const { return oldest_; }
    GQMUndoObject* Newest() const { return newest_; }
    GQMUndoObject* Current() const { return current_; }
    bool IsRegistered() const { return registered_; }

    // The controller whose document was activated last, or null.
    static GQMUndoController* GetActive();
    // The tile memory manager's low-memory handler: 1 when a state was
    // deleted, 0 when nothing is left to free. The reason is not looked at.
    static int FreeMemoryCallback(int reason = 0);

private:
    // Deletes the oldest (newest) state when it is more than floor steps from the current one.
    bool FreeOne(int16_t floor);

    GQMUndoObject* oldest_ = nullptr;
    GQMUndoObject* newest_ = nullptr;
    GQMUndoObject* current_ = nullptr;
    bool registered_;
};
