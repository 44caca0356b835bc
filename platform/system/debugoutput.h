#pragma once
// The debugger output stand-in: diagnostic lines a library writes for
// developers (codec warnings, swallowed faults). They are kept in memory,
// the latest few hundred, for tests to read, and also go to standard error
// when ZV_DEBUG_OUTPUT is set in the environment. Any thread may write.
#include <string>
#include <vector>

namespace platform {

void OutputDebugText(const std::string& text);
// The lines written so far, oldest first.
std::vector<std::string> DebugOutputLines();
void ClearDebugOutput();

} // namespace platform
