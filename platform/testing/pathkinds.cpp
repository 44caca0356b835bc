/*
 * Builds one path of each kind in the table, describes a folder tree as text, and runs an
 * operation under a time limit. A test takes a kind from PathKinds, has MakePath create it in a
 * folder of its own, and can compare Snapshot of that folder before and after the code under test.
 * FinishesWithin covers opens that could block, such as that of a pipe with no writer.
 */
#include "pathkinds.h"

#include "testhome.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace zvtest {

const std::vector<PathKind>& PathKinds()
{
    static const std::vector<PathKind> kinds = {
        {"regular file", PathKind::kOpens, false},
        {"folder", PathKind::kFolder, false},
        {"/dev/zero", PathKind::kNotRegular, false},
        {"link to /dev/zero", PathKind::kNotRegular, false},
        {"named pipe with no writer", PathKind::kNotRegular, false},
        {"socket", PathKind::kNotRegular, false},
        {"dangling link", PathKind::kMissing, false},
        {"link to a regular file", PathKind::kOpens, true},
        {"chain of two links", PathKind::kOpens, true},
        {"link into another folder", PathKind::kOpens, true},
    };
    return kinds;
}

namespace {

void MakeSocket(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The address starts zeroed and the copy stops one byte short of sun_path, so the name stays
    // null-terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The socket file stays once the socket is closed; opening it still fails.
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
}

} // namespace

MadePath MakePath(const PathKind& kind, const std::string& content)
{
    static int serial = 0;
    MadePath made;
    // The number grows with each call, giving kind1/, kind2/ and so on, so two paths of the same
    // kind never share a folder.
    made.folder = TestHome() + "kind" + std::to_string(++serial) + "/";
    ::mkdir(made.folder.c_str(), 0700);
    made.path = made.folder + "PIC01.NVQ";
    // The table's name selects the branch, so a kind renamed or added there needs the same text
    // here; otherwise nothing is created at path.
    std::string name = kind.name;
    if (name == "regular file") {
        made.target = made.path;
    } else if (name == "folder") {
        ::mkdir(made.path.c_str(), 0700);
    } else if (name == "/dev/zero") {
        // The device itself is the path here, so made.folder stays empty.
        made.path = "/dev/zero";
    } else if (name == "link to /dev/zero") {
        ::symlink("/dev/zero", made.path.c_str());
    } else if (name == "named pipe with no writer") {
        ::mkfifo(made.path.c_str(), 0600);
    } else if (name == "socket") {
        MakeSocket(made.path);
    } else if (name == "dangling link") {
        ::symlink("nowhere.nvq", made.path.c_str());
    } else if (name == "link to a regular file") {
        // Link texts are relative and resolve from the folder holding the link, so "real.nvq"
        // means the file beside it.
        made.target = made.folder + "real.nvq";
        ::symlink("real.nvq", made.path.c_str());
    } else if (name == "chain of two links") {
        made.target = made.folder + "real.nvq";
        ::symlink("middle.nvq", made.path.c_str());
        ::symlink("real.nvq", (made.folder + "middle.nvq").c_str());
    } else if (name == "link into another folder") {
        std::string other = made.folder + "other/";
        ::mkdir(other.c_str(), 0700);
        made.target = other + "real.nvq";
        ::symlink("other/real.nvq", made.path.c_str());
    }
    // Written last, once the folder for target exists, and to target rather than through the link.
    // Kinds that lead to no regular file leave target empty and ignore content.
    if (!made.target.empty())
        WriteFile(made.target, content);
    return made;
}

std::string Snapshot(const std::string& folder)
{
    std::vector<std::string> lines;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return "(no folder)";
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + name;
        // lstat describes a link itself, so dangling links are recorded and linked folders are not
        // entered.
        struct stat st {};
        ::lstat(path.c_str(), &st);
        std::string line = name + " mode " + std::to_string(st.st_mode) + " size " + std::to_string(st.st_size);
        // Only regular files are read: opening a pipe could block. Pipes and sockets are recorded
        // by mode and size alone.
        if (S_ISREG(st.st_mode))
            line += " " + ReadFile(path);
        else if (S_ISLNK(st.st_mode)) {
            char to[4096] = {};
            ::readlink(path.c_str(), to, sizeof to - 1);
            line += std::string(" -> ") + to;
        } else if (S_ISDIR(st.st_mode))
            line += " {" + Snapshot(path + "/") + "}";
        lines.push_back(line);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes two snapshots of an unchanged folder equal.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

bool FinishesWithin(double seconds, const std::function<void()>& op)
{
    // The thread may outlive this call, so it holds its own copy of op and a share of the promise.
    // Whatever op refers to must outlive a call that timed out.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([op, done] {
        op();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

} // namespace zvtest
