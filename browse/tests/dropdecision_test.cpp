/*
 * Checks what a drag over the folder tree or the contact sheet is answered with, and what the drop
 * then does to the files. The first two tests compare plain answers computed from a state struct
 * or a pair of paths. The later ones take a plan from SheetDropOperation or PlanTreeFileDrop, look
 * at it, then carry it out with RunFileOperation or RunTreeFileDrop and read the folders back.
 * Planning and running are separate steps, so a test can check the kind of transfer before any
 * file is touched. The fixture gives the tests real folders, because the rules depend on file
 * systems and existing files.
 */
#include "browsefixtures.h"

#include "browse/model/dropdecision.h"
#include "platform/files/folders.h"
#include "platform/files/mounttable.h"
#include "platform/files/pathparts.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// home/a (with x.jpg), home/b, and a folder on another file system when there is one.
struct DropDecision : ::testing::Test {
    // The parent "a" comes before "a/sub" because mkdir makes one level at a time. The paths are
    // joined without a separator, so home has to end in a slash.
    DropDecision()
    {
        for (const char* folder : {"a", "a/sub", "b"})
            ::mkdir((home + folder).c_str(), 0700);
        zvtest::WriteFile(home + "a/x.jpg", "x");
        // An empty other means there is no second file system to test with, and TreeEffects then
        // leaves out its cross-system checks. A folder that could not be made here also counts as
        // none.
        if (::mkdir(other.c_str(), 0700) != 0 || platform::SameDrive(other, home))
            other.clear();
    }
    ~DropDecision() override
    {
        // A non-empty name means this fixture made the folder itself, so it may be removed with
        // whatever is in it.
        if (!other.empty())
            std::system(("rm -rf '" + other + "'").c_str());
    }
    browsetest::QuelvarStrings strings;
    zvtest::ScriptedMessages messages;
    const std::string home = zvtest::TestHome();
    // The process id keeps test programs running at the same time out of each other's folder.
    std::string other = "/dev/shm/zvtest-drop-" + std::to_string(::getpid());
};

} // namespace

TEST_F(DropDecision, TreeEffects)
{
    // The base state is a drop that moves: source and target both lie under home, so on one file
    // system. The fields not set here keep their defaults, and the first row shows that those
    // defaults allow a drop.
    TreeDragState base;
    base.offersFiles = true;
    base.target = TreeTarget::Folder;
    base.targetPath = home + "b";
    base.sourcePath = home + "a/x.jpg";
    struct Case {
        const char* what;
        // Applied to a copy of base, so a row names just the fields in which it differs.
        std::function<void(TreeDragState&)> change;
        unsigned effect;
    } cases[] = {
        {"same file system moves", [](TreeDragState&) {}, kDropEffectMove},
        {"Ctrl copies", [](TreeDragState& s) { s.control = true; }, kDropEffectCopy},
        {"Shift moves", [](TreeDragState& s) { s.shift = true; }, kDropEffectMove},
        {"camera pictures are copied", [](TreeDragState& s) { s.cameraMark = true; }, kDropEffectCopy},
        {"camera pictures not yet written", [](TreeDragState& s) { s.cameraMark = true; s.sourcePath.clear(); }, kDropEffectCopy},
        {"camera pictures with Shift", [](TreeDragState& s) { s.cameraMark = true; s.shift = true; }, kDropEffectCopy},
        {"no files", [](TreeDragState& s) { s.offersFiles = false; }, kDropEffectNone},
        {"no target", [](TreeDragState& s) { s.target = TreeTarget::None; }, kDropEffectNone},
        {"the computer", [](TreeDragState& s) { s.target = TreeTarget::Computer; }, kDropEffectNone},
        {"a drive not ready", [](TreeDragState& s) { s.target = TreeTarget::Drive; s.targetReady = false; }, kDropEffectNone},
        {"a ready drive", [](TreeDragState& s) { s.target = TreeTarget::Drive; }, kDropEffectMove},
        {"a folder that is gone", [](TreeDragState& s) { s.targetExists = false; }, kDropEffectNone},
        {"no source path", [](TreeDragState& s) { s.sourcePath.clear(); }, kDropEffectNone},
    };
    for (const Case& c : cases) {
        TreeDragState s = base;
        c.change(s);
        EXPECT_EQ(TreeDragOverEffect(s), c.effect) << c.what;
    }
    // Without keys a different file system turns the move into a copy. The second check keeps that
    // target and adds Shift, which shows that the key outweighs the file system.
    if (!other.empty()) {
        TreeDragState s = base;
        s.targetPath = other;
        EXPECT_EQ(TreeDragOverEffect(s), kDropEffectCopy) << "another file system copies";
        s.shift = true;
        EXPECT_EQ(TreeDragOverEffect(s), kDropEffectMove) << "Shift moves even there";
    }
    // The first argument decides whether anything is accepted, the second turns the move into a
    // copy. With the first false the second makes no difference.
    EXPECT_EQ(TreeDragEnterEffect(true, false), kDropEffectMove);
    EXPECT_EQ(TreeDragEnterEffect(true, true), kDropEffectCopy);
    EXPECT_EQ(TreeDragEnterEffect(false, true), kDropEffectNone);

    // The sheet always copies, whatever keys are held; no folder shown or no file: nothing.
    EXPECT_EQ(SheetDragEnterEffect(true), kDropEffectCopy);
    EXPECT_EQ(SheetDragEnterEffect(false), kDropEffectNone);
    EXPECT_EQ(SheetDragOverEffect(true, home + "b"), kDropEffectCopy);
    EXPECT_EQ(SheetDragOverEffect(false, home + "b"), kDropEffectNone);
    EXPECT_EQ(SheetDragOverEffect(true, ""), kDropEffectNone);
}

