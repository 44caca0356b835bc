/*
 * Collects diagnostic lines in a bounded queue that callers can copy out or clear, all under one
 * mutex.
 */
#include "debugoutput.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace platform {

namespace {

constexpr std::size_t kKeptLines = 256;

std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

std::deque<std::string>& Log()
{
    static std::deque<std::string> lines;
    return lines;
}

} // namespace

void OutputDebugText(const std::string& text)
{
    {
        std::lock_guard<std::mutex> hold(LogLock());
        Log().push_back(text);
        // Each call adds one line, so dropping one is enough to get from 257 back to 256.
        if (Log().size() > kKeptLines)
            Log().pop_front();
    }
    // Printed after the lock is released, so slow output does not block other writers.
    if (std::getenv("ZV_DEBUG_OUTPUT"))
        std::fprintf(stderr, "%s\n", text.c_str());
}

std::vector<std::string> DebugOutputLines()
{
    std::lock_guard<std::mutex> hold(LogLock());
    return {Log().begin(), Log().end()};
}

void ClearDebugOutput()
{
    std::lock_guard<std::mutex> hold(LogLock());
    Log().clear();
}

} // namespace platform
