#pragma once
// The wait cursor while an object of this class lives; nested ones restore in reverse order.
class GQXWaitCursor {
public:
    GQXWaitCursor();
    virtual ~GQXWaitCursor();
    GQXWaitCursor(const GQXWaitCursor&) = delete;
    GQXWaitCursor& operator=(const GQXWaitCursor&) = delete;

private:
    bool set_ = false;
};