TEST_F(DropDecision, AFolderOntoItselfItsTreeOrItsParent)
{
    // A target inside the dragged folder counts as the folder itself, and a closing slash on
    // either path changes nothing. The last row guards against comparing bare text: "ab" begins
    // with "a" but is a different folder, so the drop is allowed.
    const std::tuple<std::string, std::string, FolderDropRefusal> cases[] = {
        {home + "a", home + "a", FolderDropRefusal::OntoItself},
        {home + "a", home + "a/sub", FolderDropRefusal::OntoItself},
        {home + "a/", home + "a/sub/", FolderDropRefusal::OntoItself},
        {home + "a/sub", home + "a", FolderDropRefusal::OntoParent},
        {home + "a", home + "b", FolderDropRefusal::None},
        {home + "a/sub", home + "b", FolderDropRefusal::None},
        {home + "a", home + "ab", FolderDropRefusal::None},
    };
    for (const auto& [dragged, target, refusal] : cases)
        EXPECT_EQ(RefuseFolderDrop(dragged, target), refusal) << dragged << " onto " << target;
}

TEST_F(DropDecision, OnASheetFoldersGiveTheirFilesFlatAndAFileOnItsOwnFolderStaysWhole)
{
    // This file lies one level below the dropped folder. It is missing from the expected list
    // further down, because a folder gives the files directly in it and not those of its
    // subfolders.
    zvtest::WriteFile(home + "a/sub/deep.jpg", "d");
    zvtest::WriteFile(home + "one.jpg", "1");
    platform::FileOperation op = SheetDropOperation({home + "one.jpg", home + "a"}, home + "b", false);
    EXPECT_EQ(op.kind, platform::FileOperationKind::Copy);
    EXPECT_EQ(platform::RunFileOperation(op), 0);
    EXPECT_EQ(zvtest::FilesIn(home + "b"), (std::vector<std::string>{"one.jpg", "x.jpg"}));
    EXPECT_TRUE(Exists(home + "a/x.jpg"));

    // Copying a file onto itself has to fail before the target is opened for writing. The content
    // is compared, not just the existence, since an emptied file would still exist.
    op = SheetDropOperation({home + "a/x.jpg"}, home + "a", false);
    EXPECT_NE(platform::RunFileOperation(op), 0);
    EXPECT_EQ(zvtest::ReadFile(home + "a/x.jpg"), "x");

    // Our own camera drag moves its pictures from where it wrote them; anything else copies.
    std::string staged = platform::CacheFolder() + "drop1/";
    ::mkdir(staged.c_str(), 0700);
    zvtest::WriteFile(staged + "PIC00001.JPG", "p");
    // A move needs both the last argument and a source below the cache folder. The next two lines
    // take away one condition each and get a copy.
    EXPECT_EQ(SheetDropOperation({staged + "PIC00001.JPG"}, home + "b", true).kind, platform::FileOperationKind::Move);
    EXPECT_EQ(SheetDropOperation({staged + "PIC00001.JPG"}, home + "b", false).kind, platform::FileOperationKind::Copy);
    EXPECT_EQ(SheetDropOperation({home + "one.jpg"}, home + "b", true).kind, platform::FileOperationKind::Copy);
}

