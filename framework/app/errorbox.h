#pragma once
// The one place where a negative error code becomes a message: the text of
// string-table entry -code, a blank and the detail in parentheses, shown
// through the message-box service.
#include <cstdint>
#include <string>

// The code of an error that has been reported already: nothing is shown.
constexpr int16_t kErrorAlreadyReported = -12345;
// A disk write error; shown with kDiskFull when the disk is full or the file is gone.
constexpr int16_t kErrorDiskWrite = -7003;

// The error code whose message is the text of string-table entry id.
constexpr int16_t ErrorCodeFor(unsigned id) { return int16_t(-int(id)); }

void ShowErrorBox(int16_t code, int16_t detail);
// An OK box with the shared caption; the box is owned by the window that has the focus.
void MessageBoxOnFocus(const std::string& text);

// The caption of error boxes; empty unless a program sets one.
std::string& GetMessageCaption();
// Mark of a message box in progress: 0 from BeginModalMessage to EndModalMessage, else 1.
void BeginModalMessage();
void EndModalMessage();
int GetModalMessageMark();
