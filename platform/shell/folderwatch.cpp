/*
 * Watches a folder, its parent and the parent's subfolders on one inotify descriptor and turns the
 * raw events into queued calls to a receiver. Start sets up the watches on the caller's thread,
 * then hands them and the descriptor to Run, which waits on inotify and an eventfd and reports
 * through Post. Stop signals the eventfd, joins the thread and closes the eventfd, while Run
 * closes the inotify descriptor as it ends. The watch set belongs to the thread once it starts, so
 * it needs no lock.
 */
#include "folderwatch.h"

#include "pathparts.h"

#include <QMetaObject>
#include <dirent.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

} // namespace

struct FolderWatch::Watches {
    std::string folder, parent;
    int folderWd = -1, parentWd = -1;
    std::set<int> subfolderWds;

    bool AddSubfolder(int fd, const std::string& path)
    {
        if (int(subfolderWds.size()) >= kMaxSubfolderWatches)
            return false;
        int wd = ::inotify_add_watch(fd, path.c_str(), kNameChanges | IN_ONLYDIR | IN_DONT_FOLLOW);
        // inotify answers with the existing descriptor for an inode it already watches, so the
        // folder or its parent reached by another path is not entered as a subfolder.
        if (wd < 0 || wd == folderWd || wd == parentWd)
            return false;
        subfolderWds.insert(wd);
        return true;
    }
};

FolderWatch::FolderWatch(QObject* receiver, std::function<void(Change)> onChange)
    : receiver_(receiver), onChange_(std::move(onChange))
{
}

FolderWatch::~FolderWatch() { Stop(); }

bool FolderWatch::Start(const std::string& path)
{
    Stop();
    auto watches = std::make_unique<Watches>();
    watches->folder = WithoutTrailingSlash(path);
    watches->parent = ParentPath(watches->folder);
    // Nonblocking, so that a read without data returns to the poll, where a stop can be seen,
    // instead of holding the thread.
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    watches->folderWd = ::inotify_add_watch(fd, watches->folder.c_str(), kNameChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watches->folderWd < 0) {
        ::close(fd);
        return false;
    }
    if (watches->parent != watches->folder) {
        watches->parentWd = ::inotify_add_watch(fd, watches->parent.c_str(), kNameChanges | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (std::unique_ptr<DIR, int (*)(DIR*)> dir{::opendir(watches->parent.c_str()), ::closedir}) {
            while (dirent* entry = ::readdir(dir.get())) {
                std::string name = entry->d_name;
                if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
                    continue;
                std::string sub = JoinPath(watches->parent, name);
                if (sub != watches->folder && !watches->AddSubfolder(fd, sub) &&
                    int(watches->subfolderWds.size()) >= kMaxSubfolderWatches)
                    break;
            }
        }
    }
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) {
        ::close(fd);
        return false;
    }
    // Set before the thread starts; set afterwards, it could overwrite the false of a Run that has
    // already ended.
    running_ = true;
    thread_ = std::thread(&FolderWatch::Run, this, watches.release(), fd, stopFd_);
    return true;
}

void FolderWatch::Stop()
{
    // A thread that ended on its own is still joinable, so Stop goes on to join it and close the
    // eventfd.
    if (!thread_.joinable())
        return;
    uint64_t one = 1;
    if (::write(stopFd_, &one, sizeof one) != sizeof one) {
        // The eventfd cannot refuse a single count; nothing else to do.
    }
    thread_.join();
    ::close(stopFd_);
    stopFd_ = -1;
    running_ = false;
}

void FolderWatch::Post(Change change)
{
    // The callback is copied into the queued call, which can therefore still run after Stop has
    // returned.
    QMetaObject::invokeMethod(receiver_, [f = onChange_, change] { f(change); }, Qt::QueuedConnection);
}

void FolderWatch::Run(Watches* raw, int fd, int stopFd)
{
    std::unique_ptr<Watches> watches(raw);
    // The watcher waits for others' work; it never competes with it.
    sched_param idle {};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);

    alignas(inotify_event) char buffer[16 * 1024];
    bool going = true;
    while (going) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Run does not read the eventfd, so its count stays readable and a stop sent before the
        // poll is seen too.
        if (fds[1].revents)
            break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // Gathers one read's events: fifty files created in the folder and read together make one
        // FolderChanged, not fifty.
        bool folderChanged = false, treeChanged = false;
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            // Events vary in length: a 16-byte header and len bytes of padded name, so a len of 16
            // moves p on by 32.
            p += sizeof(inotify_event) + event->len;
            bool isFolder = event->mask & IN_ISDIR;
            if (event->wd == watches->folderWd) {
                if (event->mask & kGone) {
                    treeChanged = true;
                    going = false;
                } else if (isFolder) {
                    treeChanged = true;
                } else if (IsFolderPath(watches->folder)) {
                    folderChanged = true;
                } else {
                    treeChanged = true;
                    going = false;
                }
            } else if (event->wd == watches->parentWd) {
                if ((event->mask & kGone) || !IsFolderPath(watches->parent)) {
                    going = false;
                    // Goes on with the next event in the buffer, not the next poll, so changes
                    // already read are still posted.
                    continue;
                }
                if (!isFolder)
                    continue;
                treeChanged = true;
                if (event->mask & (IN_CREATE | IN_MOVED_TO) && event->len)
                    watches->AddSubfolder(fd, JoinPath(watches->parent, event->name));
            } else if (event->mask & IN_IGNORED) {
                // A removed watch frees its place under kMaxSubfolderWatches.
                watches->subfolderWds.erase(event->wd);
            } else if (isFolder && watches->subfolderWds.count(event->wd)) {
                treeChanged = true;
            }
        }
        if (folderChanged)
            Post(Change::FolderChanged);
        if (treeChanged)
            Post(Change::TreeChanged);
    }
    ::close(fd);
    running_ = false;
}

} // namespace platform
