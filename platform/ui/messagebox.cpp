/*
 * Turns string-table entries into message texts and hands them, with id, arguments and buttons, to
 * the current presenter. ShowMessage formats the text and passes it to ShowMessageText, which
 * fills the request and returns what Present answers. The installed presenter is one pointer
 * shared by the whole process; while it is null, requests go to standard error.
 */
#include "messagebox.h"

#include "resourcestrings.h"

#include <cctype>
#include <cstdio>

namespace platform {

namespace {

class StandardErrorPresenter final : public MessagePresenter {
public:
    MessageAnswer Present(const MessageRequest& request) override { return PresentOnStandardError(request); }
};

StandardErrorPresenter fallback;
MessagePresenter* current = nullptr;

bool IsConversionLetter(char c) { return c == 's' || c == 'd' || c == 'u' || c == 'i' || c == 'c'; }

} // namespace

MessageAnswer PresentOnStandardError(const MessageRequest& request)
{
    std::fprintf(stderr, "%s\n", request.text.c_str());
    // No one can answer, so take the answer that changes nothing: Cancel where
    // there is one (a "save changes?" answered No would discard the changes).
    switch (request.buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return MessageAnswer::Cancel;
    }
    // The switch names each enumerator, so only a value outside them gets here.
    return MessageAnswer::Cancel;
}

MessagePresenter* SetMessagePresenter(MessagePresenter* presenter)
{
    MessagePresenter* previous = current;
    current = presenter;
    return previous;
}
// Gives the standard error presenter instead of null, so the result can be called without a check.
MessagePresenter* CurrentMessagePresenter() { return current ? current : &fallback; }

std::string FormatResourceString(unsigned id, const std::vector<std::string>& args)
{
    const char* text = LoadResourceString(id);
    std::string out;
    if (!text)
        return out;
    std::size_t next = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        // Width, flags and length modifiers are skipped: arguments arrive as text.
        const char* q = p + 1;
        // In "%-5ld" q passes '-', '5' and 'l' and stops at 'd'.
        while (*q && !IsConversionLetter(*q) && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '-' || *q == 'l' || *q == 'h'))
            ++q;
        // No conversion after all, as in "50% off", where q stops at the space: only the '%' is
        // copied, and the loop goes on with the character after it.
        if (!IsConversionLetter(*q)) {
            out += *p;
            continue;
        }
        // A conversion with no argument left vanishes: "%s of %s" with the single argument "3"
        // gives "3 of ".
        if (next < args.size())
            out += args[next];
        ++next;
        // Leaves p on the conversion letter; the loop's own step then passes it.
        p = q;
    }
    return out;
}

MessageAnswer ShowMessage(unsigned id, std::vector<std::string> args, MessageButtons buttons)
{
    // Formatting has to come first, since args is moved away in the next call.
    std::string text = FormatResourceString(id, args);
    return ShowMessageText(id, std::move(text), std::move(args), buttons);
}

std::string WithFirstPlaceholder(unsigned id, const std::string& value)
{
    const char* loaded = LoadResourceString(id);
    std::string text = loaded ? loaded : "";
    std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

MessageAnswer ShowMessageText(unsigned id, std::string text, std::vector<std::string> args, MessageButtons buttons,
                              std::string caption)
{
    MessageRequest request;
    request.id = id;
    request.args = std::move(args);
    request.buttons = buttons;
    request.text = std::move(text);
    request.caption = std::move(caption);
    return CurrentMessagePresenter()->Present(request);
}

} // namespace platform
