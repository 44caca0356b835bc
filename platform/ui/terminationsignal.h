#pragma once
// Turns SIGTERM (the desktop session ends, a service manager stops the
// program) into a call from the event loop of the thread that made this
// object, where the program may touch everything it holds. The signal handler
// itself only writes a byte to a pipe.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

class TerminationSignal final : public QObject {
public:
    // One at a time in a process; handler runs once the loop is reached after
    // one or more signals.
    explicit TerminationSignal(std::function<void()> handler);
    // Puts back the handling found at construction.
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    // False when the pipe or the handler could not be set up (the signal then
    // keeps its default effect).
    bool Installed() const { return installed_; }

private:
    std::function<void()> handler_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace platform
