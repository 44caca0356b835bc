#pragma once
// The folder watch: one thread that waits on inotify for changes near the
// folder a user is looking at and tells the window that shows it, by a queued
// call on the window's own thread. It does nothing else.
//
// What it reports: file names changing in the folder (FolderChanged, while
// the folder exists); folder names changing in the folder's parent, in the
// parent's subfolders or in the folder itself, or the folder disappearing
// (TreeChanged; the thread then ends). inotify watches single folders, so the
// watch set is the folder, its parent and at most kMaxSubfolderWatches of the
// parent's subfolders (new ones are added as they appear); a folder deeper
// below the parent is not followed. The parent disappearing ends the thread
// without a word.
#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

class FolderWatch {
public:
    enum class Change { FolderChanged = 0x651, TreeChanged = 0x654 };
    static constexpr int kMaxSubfolderWatches = 1000;

    // onChange runs on receiver's thread; calls still queued when receiver is
    // destroyed are dropped. The receiver outlives the watch (a member of it does).
    FolderWatch(QObject* receiver, std::function<void(Change)> onChange);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Stops the watcher that runs, then watches folder. The watches are in
    // place when it returns. False when folder cannot be watched (then none runs).
    bool Start(const std::string& folder);
    // Tells the thread to end and waits for it: it ends at once. Never leaves
    // a running thread behind.
    void Stop();
    // The thread runs (it ends on its own when the folder or its parent goes).
    bool IsRunning() const { return running_; }

private:
    struct Watches;
    void Run(Watches* watches, int inotifyFd, int stopFd);
    void Post(Change change);

    QObject* receiver_;
    std::function<void(Change)> onChange_;
    std::thread thread_;
    int stopFd_ = -1;
    std::atomic<bool> running_{false};
};

} // namespace platform