// Camera pictures written for our own drag, "Name Setting" 1, into a folder holding PIC00007.JPG.
TEST_F(DropDecision, CameraPicturesOfOurOwnDragAreNamedAndTheirFilesRemoved)
{
    std::string staged = platform::CacheFolder() + "drop2/";
    ::mkdir(staged.c_str(), 0700);
    std::vector<std::string> dropped;
    // DSC2.JPG and DSC2.WAV share a base name, so they have to end up under the same number. Each
    // file contains its own name, which later shows where a renamed file came from.
    for (const char* name : {"DSC1.JPG", "DSC2.JPG", "DSC2.WAV", "DSC3.JPG"}) {
        zvtest::WriteFile(staged + name, name);
        dropped.push_back(staged + name);
    }
    zvtest::WriteFile(home + "b/PIC00007.JPG", "7");

    // In the first row numbering goes on after the PIC00007 already in b: DSC1 becomes 8, DSC2 and
    // its sound both 9, DSC3 10, and the sound's extension turns to lower case. The third row also
    // asks for naming, but files that are not ours keep their names and stay where they were.
    struct Case {
        const char* what;
        bool own, name;
        std::vector<std::string> files;  // b afterwards
        bool stagedLeft;
    } cases[] = {
        {"ours, named", true, true, {"PIC00007.JPG", "PIC00008.JPG", "PIC00009.JPG", "PIC00009.wav", "PIC00010.JPG"}, false},
        {"ours, names kept", true, false, {"DSC1.JPG", "DSC2.JPG", "DSC2.WAV", "DSC3.JPG", "PIC00007.JPG"}, false},
        {"another program's", false, true, {"DSC1.JPG", "DSC2.JPG", "DSC2.WAV", "DSC3.JPG", "PIC00007.JPG"}, true},
    };
    for (const Case& c : cases) {
        // Puts b back to the one numbered picture. Otherwise the files of the row before would
        // stay in the listing and push the numbers up. The -r keeps rm from running when there is
        // nothing to delete, as in the first pass.
        std::system(("cd '" + home + "b' && ls | grep -v PIC00007.JPG | xargs -r rm").c_str());
        // Written again for each row, because a drop of our own removes its staged files.
        for (const std::string& path : dropped)
            zvtest::WriteFile(path, platform::LastPathPart(path));
        // The third argument asks for a copy and is false here, yet the plan is a copy. Plain
        // files with the same false are moved, as the last test shows. The staged files go
        // afterwards, through deleteAfter.
        TreeFileDrop drop = PlanTreeFileDrop(dropped, home + "b", false, true, c.own, c.name);
        EXPECT_EQ(drop.transfer.kind, platform::FileOperationKind::Copy) << c.what;
        EXPECT_TRUE(RunTreeFileDrop(drop)) << c.what;
        EXPECT_EQ(zvtest::FilesIn(home + "b"), c.files) << c.what;
        EXPECT_EQ(Exists(staged + "DSC1.JPG"), c.stagedLeft) << c.what;
        if (c.own && c.name) {
            EXPECT_EQ(zvtest::ReadFile(home + "b/PIC00009.wav"), "DSC2.WAV");
        }
    }

    // A copy that fails deletes nothing.
    TreeFileDrop failing = PlanTreeFileDrop(dropped, home + "missing", false, true, true, true);
    EXPECT_FALSE(RunTreeFileDrop(failing));
    EXPECT_TRUE(Exists(staged + "DSC1.JPG"));
    // Files outside the cache folder are never deleted, even in our own camera drag.
    EXPECT_TRUE(PlanTreeFileDrop({home + "a/x.jpg"}, home + "b", true, true, true, false).deleteAfter.empty());
}

TEST_F(DropDecision, PlainFilesMoveOrCopyAndAFolderChangesTheTree)
{
    // The last argument asks for new names, but x.jpg keeps its name since it is no camera
    // picture.
    TreeFileDrop drop = PlanTreeFileDrop({home + "a/x.jpg"}, home + "b", false, false, false, true);
    EXPECT_FALSE(drop.treeChanged);
    EXPECT_TRUE(RunTreeFileDrop(drop));
    EXPECT_FALSE(Exists(home + "a/x.jpg"));
    EXPECT_TRUE(Exists(home + "b/x.jpg"));
    // By now x.jpg has left "a", which still holds sub. On the tree a dropped folder arrives as a
    // folder with its subfolders, not as loose files as on the sheet, so the tree has to be told.
    drop = PlanTreeFileDrop({home + "a"}, home + "b", true, false, false, false);
    EXPECT_TRUE(drop.treeChanged);
    EXPECT_TRUE(RunTreeFileDrop(drop));
    EXPECT_TRUE(Exists(home + "b/a/sub"));
    EXPECT_TRUE(Exists(home + "a/sub"));
}
