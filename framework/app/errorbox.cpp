/*
 * Turns an error code and a detail into one modal box. ShowErrorBox picks the string id, builds
 * the text and keeps the mark at 0 while the box is up; MessageBoxOnFocus shares the caption but
 * leaves the mark alone.
 */
#include "errorbox.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <cerrno>

namespace {
int modalMark = 1;
// Error texts are shown from a buffer of 255 bytes.
const std::size_t kMaxErrorText = 254;
} // namespace

std::string& GetMessageCaption()
{
    static std::string caption;
    return caption;
}

void BeginModalMessage() { modalMark = 0; }
void EndModalMessage() { modalMark = 1; }
int GetModalMessageMark() { return modalMark; }

void ShowErrorBox(int16_t code, int16_t detail)
{
    if (code == kErrorAlreadyReported || detail == kErrorAlreadyReported)
        return;
    // errno is read before any call here can change it; it must still be the failed write's when
    // ShowErrorBox is called.
    bool diskFull = code == kErrorDiskWrite && (errno == ENOSPC || errno == EBADF);
    unsigned id = diskFull || detail == kErrorDiskWrite ? quelvarstrings::kDiskFull : static_cast<unsigned>(-code);
    const char* found = code < 0 || id == quelvarstrings::kDiskFull ? platform::LoadResourceString(id) : nullptr;
    // Only the table text is cut, so the detail always survives: code -100 with detail 5 shows
    // entry 100 followed by " (5)".
    std::string text = found ? std::string(found).substr(0, kMaxErrorText) : std::string();
    text += " (" + std::to_string(detail) + ")";
    BeginModalMessage();
    platform::ShowMessageText(id, text, {std::to_string(detail)}, platform::MessageButtons::Ok, GetMessageCaption());
    EndModalMessage();
}

void MessageBoxOnFocus(const std::string& text)
{
    platform::ShowMessageText(0, text, {}, platform::MessageButtons::Ok, GetMessageCaption());
}
