/*
 * Carries out a copy, move or delete of several paths. Runner first expands the request into
 * source and destination pairs, asks before a delete, then handles the pairs in order. Copy and
 * Move share Check, which may ask about a replace, and the recursive CopyTree; Move tries a plain
 * rename first. Helpers note what went wrong in failure_, and Report turns that into a message and
 * the returned error code. A cancel is not an error: it returns 0 and sets anyOperationsAborted.
 * Work done before a stop is not undone.
 */
#include "fileoperation.h"

#include "filenames.h"
#include "messagebox.h"
#include "pathparts.h"
#include "trash.h"

#include "resources/quelvarstrings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Errors of our own, beside errno's: a file onto itself, a folder into itself.
constexpr int kSameFileError = EINVAL;
constexpr int kInsideItselfError = ELOOP;

// Skipped leaves one item alone and the run goes on; Cancelled and Failed both end it, but only
// Failed goes through Report.
enum class Step { Done, Skipped, Cancelled, Failed };

struct Failure {
    int error = 0;
    unsigned reason = 0;  // a string of ours instead of the system's text
    std::string path;
};

// Callers pass just the last path part, so a '*' in a folder name higher up is taken literally.
bool IsPattern(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// lstat describes a link itself, so links are copied as links and a dangling one still counts as
// existing.
bool Lstat(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

// inner lies in outer's tree (or is outer).
bool Inside(const std::string& inner, const std::string& outer)
{
    // realpath resolves links and "..", so different spellings of one folder compare equal. Its
    // result comes from malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> a(::realpath(outer.c_str(), nullptr), std::free);
    // inner may not exist yet: resolve its nearest existing folder.
    std::string rest;
    std::string probe = inner;
    std::unique_ptr<char, void (*)(void*)> b(nullptr, std::free);
    // With outer /a and inner /a/b/new, where /a/b exists but new does not, the first realpath
    // fails, rest becomes "/new", and the second yields /a/b; i is then /a/b/new.
    while (!probe.empty()) {
        b.reset(::realpath(probe.c_str(), nullptr));
        if (b)
            break;
        rest.insert(0, LastPathPart(probe)).insert(0, 1, '/');
        std::string up = ParentPath(probe);
        // A path that is its own parent cannot be climbed further; stopping keeps the loop finite.
        if (up == probe)
            break;
        probe = up;
    }
    if (!a || !b)
        return false;
    std::string o = a.get(), i = std::string(b.get()) + rest;
    // A common prefix must end at a separator: /ab begins with /a, but i[2] is 'b', so it is not
    // inside. The root already ends in its slash and needs no such test.
    return i == o || (i.size() > o.size() && i.compare(0, o.size(), o) == 0 && (o == "/" || i[o.size()] == '/'));
}

class Runner {
public:
    explicit Runner(FileOperation& op) : op_(op) {}

    // Returns 0 when the pairs are done, skipped or cancelled, otherwise the error. The first
    // failure ends the run, leaving later pairs untouched.
    int Run()
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        if (!Plan(pairs))
            return Report();
        if (op_.kind == FileOperationKind::Delete && !ConfirmDelete(pairs))
            return 0;
        for (const auto& [from, to] : pairs) {
            Step step = op_.kind == FileOperationKind::Delete ? Delete(from)
                        : op_.kind == FileOperationKind::Copy ? Copy(from, to)
                                                              : Move(from, to);
            if (step == Step::Cancelled) {
                op_.anyOperationsAborted = true;
                return 0;
            }
            if (step == Step::Failed)
                return Report();
        }
        return 0;
    }

private:
    // The constant false lets bool helpers return the call directly; those returning a Step use
    // the comma operator to give Failed instead.
    bool Fail(int error, const std::string& path, unsigned reason = 0)
    {
        failure_ = Failure{error, reason, path};
        return false;
    }

    int Report()
    {
        // The flag silences the message only; the error code is returned either way.
        if (!(op_.flags & kFofNoErrorUi)) {
            unsigned id = op_.kind == FileOperationKind::Copy   ? quelvarstrings::kCannotCopy
                          : op_.kind == FileOperationKind::Move ? quelvarstrings::kCannotMove
                                                                : quelvarstrings::kCannotDelete;
            std::string reason;
            if (failure_.reason) {
                reason = FormatResourceString(failure_.reason, {});
            } else {
                reason = std::strerror(failure_.error);
            }
            ShowMessage(id, {LastPathPart(failure_.path), reason});
        }
        return failure_.error;
    }

    // The (source, destination) pairs, patterns expanded.
    bool Plan(std::vector<std::pair<std::string, std::string>>& pairs)
    {
        if (op_.from.empty())
            return Fail(EINVAL, {});
        bool multi = op_.flags & kFofMultiDestFiles;
        if (op_.kind != FileOperationKind::Delete) {
            // With kFofMultiDestFiles three sources need three destinations; without it they need
            // exactly one, the folder that takes them all.
            if (op_.to.empty() || (multi && op_.to.size() != op_.from.size()) || (!multi && op_.to.size() != 1))
                return Fail(EINVAL, op_.from.front());
        }
        for (std::size_t i = 0; i < op_.from.size(); ++i) {
            std::string from = WithoutTrailingSlash(op_.from[i]);
            std::string folder = op_.kind == FileOperationKind::Delete ? std::string() : WithoutTrailingSlash(op_.to[multi ? i : 0]);
            if (!IsPattern(LastPathPart(from))) {
                // With several destinations, each is the full target path. Otherwise the source's
                // name goes into the one folder: /src/a.txt into /dst gives /dst/a.txt. A delete
                // ignores this second half.
                pairs.emplace_back(from, multi ? folder : JoinPath(folder, LastPathPart(from)));
                continue;
            }
            std::string sourceFolder = ParentPath(from);
            std::vector<std::string> names = ListFolder(sourceFolder, LastPathPart(from));
            // Sorting makes the order of work, and of any questions, independent of how the folder
            // lists its names.
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) {
                std::string path = JoinPath(sourceFolder, name);
                struct stat st {};
                // This filter applies to pattern matches; a folder named outright is still taken.
                if ((op_.flags & kFofFilesOnly) && Lstat(path, st) && S_ISDIR(st.st_mode))
                    continue;
                pairs.emplace_back(path, multi ? JoinPath(folder, name) : JoinPath(folder, name));
            }
        }
        if (op_.kind != FileOperationKind::Delete && !multi) {
            std::string folder = WithoutTrailingSlash(op_.to[0]);
            struct stat st {};
            if (Lstat(folder, st) && !S_ISDIR(st.st_mode))
                return Fail(ENOTDIR, folder);
            // The folder must exist before the first pair runs, since copies and renames put their
            // files straight into it.
            if (!MakeFolders(folder))
                return Fail(errno ? errno : EACCES, folder);
        }
        return true;
    }

    static bool MakeFolders(const std::string& path)
    {
        // Starting at 1 passes over a leading slash. "/a/b" makes "/a" at i = 2 and "/a/b" at i =
        // 4; folders already there are accepted through EEXIST.
        for (std::size_t i = 1; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/') {
                if (::mkdir(path.substr(0, i).c_str(), 0777) != 0 && errno != EEXIST)
                    return false;
            }
        }
        return true;
    }

    bool ConfirmDelete(const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        // One question covers the whole request, and an empty list asks nothing.
        if (op_.flags & kFofNoConfirmation || pairs.empty())
            return true;
        bool trash = op_.flags & kFofAllowUndo;
        MessageAnswer answer =
            pairs.size() == 1
                ? ShowMessage(trash ? quelvarstrings::kConfirmTrash : quelvarstrings::kConfirmDelete,
                              {LastPathPart(pairs[0].first)}, MessageButtons::YesNo)
                : ShowMessage(trash ? quelvarstrings::kConfirmTrashMany : quelvarstrings::kConfirmDeleteMany,
                              {std::to_string(pairs.size())}, MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes)
            return true;
        // A refusal is told to the caller through this flag alone, since Run then returns 0.
        op_.anyOperationsAborted = true;
        return false;
    }

    // Whether an existing destination may be replaced.
    Step AskReplace(const std::string& to)
    {
        if (op_.flags & kFofNoConfirmation)
            return Step::Done;
        switch (ShowMessage(quelvarstrings::kReplaceFileQuestion, {LastPathPart(to)}, MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            return Step::Done;
        case MessageAnswer::No:
            return Step::Skipped;
        // Any answer other than Yes or No stops the whole operation.
        default:
            return Step::Cancelled;
        }
    }

    // Checks shared by copy and move: the source exists, is not the destination,
    // a folder does not go into itself; an existing file destination is asked about.
    Step Check(const std::string& from, const std::string& to, struct stat& source, bool& replace)
    {
        // Becomes true only after an existing file may be replaced, so CopyTree can rely on it to
        // remove or rename over the target.
        replace = false;
        if (!Lstat(from, source))
            return Fail(errno, from), Step::Failed;
        struct stat target {};
        bool exists = Lstat(to, target);
        // Device and inode also catch the same file under another spelling or as a hard link.
        if (exists && target.st_dev == source.st_dev && target.st_ino == source.st_ino)
            return Fail(kSameFileError, from, quelvarstrings::kSameSourceAndTarget), Step::Failed;
        if (S_ISDIR(source.st_mode) && Inside(to, from))
            return Fail(kInsideItselfError, from, quelvarstrings::kTargetInsideSource), Step::Failed;
        // A folder onto an existing folder passes both type checks with replace still false; the
        // two are then merged.
        if (exists && !S_ISDIR(target.st_mode)) {
            if (S_ISDIR(source.st_mode))
                return Fail(EEXIST, to), Step::Failed;
            Step answer = AskReplace(to);
            if (answer != Step::Done)
                return answer;
            replace = true;
        }
        if (exists && S_ISDIR(target.st_mode) && !S_ISDIR(source.st_mode))
            return Fail(EISDIR, to), Step::Failed;
        return Step::Done;
    }

    Step Copy(const std::string& from, const std::string& to)
    {
        struct stat source {};
        bool replace = false;
        Step checked = Check(from, to, source, replace);
        if (checked != Step::Done)
            return checked;
        if (CopyTree(from, to, source, replace))
            return Step::Done;
        // CopyTree returns just false for both outcomes, so cancelled_ tells a user's Cancel from
        // an error.
        return cancelled_ ? Step::Cancelled : Step::Failed;
    }

    Step Move(const std::string& from, const std::string& to)
    {
        struct stat source {};
        bool replace = false;
        Step checked = Check(from, to, source, replace);
        if (checked != Step::Done)
            return checked;
        struct stat target {};
        // rename cannot merge a folder into one that has content, so this case goes straight to
        // copying.
        bool merge = S_ISDIR(source.st_mode) && Lstat(to, target) && S_ISDIR(target.st_mode);
        if (!merge && ::rename(from.c_str(), to.c_str()) == 0)
            return Step::Done;
        // errno still belongs to the rename, which has run whenever merge is false.
        if (!merge && errno != EXDEV)
            return Fail(errno, from), Step::Failed;
        // Another file system (or a folder into an existing one): copy, then delete what was
        // copied; files the user chose to keep (No to a replace) stay where they were.
        moved_.clear();
        // The lists belong to one pair; entries left from an earlier one would be deleted a second
        // time and fail.
        movedFolders_.clear();
        moving_ = true;
        bool copied = CopyTree(from, to, source, replace);
        moving_ = false;
        // This runs even if copying stopped early: each listed source already has its complete
        // copy, so it does not stay in both places.
        for (const std::string& path : moved_) {
            if (::unlink(path.c_str()) != 0)
                return Fail(errno, path), Step::Failed;
        }
        // Parents are listed before their subfolders, so going backwards removes the inner ones
        // first.
        for (auto folder = movedFolders_.rbegin(); folder != movedFolders_.rend(); ++folder)
            ::rmdir(folder->c_str());  // a folder still holding kept files stays
        if (!copied)
            return cancelled_ ? Step::Cancelled : Step::Failed;
        return Step::Done;
    }

    Step Delete(const std::string& path)
    {
        // MoveToTrash must leave its reason in errno, which is read right after it fails.
        if (op_.flags & kFofAllowUndo)
            return MoveToTrash(path) ? Step::Done : (Fail(errno, path), Step::Failed);
        struct stat st {};
        if (!Lstat(path, st))
            return Fail(errno, path), Step::Failed;
        return RemoveTree(path) ? Step::Done : Step::Failed;
    }

    // Handles one link, file or folder and calls itself for a folder's entries. The caller has
    // already asked about replacing to.
    bool CopyTree(const std::string& from, const std::string& to, const struct stat& source, bool replace)
    {
        if (S_ISLNK(source.st_mode)) {
            std::string target(4096, '\0');
            ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
            if (n < 0)
                return Fail(errno, from);
            // readlink adds no terminator; its return value is the length.
            target.resize(std::size_t(n));
            // symlink fails on a name already in use, so the old entry has to go first.
            if (replace)
                ::unlink(to.c_str());
            if (::symlink(target.c_str(), to.c_str()) != 0)
                return Fail(errno, to);
            if (moving_)
                moved_.push_back(from);
            return true;
        }
        if (!S_ISDIR(source.st_mode)) {
            if (!CopyFile(from, to, source, replace))
                return false;
            if (moving_)
                moved_.push_back(from);
            return true;
        }
        // Accepting EEXIST is what lets a folder merge into an existing one.
        if (::mkdir(to.c_str(), source.st_mode & 07777) != 0 && errno != EEXIST)
            return Fail(errno, to);
        // Noted before the entries are read, which puts each parent ahead of its subfolders in the
        // list.
        if (moving_)
            movedFolders_.push_back(from);
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(from.c_str()), ::closedir);
        if (!dir)
            return Fail(errno, from);
        while (dirent* entry = ::readdir(dir.get())) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string childFrom = JoinPath(from, name), childTo = JoinPath(to, name);
            struct stat child {};
            if (!Lstat(childFrom, child))
                return Fail(errno, childFrom);
            struct stat existing {};
            bool exists = Lstat(childTo, existing);
            bool childReplace = false;
            // Check asked about the top pair only, so clashes deeper in the tree are asked about
            // here.
            if (exists && !S_ISDIR(existing.st_mode) && !S_ISDIR(child.st_mode)) {
                Step answer = AskReplace(childTo);
                // A skipped entry never reaches moved_, so a move keeps its source, and the folder
                // around it stays because rmdir refuses a folder with content.
                if (answer == Step::Skipped)
                    continue;
                if (answer == Step::Cancelled) {
                    cancelled_ = true;
                    return false;
                }
                childReplace = true;
            }
            if (!CopyTree(childFrom, childTo, child, childReplace))
                return false;
        }
        return true;
    }

    bool CopyFile(const std::string& from, const std::string& to, const struct stat& source, bool replace)
    {
        int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return Fail(errno, from);
        // A new file is written in place; a replaced one aside, then renamed over the old.
        std::string written = replace ? JoinPath(ParentPath(to), std::string(1, '.').append(LastPathPart(to)).append(".copying")) : to;
        // A leftover ".a.txt.copying" beside a.txt would make the O_EXCL open below fail.
        if (replace)
            ::unlink(written.c_str());
        // Without replace, O_EXCL turns a file that has appeared since the check into an error
        // instead of overwriting it.
        int out = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 0777);
        if (out < 0) {
            int error = errno;
            ::close(in);
            return Fail(error, to);
        }
        bool ok = CopyData(in, out);
        // Saved now because the calls that follow may change errno; it has meaning only when ok is
        // false.
        int error = errno;
        if (ok) {
            // Set after the data, since writing would move the modification time again.
            struct timespec times[2] = {source.st_atim, source.st_mtim};
            ::futimens(out, times);
        }
        ::close(in);
        // close can report a delayed write error, which makes the copy fail; an earlier error
        // takes precedence.
        if (::close(out) != 0 && ok) {
            ok = false;
            error = errno;
        }
        // The old file keeps its name until the new content is complete, and is then replaced in
        // one step.
        if (ok && replace && ::rename(written.c_str(), to.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        // Removes the partial copy; in a replace this is the file set aside, so the old target
        // remains.
        if (!ok) {
            ::unlink(written.c_str());
            return Fail(error, from);
        }
        return true;
    }

    static bool CopyData(int in, int out)
    {
        // The kernel copies (or shares extents) without passing the data through us.
        for (;;) {
            // Null offsets advance both descriptors' own positions, so if the loop below takes
            // over midway it continues at the right byte. Zero means the end of the input.
            ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n == 0)
                return true;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // These errors mean that this way of copying is not available for the two files,
                // so plain reads and writes take over.
                if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
                    break;
                return false;
            }
        }
        static constexpr std::size_t kBuffer = 1 << 20;
        std::unique_ptr<char[]> buffer(new char[kBuffer]);
        for (;;) {
            ssize_t n = ::read(in, buffer.get(), kBuffer);
            if (n == 0)
                return true;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // write may accept less than asked: if it takes 600 of 1000 bytes, the next call sends
            // 400 from offset 600.
            for (ssize_t done = 0; done < n;) {
                ssize_t w = ::write(out, buffer.get() + done, std::size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return false;
                }
                done += w;
            }
        }
    }

    bool RemoveTree(const std::string& path)
    {
        // nftw takes a plain function without a context argument, so the callback reports through
        // statics, one set per thread.
        static thread_local std::string* failed = nullptr;
        static thread_local int failedError = 0;
        std::string failedPath;
        failed = &failedPath;
        int rc = ::nftw(
            path.c_str(),
            [](const char* p, const struct stat*, int kind, struct FTW*) {
                // FTW_DEPTH visits a folder after its contents, as FTW_DP, when rmdir can succeed.
                // FTW_PHYS keeps links from being followed, so only the link is removed.
                int r = kind == FTW_DP ? ::rmdir(p) : ::unlink(p);
                if (r != 0) {
                    failedError = errno;
                    *failed = p;
                }
                // A nonzero value ends the walk and becomes rc.
                return r;
            },
            64, FTW_DEPTH | FTW_PHYS);
        if (rc == 0)
            return true;
        // An empty failedPath means that nftw itself failed, so errno and the starting path are
        // reported instead.
        return Fail(failedPath.empty() ? errno : failedError, failedPath.empty() ? path : failedPath);
    }

    // A reference, so the aborted flag reaches the caller's own object.
    FileOperation& op_;
    Failure failure_;
    bool cancelled_ = false;
    // While a move copies: the sources copied whole, to be deleted after.
    bool moving_ = false;
    std::vector<std::string> moved_;
    std::vector<std::string> movedFolders_;
};

} // namespace

// Clears the flag left by an earlier run. As 0 also covers a cancel, callers must read the flag to
// tell it from completion.
int RunFileOperation(FileOperation& op)
{
    op.anyOperationsAborted = false;
    return Runner(op).Run();
}

} // namespace platform
