#pragma once
// The control's own texts (resources/sendwell/strings.txt). A control lives
// in its container's process, so it reads its own table, never the current one.
#include <string>

// The text of id; empty when the table lacks it.
std::string SendwellString(unsigned id);
// The text of id as a printf format filled with the arguments (texts and a number).
std::string SendwellFormat(unsigned id, const std::string& a);
std::string SendwellFormat(unsigned id, const std::string& a, const std::string& b);
std::string SendwellFormat(unsigned id, const std::string& a, int b);

// The time left as the upload window shows it: "HH hr MM min SS sec", the hours within a day.
std::string FormatTimeLeft(long seconds);
