#pragma once
// Runs another program, for tests that need a second process.
#include <string>
#include <vector>

namespace zvtest {

struct ProgramResult {
    int exitCode = -1;  // -1 when it could not be started or did not exit normally
    std::string output; // its standard output
};

// Runs path with args in the test's environment and waits for it.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args);

} // namespace zvtest
