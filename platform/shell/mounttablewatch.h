#pragma once
// Tells when a drive arrives or leaves: the kernel marks the mount table with
// POLLPRI at every mount and unmount; the watch reads the drives again then
// and says changed() when they differ (the device-change message).
#include "mounttable.h"

#include <QObject>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform {

class MountTableWatch : public QObject {
    Q_OBJECT
public:
    explicit MountTableWatch(QObject* parent = nullptr);
    ~MountTableWatch() override;

    // Reads the drives again; emits changed() when they differ from the last reading.
    void Check();

signals:
    void changed();

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::string> drives_;
};

} // namespace platform
