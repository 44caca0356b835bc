#pragma once
// Shows message requests in a modal QMessageBox owned by the active window.
#include "messagebox.h"

namespace platform {

class QtMessagePresenter final : public MessagePresenter {
public:
    MessageAnswer Present(const MessageRequest& request) override;
};

} // namespace platform
