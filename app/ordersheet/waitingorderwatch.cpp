/*
 * Answers whether an order is waiting from a cached flag: a change reported by the folder watch
 * merely marks the flag stale, and the next question rereads the folders and renews the watch.
 */
#include "waitingorderwatch.h"

#include "app/orders/myorderslists.h"
#include "uplinker/orderfolders.h"

WaitingOrderWatch::WaitingOrderWatch(const std::string& orderFolder)
    : orderFolder_(orderfolders::AsFolder(orderFolder))
{
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { stale_ = true; });
}

bool WaitingOrderWatch::HasWaitingOrder()
{
    if (stale_)
        Rescan();
    return waiting_;
}

void WaitingOrderWatch::Rescan()
{
    stale_ = false;
    ++scans_;
    // The order folders come and go: watch the ones there are now.
    QStringList watched = watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    QStringList folders {QString::fromUtf8(orderFolder_.c_str())};
    for (const std::string& folder : orderfolders::List(orderFolder_))
        folders.append(QString::fromUtf8(folder.c_str()));
    // Watching starts before the read below, so a change made in between still marks the answer
    // stale.
    watcher_.addPaths(folders);
    waiting_ = myorders::HasWaitingOrder(orderFolder_);
}
