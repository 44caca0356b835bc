#pragma once
// A program a test runs beside itself, and waiting (for real) until something
// it does shows.
#include <chrono>
#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zvtest {

// Sends signal to pid and waits up to limit for its end, then kills it: the
// wait status, or -1 when it had to be killed. A stop never hangs a test.
inline int EndProcess(pid_t pid, int signal, std::chrono::seconds limit)
{
    ::kill(pid, signal);
    int status = -1;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

class ChildProcess {
public:
    // The program dies with the test, also when the test is killed at its time limit.
    explicit ChildProcess(const std::string& path, const std::vector<std::string>& args = {})
    {
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // A program that does not end on SIGTERM within 10 s is killed, so a stop never hangs the test.
    void Stop() { Terminate(std::chrono::seconds(10)); }
    // Ends it at once, as a crash would.
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Sends SIGTERM and waits up to limit for the end: the wait status, or -1
    // when the process had to be killed.
    int Terminate(std::chrono::seconds limit)
    {
        if (pid_ <= 0)
            return -1;
        const int status = EndProcess(pid_, SIGTERM, limit);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// Whether condition holds before limit passes, asked every 50 ms.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace zvtest
