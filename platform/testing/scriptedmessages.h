#pragma once
// A message presenter for tests: answers from a script and keeps every
// request, so a test can check which texts were shown with which buttons.
#include "platform/ui/messagebox.h"

#include <deque>
#include <functional>
#include <vector>

namespace zvtest {

class ScriptedMessages final : public platform::MessagePresenter {
public:
    ScriptedMessages() { platform::SetMessagePresenter(this); }
    ~ScriptedMessages() override { platform::SetMessagePresenter(nullptr); }
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    // The next box is answered with this; without a script a box gets Ok,
    // No to a yes/no question and Cancel to one that can be cancelled (so a
    // Retry loop ends).
    void Answer(platform::MessageAnswer answer) { script_.push_back(answer); }

    platform::MessageAnswer Present(const platform::MessageRequest& request) override
    {
        shown.push_back(request);
        if (onShow)
            onShow(request);
        if (!script_.empty()) {
            platform::MessageAnswer a = script_.front();
            script_.pop_front();
            return a;
        }
        switch (request.buttons) {
        case platform::MessageButtons::YesNo:
            return platform::MessageAnswer::No;
        case platform::MessageButtons::YesNoCancel:
        case platform::MessageButtons::RetryCancel:
            return platform::MessageAnswer::Cancel;
        default:
            return platform::MessageAnswer::Ok;
        }
    }

    std::vector<platform::MessageRequest> shown;
    // Runs while each box is up, before its answer: what the user does
    // meanwhile (inserts the disk a Retry box asks for).
    std::function<void(const platform::MessageRequest&)> onShow;

private:
    std::deque<platform::MessageAnswer> script_;
};

} // namespace zvtest
