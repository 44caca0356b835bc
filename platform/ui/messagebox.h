#pragma once
// The one message-box service: a text of the string table, its arguments and
// the buttons go in, the user's answer comes out. Programs install a presenter
// that shows a real box; tests install one that answers from a script and
// records what was shown (platform/testing/scriptedmessages.h).
#include <string>
#include <vector>

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    unsigned id = 0;                // string-table id the text comes from
    std::vector<std::string> args;  // what was put into the text's %s, %d and %u, in order
    MessageButtons buttons = MessageButtons::Ok;
    std::string text;               // the text as shown
    std::string caption;            // empty: the program's name
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual MessageAnswer Present(const MessageRequest& request) = 0;
};

// Installs a presenter (not owned) and returns the one installed before (null
// when none was). Without one, texts go to standard error and are answered
// Ok, or No to a question.
MessagePresenter* SetMessagePresenter(MessagePresenter* presenter);
MessagePresenter* CurrentMessagePresenter();
// What happens without a presenter: the text goes to standard error and is
// answered Ok to a notice, Cancel where there is a Cancel, otherwise No.
MessageAnswer PresentOnStandardError(const MessageRequest& request);

// The text of string id with args put in place of its conversions in order;
// "%%" gives '%'. A missing string gives an empty text.
std::string FormatResourceString(unsigned id, const std::vector<std::string>& args);

// The text of string id with its first "%1" replaced by value; the rest stays
// as written, so a "%d" inside value shows as typed.
std::string WithFirstPlaceholder(unsigned id, const std::string& value);

// Shows string id formatted with args.
MessageAnswer ShowMessage(unsigned id, std::vector<std::string> args = {},
                          MessageButtons buttons = MessageButtons::Ok);
// Shows a text the caller composed from string id (and records id and args with it).
MessageAnswer ShowMessageText(unsigned id, std::string text, std::vector<std::string> args = {},
                              MessageButtons buttons = MessageButtons::Ok, std::string caption = {});

} // namespace platform
