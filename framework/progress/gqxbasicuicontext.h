#pragma once
// The usual context: a progress dialog for the outermost level, shown only
// once the operation has run for the show delay (2000 ms), so that quick
// operations never flash a window. Only level-1 texts are shown.
#include "gqxuicontext.h"

#include <functional>

class GQXBasicUIContext : public GQXUIContext {
public:
    using DialogFactory = std::function<GQXProgressDialog*()>;
    // The application layer registers how its progress dialog is made;
    // without a factory no dialog is shown (but progress is still tracked).
    static void SetDialogFactory(DialogFactory factory);

    void Begin() override;
    void End() override;
    void SetText(int level, const char* text) override;
    void SetTextById(int level, unsigned id) override;
    void SetPercent(int percent) override;
    void BusyTick(int level) override;
    // A new dialog from the registered factory, or null.
    virtual GQXProgressDialog* CreateDialog();

private:
    void ShowWhenDue();

    bool showPending_ = false;
    uint64_t beginTick_ = 0;
};
