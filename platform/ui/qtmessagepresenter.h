#pragma once
// Shows message requests in a modal QMessageBox owned by the active window,
// or on standard error where no one could see the box.
#include "messagebox.h"

namespace platform {

class QtMessagePresenter final : public MessagePresenter {
public:
    MessageAnswer Present(const MessageRequest& request) override;
    // Whether Qt draws on a screen a person sees (not offscreen or minimal).
    static bool HasVisibleDisplay();
};

} // namespace platform
