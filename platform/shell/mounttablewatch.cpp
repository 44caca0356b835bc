#include "mounttablewatch.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

std::vector<std::string> DrivePoints()
{
    std::vector<std::string> points;
    for (const MountEntry& drive : Drives())
        points.push_back(drive.point);
    return points;
}

} // namespace

MountTableWatch::MountTableWatch(QObject* parent) : QObject(parent), drives_(DrivePoints())
{
    fd_ = ::open(MountTableFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // POLLPRI is what Qt's exception notifier waits for.
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Exception);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        // The mark stays until the table is read again from its start.
        char buffer[4096];
        ::lseek(fd_, 0, SEEK_SET);
        while (::read(fd_, buffer, sizeof buffer) > 0) {
        }
        Check();
    });
}

MountTableWatch::~MountTableWatch()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void MountTableWatch::Check()
{
    std::vector<std::string> now = DrivePoints();
    if (now == drives_)
        return;
    drives_ = std::move(now);
    emit changed();
}

} // namespace platform
