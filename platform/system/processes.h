#pragma once
// Running programs and starting them: which processes run an executable,
// found through /proc, and starting one that lives on by itself.
#include <string>

namespace platform {

// Whether a process runs the executable at path, ignoring case: as its
// program file, or as a module it has mapped (a program run through a loader
// or an interpreter maps its file). An empty path matches nothing.
bool IsProgramRunning(const std::string& path);

// Starts path without arguments in a session of its own and not as a child of
// the caller, so that it lives on when the caller ends and never stays behind
// unreaped when it ends first. False when it could not start.
bool StartProgram(const std::string& path);

} // namespace platform
