/*
 * Carries SIGTERM from the signal handler into the event loop: OnSignal writes a byte to a pipe,
 * and a socket notifier on its read end calls the handler. The pipe and the previous action are
 * shared by the process.
 */
#include "terminationsignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

int pipeFds[2] = {-1, -1};
struct sigaction previous {};

void OnSignal(int)
{
    // write may change errno, which the interrupted code may be about to read.
    int saved = errno;
    char byte = 1;
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void ClosePipe()
{
    for (int& fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> handler) : handler_(std::move(handler))
{
    // An open pipe means another object is active.
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &previous) != 0) {
        ClosePipe();
        return;
    }
    installed_ = true;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Empties the non-blocking pipe, so several pending signals give one call.
        while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
        }
        if (handler_)
            handler_();
    });
}

TerminationSignal::~TerminationSignal()
{
    if (!installed_)
        return;
    ::sigaction(SIGTERM, &previous, nullptr);
    // The earlier action is already back, so later signals no longer write to the pipe closed
    // below.
    delete notifier_;
    ClosePipe();
}

} // namespace platform
