#pragma once
// The receiver of progress reports: decides how (and whether) progress is
// shown. GQXProgress objects register here while they live, outermost first;
// the context owns the progress dialog while the outermost one exists.
#include "gqlist.h"

#include <cstdint>

class GQXProgress;
class GQXProgressDialog;

class GQXUIContext {
public:
    GQXUIContext();
    // A worker thread's own context is never the process-wide one.
    struct Private {};
    explicit GQXUIContext(Private);
    virtual ~GQXUIContext();
    GQXUIContext(const GQXUIContext&) = delete;
    GQXUIContext& operator=(const GQXUIContext&) = delete;

    // The process-wide context: the first one constructed while there was none.
    static GQXUIContext* GetCurrent();

    virtual void Begin() = 0;
    // Destroys and deletes the dialog, if any.
    virtual void End();
    virtual void SetText(int level, const char* text);
    // Loads the text from the current string table (empty when missing).
    virtual void SetTextById(int level, unsigned id);
    virtual void SetLevelPercent(int level, int percent);
    virtual void SetPercent(int percent);
    // Level 1 begins and ends the whole operation.
    virtual void BeginLevel(int level);
    virtual void EndLevel(int level);
    // False while there is no dialog.
    virtual bool IsCancelled();
    virtual void SetBusy(int level);
    virtual void BusyTick(int level);
    virtual void SetDelayedShow(bool delayed);
    virtual void SetShowDelay(uint32_t ms);

    // Bookkeeping for GQXProgress: Attach returns the new object's level.
    int Attach(GQXProgress* progress);
    void Detach(GQXProgress* progress);
    // The progress object at level (1 for the outermost), or null.
    GQXProgress* ProgressAtLevel(int level) const;

    GQXProgressDialog* Dialog() const { return dialog_; }

protected:
    GQXProgressDialog* dialog_ = nullptr;
    bool delayedShow_ = true;
    uint32_t showDelay_ = 2000;

private:
    GQList progressList_; // of GQXProgress*, not owned
};
