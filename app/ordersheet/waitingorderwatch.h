#pragma once
// Whether an order waits for Uplinker (some order folder holds "order.dat"),
// kept by watching the "Order Folder" folder and its order folders: the
// folders are read again only after the watch saw a change, never on every
// idle pass.
#include <QFileSystemWatcher>
#include <QObject>

#include <string>

class WaitingOrderWatch : public QObject {
public:
    explicit WaitingOrderWatch(const std::string& orderFolder);

    // The answer as of the last change the watch saw.
    bool HasWaitingOrder();
    // How many times the folders were read (the first answer's included).
    int Scans() const { return scans_; }

private:
    void Rescan();

    std::string orderFolder_;
    QFileSystemWatcher watcher_;
    bool stale_ = true;
    bool waiting_ = false;
    int scans_ = 0;
};
