#pragma once
// A mix-in for objects that do a little work whenever the program goes idle:
// constructing one registers it, destroying it unregisters it, and every idle
// pass calls each registered handler once, in the order they were created.
class GQMIdleEventHandler {
public:
    GQMIdleEventHandler();
    virtual ~GQMIdleEventHandler();
    GQMIdleEventHandler(const GQMIdleEventHandler&) = delete;
    GQMIdleEventHandler& operator=(const GQMIdleEventHandler&) = delete;

    virtual void OnIdle() = 0;

    // One idle pass: calls every registered handler once. A handler destroyed
    // during the pass is skipped if it has not run yet.
    static void DispatchIdle();
};
