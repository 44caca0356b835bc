/*
 * Turns what a view knows about a drag into an effect to show, a refusal, or a file operation to
 * run. The effect functions only compute an answer; the drop functions fill a
 * platform::FileOperation without running it. RunTreeFileDrop alone here changes files, first the
 * transfer and then the clean-up from the same plan. Path tests go through RealOrAsGiven, so links
 * and different spellings of a folder compare equal where the path exists.
 */
#include "dropdecision.h"

#include "downloadname.h"

#include "platform/files/folders.h"
#include "platform/files/mounttable.h"
#include "platform/files/pathparts.h"

#include <cstdlib>
#include <memory>

namespace {

std::string RealOrAsGiven(const std::string& path)
{
    // realpath allocates its result with malloc, hence std::free as the deleter. It gives null for
    // a path that doesn't exist, and then the text is used as it came.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    return real ? std::string(real.get()) : platform::WithoutTrailingSlash(path);
}

bool Within(const std::string& path, const std::string& folder)
{
    std::string p = RealOrAsGiven(path), f = RealOrAsGiven(folder);
    // A folder is not within itself. The slash test keeps "/a/bc" out of "/a/b", where the
    // character after the prefix is 'c'; the root needs its own case because it already ends in
    // the slash.
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (f == "/" || p[f.size()] == '/');
}

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

} // namespace

unsigned SheetDragEnterEffect(bool offersFiles) { return offersFiles ? kDropEffectCopy : kDropEffectNone; }

unsigned SheetDragOverEffect(bool namesFiles, const std::string& shownFolder)
{
    return namesFiles && !shownFolder.empty() ? kDropEffectCopy : kDropEffectNone;
}

platform::FileOperation SheetDropOperation(const std::vector<std::string>& dropped, const std::string& shownFolder,
                                           bool ownCameraDrag)
{
    platform::FileOperation op;
    // One file from outside the cache folder turns the whole drop into a copy, and so does an
    // empty list.
    bool allStaged = ownCameraDrag && !dropped.empty();
    for (const std::string& path : dropped) {
        allStaged = allStaged && Within(path, platform::CacheFolder());
        op.from.push_back(platform::IsFolderPath(path) ? platform::JoinPath(platform::WithoutTrailingSlash(path), "*.*")
                                                       : path);
    }
    op.kind = allStaged ? platform::FileOperationKind::Move : platform::FileOperationKind::Copy;
    op.to = {shownFolder};
    op.flags = platform::kFofSilent | platform::kFofAllowUndo | platform::kFofFilesOnly | platform::kFofNoConfirmMkdir;
    return op;
}

unsigned TreeDragEnterEffect(bool offersFiles, bool control)
{
    return !offersFiles ? kDropEffectNone : control ? kDropEffectCopy : kDropEffectMove;
}

unsigned TreeDragOverEffect(const TreeDragState& state)
{
    if (!state.offersFiles || state.target == TreeTarget::None || state.target == TreeTarget::Computer)
        return kDropEffectNone;
    if ((state.target == TreeTarget::Drive && !state.targetReady) || !state.targetExists)
        return kDropEffectNone;
    // Decided before the keys are looked at, so Shift can't turn camera pictures into a move.
    if (state.cameraMark)
        return kDropEffectCopy;
    unsigned effect = state.control ? kDropEffectCopy : kDropEffectMove;
    // Drives are compared only when no key forces the effect. With a known target, an unknown
    // source is refused, since there is nothing to compare it with.
    if (!state.control && !state.shift && !state.targetPath.empty()) {
        if (state.sourcePath.empty())
            return kDropEffectNone;
        if (!platform::SameDrive(state.sourcePath, state.targetPath))
            effect = kDropEffectCopy;
    }
    return effect;
}

FolderDropRefusal RefuseFolderDrop(const std::string& dragged, const std::string& target)
{
    std::string d = RealOrAsGiven(dragged), t = RealOrAsGiven(target);
    // For "/a/b" dragged, the targets "/a/b" and "/a/b/c" stop here; the target "/a" is caught by
    // the parent test below.
    if (t == d || Within(t, d))
        return FolderDropRefusal::OntoItself;
    if (platform::ParentPath(d) == t)
        return FolderDropRefusal::OntoParent;
    return FolderDropRefusal::None;
}

TreeFileDrop PlanTreeFileDrop(const std::vector<std::string>& dropped, const std::string& targetFolder, bool copy,
                              bool cameraMark, bool ownCameraDrag, bool namePictures)
{
    TreeFileDrop drop;
    platform::FileOperation& op = drop.transfer;
    bool camera = cameraMark && ownCameraDrag;
    // The mark alone forces a copy; new names, silence and deletion need our own drag as well.
    op.kind = copy || cameraMark ? platform::FileOperationKind::Copy : platform::FileOperationKind::Move;
    op.from = dropped;
    op.flags = platform::kFofNoConfirmMkdir | (camera ? platform::kFofSilent : 0u);
    for (const std::string& path : dropped)
        drop.treeChanged = drop.treeChanged || platform::IsFolderPath(path);
    if (camera && namePictures) {
        // Gives one destination per entry of op.from in the same order, which kFofMultiDestFiles
        // announces.
        op.to = DownloadDestinations(dropped, WithSlash(targetFolder));
        op.flags |= platform::kFofMultiDestFiles;
    } else {
        op.to = {targetFolder};
    }
    if (camera) {
        for (const std::string& path : dropped) {
            if (Within(path, platform::CacheFolder()))
                drop.deleteAfter.push_back(path);
        }
    }
    return drop;
}

bool RunTreeFileDrop(TreeFileDrop& drop)
{
    if (platform::RunFileOperation(drop.transfer) != 0 || drop.transfer.anyOperationsAborted)
        return false;
    // Reached only after a complete transfer, so a failed or aborted copy keeps its source files.
    if (!drop.deleteAfter.empty()) {
        platform::FileOperation remove{platform::FileOperationKind::Delete, drop.deleteAfter, {},
                                       drop.transfer.flags | platform::kFofNoConfirmation | platform::kFofNoErrorUi};
        // The deletion takes over the transfer's flags but has no destinations, so this flag must
        // go. Its result doesn't change the answer.
        remove.flags &= ~unsigned(platform::kFofMultiDestFiles);
        platform::RunFileOperation(remove);
    }
    return true;
}
