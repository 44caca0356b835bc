#pragma once
// A session bus for this test alone, so no other test's program answers. The
// daemon is a child that dies with the test, also when the test is killed at
// its time limit, and it keeps none of the test's other open files. The
// process's DBUS_SESSION_BUS_ADDRESS names it from construction on.
#include <cstdlib>
#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvtest {

class PrivateBus {
public:
    PrivateBus()
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(pipeFds[1], 3);
            for (int fd = 4; fd < 1024; ++fd)
                ::close(fd);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3", nullptr);
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::string line;
        char c;
        while (pid_ > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(pipeFds[0]);
        address_ = line;
        if (!address_.empty())
            ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Ready() const { return !address_.empty() && pid_ > 0; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

} // namespace zvtest
