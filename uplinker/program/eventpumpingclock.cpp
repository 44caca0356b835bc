/*
 * Replaces the process clock with one whose sleep runs a nested event loop, and puts the earlier
 * clock back afterwards.
 */
#include "eventpumpingclock.h"

#include <QEventLoop>
#include <QTimer>

EventPumpingClock::EventPumpingClock() : base_(platform::CurrentClock()) { platform::SetClock(this); }

EventPumpingClock::~EventPumpingClock()
{
    // A clock installed since then stays.
    if (&platform::CurrentClock() == this)
        platform::SetClock(&base_);
}

void EventPumpingClock::SleepMs(unsigned ms)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
