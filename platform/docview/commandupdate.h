#pragma once
// The state of one command (enabled, checked) as its update handler sets it.
// A command that no update handler looks at is enabled exactly when some
// target along the chain has a handler for it.
#include <string>

namespace platform {

class CommandTarget;

class CommandUpdate {
public:
    explicit CommandUpdate(unsigned id) : id_(id) {}

    unsigned Id() const { return id_; }
    void Enable(bool on = true)
    {
        enabled_ = on;
        enableChanged_ = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check)
    {
        check_ = check;
        checkChanged_ = true;
    }

    // A new text for the command's menu item ("&" marks its mnemonic).
    void SetText(std::string text)
    {
        text_ = std::move(text);
        textChanged_ = true;
    }
    bool IsEnabled() const { return enabled_; }
    int Check() const { return check_; }
    bool CheckChanged() const { return checkChanged_; }
    const std::string& Text() const { return text_; }
    bool TextChanged() const { return textChanged_; }

    // Asks the chain that starts at target for this command's state.
    void DoUpdate(CommandTarget& target);

private:
    unsigned id_;
    bool enabled_ = true;
    bool enableChanged_ = false;
    int check_ = 0;
    bool checkChanged_ = false;
    std::string text_;
    bool textChanged_ = false;
};

} // namespace platform
