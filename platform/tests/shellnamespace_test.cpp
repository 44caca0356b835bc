/*
 * Builds a small home folder and a faked card drive, then walks the shell tree from the desktop
 * through ChildrenOf. The tests check which items appear and in what order, their attributes, and
 * that paths and id lists convert into each other. Renaming is tried last, with names that must be
 * refused. The folders and mounts belong to the fixture, so each test starts from the same tree.
 */
#include "shellnamespace.h"
#include "shelltesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

using namespace platform;
using shelltest::FakeMounts;
using shelltest::MakeFolder;

namespace {

std::vector<std::string> Names(const std::vector<ShellItem>& items)
{
    std::vector<std::string> names;
    for (const ShellItem& item : items)
        names.push_back(item.name);
    return names;
}

// The result points into the given list and is valid only while that list lives unchanged; null
// means no item has the name.
const ShellItem* Find(const std::vector<ShellItem>& items, const std::string& name)
{
    for (const ShellItem& item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// A desktop with folders A (holding only a hidden folder), b (empty) and .hidden, a file and a
// link to a folder; a documents folder; a card drive.
struct ShellNamespace : ::testing::Test {
    ShellNamespace()
    {
        // Parents stand before their children, so each folder finds its parent in place.
        for (const char* folder : {"Desktop", "Desktop/A", "Desktop/A/.x", "Desktop/b", "Desktop/.hidden", "Documents",
                                   "Documents/Letters", "card", "card/DCIM", "card/DCIM/100"})
            MakeFolder(home + folder);
        zvtest::WriteFile(home + "Desktop/f.jpg", "x");
        ::symlink((home + "Documents").c_str(), (home + "Desktop/link").c_str());
    }
    // Must stay above mounts: members are initialised in the order of declaration, and the card's
    // mount point is built from home.
    const std::string home = zvtest::TestHome();
    FakeMounts mounts{{{home + "card", "vfat"}}};
};

} // namespace

TEST_F(ShellNamespace, DesktopHoldsDocumentsComputerAndItsFolders)
{
    ShellItem desktop = DesktopItem();
    EXPECT_EQ(desktop.name, "Desktop");
    EXPECT_EQ(desktop.path, home + "Desktop");
    // The desktop is the root, so its absolute list holds no ids at all.
    EXPECT_EQ(desktop.absolute, ItemIdListOf({}));

    std::vector<ShellItem> children = ChildrenOf(desktop);
    // Hidden folders are listed, files and links are not; names in order ignoring case.
    EXPECT_EQ(Names(children), (std::vector<std::string>{"Documents", "Computer", ".hidden", "A", "b"}));
    EXPECT_EQ(children[0].kind, ShellItemKind::Documents);
    EXPECT_EQ(children[0].path, home + "Documents");
    EXPECT_TRUE(children[0].attributes & kShellHasSubfolder);
    EXPECT_EQ(children[1].kind, ShellItemKind::Computer);
    EXPECT_EQ(children[1].path, "");
    // Computer has no folder of its own, hence the empty path, but file system items lie below it.
    EXPECT_FALSE(children[1].attributes & kShellFileSystem);
    EXPECT_TRUE(children[1].attributes & kShellFileSystemAncestor);

    const ShellItem* a = Find(children, "A");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->attributes & kShellHasSubfolder) << "a hidden subfolder still gives a button";
    EXPECT_TRUE(a->attributes & kShellCanRename);
    EXPECT_FALSE(Find(children, "b")->attributes & kShellHasSubfolder);
    EXPECT_FALSE(Find(children, ".hidden")->attributes & kShellHasSubfolder);
    EXPECT_TRUE(HasSubfolders(home + "Desktop/A"));
    EXPECT_FALSE(HasSubfolders(home + "Desktop/b"));
    EXPECT_TRUE(HasSubfolders("/"));
}

TEST_F(ShellNamespace, RootLabelIsTheDesktopFoldersNameOrDesktop)
{
    ::setenv("XDG_DESKTOP_DIR", (home + "Schreibtisch").c_str(), 1);
    MakeFolder(home + "Schreibtisch");
    // The environment is read again on each call, so the new folder shows up at once.
    EXPECT_EQ(DesktopItem().name, "Schreibtisch");
    ::setenv("XDG_DESKTOP_DIR", (home + "missing").c_str(), 1);
    ::rmdir((home + "Schreibtisch").c_str());
    ASSERT_EQ(::system(("rm -rf '" + home + "Desktop'").c_str()), 0);
    // No desktop folder: the desktop is the home folder, unnamed; its documents folder is listed once.
    EXPECT_EQ(DesktopItem().name, "Desktop");
    std::vector<std::string> names = Names(ChildrenOf(DesktopItem()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Documents"), 1) << ::testing::PrintToString(names);
}

TEST_F(ShellNamespace, ComputerHoldsOneDrivePerRealFileSystem)
{
    // Index 1 is Computer, which follows Documents among the desktop's children.
    std::vector<ShellItem> drives = ChildrenOf(ChildrenOf(DesktopItem())[1]);
    // The fixture names only the card; the root file system appears beside it as a drive.
    ASSERT_EQ(Names(drives), (std::vector<std::string>{"File System", "card"}));
    EXPECT_EQ(drives[1].kind, ShellItemKind::Drive);
    EXPECT_EQ(drives[1].path, home + "card");
    EXPECT_TRUE(drives[1].attributes & kShellHasSubfolder);
    std::vector<ShellItem> dcim = ChildrenOf(drives[1]);
    ASSERT_EQ(Names(dcim), std::vector<std::string>{"DCIM"});
    EXPECT_EQ(dcim[0].path, home + "card/DCIM");
}

// Every item's id list gives back its path, and a folder's path gives the list of the drive walk.
TEST_F(ShellNamespace, IdListsAndPathsRoundTrip)
{
    std::vector<ShellItem> walk{DesktopItem()};
    // A breadth-first walk over a list that grows as it runs, so it goes by index: push_back may
    // move the items and spoil iterators. The limit of 40 is tested between items, so the last one
    // may overshoot it.
    for (std::size_t i = 0; i < walk.size() && walk.size() < 40; ++i) {
        if (walk[i].kind == ShellItemKind::Drive && walk[i].path == "/")
            continue;  // the whole disk is more than this test needs
        for (ShellItem& child : ChildrenOf(walk[i]))
            walk.push_back(std::move(child));
    }
    // The fixture alone gives 12: the desktop, its 5 children, Letters, .x, 2 drives, DCIM and
    // 100. Fewer would mean that the walk missed a branch.
    ASSERT_GE(walk.size(), 12u);
    for (const ShellItem& item : walk)
        EXPECT_EQ(PathFromIdList(item.absolute), item.path) << item.name;

    ItemIdList list;
    ASSERT_TRUE(IdListFromPath(home + "card/DCIM/100/", list));
    // The length 9 is given because the id begins with a NUL, which would otherwise end the string
    // at once. The drive's id is its whole mount point, the later ones are single names, and the
    // closing slash leaves no id.
    EXPECT_EQ(ItemIdsOf(list), (std::vector<std::string>{std::string("\0computer", 9), home + "card", "DCIM", "100"}));
    EXPECT_EQ(PathFromIdList(list), home + "card/DCIM/100");
    // The dot parts are resolved before the list is built: A/../b becomes b.
    ASSERT_TRUE(IdListFromPath(home + "Desktop/./A/../b", list));
    EXPECT_EQ(PathFromIdList(list), home + "Desktop/b");
    EXPECT_EQ(ItemIdsOf(list)[1], "/") << "outside the card the root drive holds it";
    ASSERT_TRUE(IdListFromPath("", list));
    EXPECT_EQ(list, ItemIdListOf({}));
    EXPECT_FALSE(IdListFromPath(home + "missing", list));
    EXPECT_FALSE(IdListFromPath(home + "Desktop/f.jpg", list));
    EXPECT_FALSE(IdListFromPath("relative", list));
    // Lists that name nothing.
    EXPECT_EQ(PathFromIdList(ItemIdListOf({std::string("\0computer", 9)})), "");
    // An id must be a single name, so one with a slash in it leads nowhere.
    EXPECT_EQ(PathFromIdList(ItemIdListOf({"a/b"})), "");
    EXPECT_EQ(PathFromIdList({}), "");
}

TEST_F(ShellNamespace, RenameNeverReplaces)
{
    std::vector<ShellItem> children = ChildrenOf(DesktopItem());
    // Refers into children, which therefore has to stay alive and unchanged during the rename.
    const ShellItem& b = *Find(children, "b");
    ShellItem renamed;
    ASSERT_TRUE(RenameShellItem(b, "c d", renamed));
    EXPECT_EQ(renamed.path, home + "Desktop/c d");
    EXPECT_EQ(renamed.name, "c d");
    // The id list must follow the new name as well, or later lookups would go to the old folder.
    EXPECT_EQ(PathFromIdList(renamed.absolute), renamed.path);
    EXPECT_EQ(access(renamed.path.c_str(), F_OK), 0);

    // A is a folder and f.jpg a file, and both block the name alike. The other three are no usable
    // folder names and give EINVAL.
    const std::pair<std::string, int> refused[] = {{"A", EEXIST}, {"f.jpg", EEXIST}, {"", EINVAL},
                                                   {"x/y", EINVAL}, {"..", EINVAL}};
    for (const auto& [name, error] : refused) {
        errno = 0;
        // The same item is source and result, so a refusal must leave it untouched; the next round
        // and the check after the loop still use its path.
        EXPECT_FALSE(RenameShellItem(renamed, name, renamed)) << name;
        EXPECT_EQ(errno, error) << name;
    }
    EXPECT_EQ(access(renamed.path.c_str(), F_OK), 0);
    EXPECT_FALSE(RenameShellItem(children[0], "Docs", renamed)) << "special items keep their names";
}
