/*
 * Checks which files of a folder tree become catalog items, and who owns an item once it is taken
 * out. The disk test builds a small tree with hidden entries, a file that is no picture and a link
 * loop, then opens it with and without subfolders, using one catalog so that each Open must also
 * replace the items before it. The second test needs no disk and uses stub items.
 */
#include "browsefixtures.h"

#include "browse/model/cdiskcatalogmanager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

// Sorted because a directory gives its entries in no fixed order.
std::vector<std::string> Names(const CCatalogManager& catalog)
{
    std::vector<std::string> names;
    for (GQXDocumentFile* item : catalog.Items()) {
        GQString path;
        item->GetPath(path);
        names.push_back(path.CStr());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(CDiskCatalogManager, PicturesAreItemsAndSubfoldersOnlyWhenAsked)
{
    browsetest::RegisterPictureTypes();
    std::string folder = zvtest::TestHome() + "pictures";
    browsetest::WriteJpeg(folder + "/a.jpg", 16, 12);
    browsetest::WriteJpeg(folder + "/.hidden.jpg", 16, 12);
    browsetest::WriteJpeg(folder + "/sub/b.jpg", 16, 12);
    browsetest::WriteJpeg(folder + "/sub/.dotfolder/c.jpg", 16, 12);
    ASSERT_TRUE(zvtest::WriteFile(folder + "/x.jpg", "not a picture at all"));
    // A link back up would make a scan that follows links endless.
    ASSERT_EQ(symlink(folder.c_str(), (folder + "/sub/loop").c_str()), 0);

    CDiskCatalogManager catalog;
    EXPECT_EQ(catalog.Open(folder.c_str(), false), 0);
    EXPECT_EQ(Names(catalog), (std::vector<std::string> {folder + "/a.jpg"}));
    EXPECT_EQ(catalog.GetCount(), 1);

    EXPECT_EQ(catalog.Open(folder.c_str(), true), 0);
    EXPECT_EQ(Names(catalog), (std::vector<std::string> {folder + "/a.jpg", folder + "/sub/b.jpg"}));
    // The count includes what the items leave out, the text file and the link, but not the hidden
    // entries.
    EXPECT_EQ(catalog.CountFiles(folder, true), 4) << "a.jpg, x.jpg, sub/b.jpg and the link";

    // Emptied, an unreadable folder and a missing one give no items.
    std::string empty = zvtest::TestHome() + "empty";
    ASSERT_EQ(system(("mkdir -p '" + empty + "'").c_str()), 0);
    EXPECT_EQ(catalog.Open(empty.c_str(), true), 0);
    EXPECT_EQ(catalog.GetCount(), 0);
    // A missing folder gives the same 0 as an empty one, so the result does not tell them apart.
    EXPECT_EQ(catalog.Open((zvtest::TestHome() + "missing").c_str(), false), 0);
    EXPECT_EQ(catalog.GetCount(), 0);
}

TEST(CCatalogManager, RemovedItemIsTheCallersAndDeleteAllLeavesIt)
{
    CCatalogManager catalog;
    auto* kept = new browsetest::StubItem("kept.jpg", 1);
    catalog.Add(kept);
    catalog.Add(new browsetest::StubItem("other.jpg", 1));
    catalog.Remove(kept);
    EXPECT_EQ(catalog.GetCount(), 1);
    // Deletes the items still listed, here "other.jpg". The removed one is not touched: its name
    // can be read afterwards and the test has to free it.
    catalog.DeleteAll();
    EXPECT_EQ(catalog.GetCount(), 0);
    EXPECT_EQ(kept->name, "kept.jpg");
    delete kept;
}
