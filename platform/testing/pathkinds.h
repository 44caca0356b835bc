#pragma once
// The kinds of path a program may be handed where it expects a file: a
// regular file, things that are not files at all, and symbolic links leading
// to either. Tests of every open and every save run over the same table.
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

struct PathKind {
    // How an open of the kind must be refused: not at all, as a folder, as a
    // missing file, or as a device, pipe or socket.
    enum Refusal { kOpens, kFolder, kMissing, kNotRegular };
    const char* name;
    Refusal refusal;
    // Whether the path is a symbolic link that leads to a regular file.
    bool link;
    bool Opens() const { return refusal == kOpens; }
};

// regular file, folder, /dev/zero, link to /dev/zero, named pipe with no
// writer, socket, dangling link, link to a regular file, chain of two links,
// link into another folder.
const std::vector<PathKind>& PathKinds();

// A path of the kind in a fresh folder under the test home. The regular file
// it leads to (if any) holds content; target is that file's path.
struct MadePath {
    std::string folder; // everything made lies under it
    std::string path;
    std::string target;
};
MadePath MakePath(const PathKind& kind, const std::string& content);

// Type, size and content of everything under folder, for a before-and-after
// comparison that shows nothing changed.
std::string Snapshot(const std::string& folder);

// Runs op on another thread; false (and op left blocked) when it has not
// returned within the time, so that a hang fails the test instead of holding it.
bool FinishesWithin(double seconds, const std::function<void()>& op);

} // namespace zvtest
