/*
 * Drives the contact sheet's model without a window, over real files in a test home folder.
 * Opening a folder fills the catalog, sorting sets a display order of its own, and DiskSheet
 * records the redraws, forgotten items and titles that views would receive. The tests change files
 * behind the sheet's back to see when it reads them again, step the idle work by hand to get
 * thumbnails, and ask for a scan from inside a scan. The thumbnail cache is shared by the whole
 * process, so tests that depend on its contents clear it first.
 */
#include "browsefixtures.h"

#include "browse/model/cdiskcatalogmanager.h"
#include "browse/model/contactsheetmodel.h"
#include "browse/model/thumbnailcache.h"
#include "imaging/image/gqximage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <sys/stat.h>

using browsetest::StubItem;
using platform::MessageAnswer;

namespace {

// A sheet over a disk catalog that records what it tells its views.
class DiskSheet : public ContactSheetModel {
public:
    void CreateCatalogManager() override
    {
        // A catalog that is already set stays, so one passed to UseCatalog is not replaced by a
        // plain disk catalog.
        if (!Catalog())
            SetCatalog(std::make_unique<CDiskCatalogManager>());
    }
    // Falls back to kind 2, by name, as long as the base class answers 0.
    unsigned GetSortKind() override { return ContactSheetModel::GetSortKind() ? ContactSheetModel::GetSortKind() : 2; }
    void RedrawItem(Item* item) override { redrawn.push_back(item); }
    void ForgetItem(Item* item) override
    {
        // The item is still whole and still listed while the views let go of it.
        GQString name;
        item->GetFileName(name);
        forgotten.push_back(name.CStr());
        // An item deleted before its views let go of it would no longer be found here.
        EXPECT_NE(IndexInDisplay(item), -1);
    }
    void SetTitles(const std::string& title) override { this->title = title; }
    void UseCatalog(std::unique_ptr<CCatalogManager> catalog) { SetCatalog(std::move(catalog)); }

    std::vector<Item*> redrawn;
    std::vector<std::string> forgotten;
    std::string title;
};

class ContactSheetModelTest : public ::testing::Test {
protected:
    void SetUp() override { browsetest::RegisterPictureTypes(); }
    std::string Picture(const std::string& name, int width = 16, int height = 12)
    {
        return browsetest::WriteJpeg(folder + name, width, height);
    }
    std::vector<std::string> DisplayNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < sheet.ItemCount(); ++i) {
            GQString name;
            sheet.GetItem(i)->GetFileName(name);
            names.push_back(name.CStr());
        }
        return names;
    }

    browsetest::QuelvarStrings strings;
    browsetest::RecordingShell shell;
    std::string folder = zvtest::TestHome() + "pictures/";
    DiskSheet sheet;
};

} // namespace

TEST_F(ContactSheetModelTest, OpenListsThePicturesSortedAndTellsTheCount)
{
    Picture("c.jpg");
    Picture("A.jpg");
    Picture("b.jpg");
    EXPECT_EQ(sheet.Open((folder).c_str(), false), 1);
    EXPECT_EQ(sheet.FolderPath().CStr(), folder.substr(0, folder.size() - 1)) << "the trailing separator goes";
    EXPECT_EQ(sheet.title, folder.substr(0, folder.size() - 1));
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"A.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(shell.status[1], "Folder contains 3 images");
    // For names the 0x8000 bit gives the descending order, while below 0x8003 and 0x8004 put the
    // smallest and the oldest first.
    sheet.SetSortKind(0x8002);
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"c.jpg", "b.jpg", "A.jpg"}));
    EXPECT_EQ(sheet.IndexInDisplay(sheet.GetItem(2)), 2);
    // An index past the end gives null, not an error.
    EXPECT_EQ(sheet.GetItem(3), nullptr);

    EXPECT_EQ(sheet.Open((zvtest::TestHome() + "nothing").c_str(), false), 1);
    EXPECT_EQ(sheet.ItemCount(), 0);
    EXPECT_EQ(shell.status[1], "Folder contains 0 images");
}

// A sort reads each file's size and times as they are then, whatever changed
// since the folder was scanned, in the folder and in its subfolders alike.
TEST_F(ContactSheetModelTest, EverySortReadsTheFilesAsTheyAreNow)
{
    // Zero bytes added behind the picture change its size and leave the picture data alone.
    auto pad = [this](const std::string& name, std::size_t bytes) {
        std::string path = folder + name;
        ASSERT_TRUE(zvtest::WriteFile(path, zvtest::ReadFile(path) + std::string(bytes, '\0')));
    };
    for (const char* name : {"a.jpg", "sub/b.jpg", "c.jpg", "sub/d.jpg"})
        Picture(name);
    // The paddings of 300, 200, 100 and 0 bytes set the order d, c, b, a.
    pad("a.jpg", 300);
    pad("sub/b.jpg", 200);
    pad("c.jpg", 100);
    sheet.Open(folder.c_str(), true);
    sheet.SetSortKind(0x8003); // smallest first
    ASSERT_EQ(DisplayNames(), (std::vector<std::string> {"d.jpg", "c.jpg", "b.jpg", "a.jpg"}));

    // Behind the sheet: d grows past the others, c's name changes case (found
    // ignoring case), b goes (its size reads as 0).
    pad("sub/d.jpg", 1000);
    ASSERT_EQ(std::rename((folder + "c.jpg").c_str(), (folder + "C.JPG").c_str()), 0);
    ASSERT_EQ(std::remove((folder + "sub/b.jpg").c_str()), 0);
    sheet.Sort();
    // The sizes now rank b as missing, c with 100 added bytes, a with 300 and d with 1000. The
    // sheet still shows "c.jpg", since a sort reads the files again but does not rename items.
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));

    const std::time_t day = 1700000000;
    browsetest::SetModified(folder + "a.jpg", day + 3);
    browsetest::SetModified(folder + "C.JPG", day + 1);
    browsetest::SetModified(folder + "sub/d.jpg", day + 2);
    sheet.SetSortKind(0x8004); // oldest first
    // The missing b has no time and comes first, then c, d and a at one, two and three seconds
    // past the day.
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"b.jpg", "c.jpg", "d.jpg", "a.jpg"}));
    // Only a's time changes, and a plain Sort under the same kind has to notice it.
    browsetest::SetModified(folder + "a.jpg", day);
    sheet.Sort();
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"b.jpg", "a.jpg", "c.jpg", "d.jpg"}));
}

TEST_F(ContactSheetModelTest, SelectionCountsAndRedraws)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Picture(name);
    sheet.Open(folder.c_str(), false);
    GQXDocumentFile *a = sheet.GetItem(0), *b = sheet.GetItem(1), *c = sheet.GetItem(2);

    sheet.Select(a);
    sheet.Select(a);
    EXPECT_EQ(sheet.GetSelectedCount(), 1) << "selecting a selected item changes nothing";
    sheet.Deselect(b);
    EXPECT_EQ(sheet.GetSelectedCount(), 1) << "deselecting an unselected item changes nothing";
    // One redraw for four calls' worth of checks: only the first Select changed anything.
    EXPECT_EQ(sheet.redrawn, (std::vector<GQXDocumentFile*> {a}));
    sheet.AddToSelection(c);
    sheet.SelectAll();
    EXPECT_EQ(sheet.GetSelectedCount(), 3);
    // a and c were already selected; SelectAll must not list them twice or leave them ahead of b.
    EXPECT_EQ(sheet.Selection(), sheet.AllItems()) << "each once, in catalog order";
    sheet.redrawn.clear();
    sheet.SelectNone();
    EXPECT_EQ(sheet.GetSelectedCount(), 0);
    EXPECT_EQ(sheet.redrawn.size(), 3u);
    EXPECT_FALSE(sheet.IsSelected(a));
}

TEST_F(ContactSheetModelTest, MoveItemChangesOnlyTheDisplayOrder)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        Picture(name);
    sheet.Open(folder.c_str(), false);
    // The cases build on each other, each starting from the order the last one left. A move to the
    // item's own place or from an invalid index changes nothing.
    const std::tuple<int, int, std::vector<std::string>> cases[] = {
        {0, 2, {"b.jpg", "a.jpg", "c.jpg", "d.jpg"}}, // before index 2: from < to lands at to - 1
        {3, 0, {"d.jpg", "b.jpg", "a.jpg", "c.jpg"}},
        {1, 1, {"d.jpg", "b.jpg", "a.jpg", "c.jpg"}},
        {0, 4, {"b.jpg", "a.jpg", "c.jpg", "d.jpg"}}, // past the last cell
        {-1, 2, {"b.jpg", "a.jpg", "c.jpg", "d.jpg"}},
    };
    for (const auto& [from, to, expected] : cases) {
        sheet.MoveItem(from, to);
        EXPECT_EQ(DisplayNames(), expected) << from << " -> " << to;
    }
    // Moves are not lasting: the next sort restores the order by name.
    sheet.Sort();
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
}

TEST_F(ContactSheetModelTest, ColumnTexts)
{
    Picture("first.jpg");
    // Sizes are rounded up to whole K: 1 byte and 1024 bytes both give 1K, 1025 give 2K, and only
    // an empty file gives 0K.
    const std::pair<std::string, std::string> sizes[] = {{"", "0K"}, {"x", "1K"}, {std::string(1024, 'x'), "1K"},
                                                        {std::string(1025, 'x'), "2K"}};
    for (const auto& [bytes, text] : sizes) {
        ASSERT_TRUE(zvtest::WriteFile(folder + "sized", bytes));
        GQXDiskFile file {GQPathString((folder + "sized").c_str())};
        std::unique_ptr<GQXDocumentFile> item(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile());
        item->SetFile(&file);
        GQString out;
        EXPECT_TRUE(ContactSheetModel::FormatColumnText(3, item.get(), out));
        EXPECT_STREQ(out.CStr(), text.c_str()) << bytes.size();
    }

    std::string path = Picture("IMG 1.jpg", 40, 30);
    GQXDiskFile file {GQPathString(path.c_str())};
    std::unique_ptr<GQXDocumentFile> item = CreateDocumentFile(&file, FileTypePictureMask, true, true);
    ASSERT_TRUE(item);
    const std::pair<int, const char*> texts[] = {
        {0, "JPEG"}, {1, "16.7 million colors"}, {2, "40 x 30"}, {10, "IMG 1.jpg"}, {17, "No"},
    };
    for (auto [id, text] : texts) {
        GQString out;
        EXPECT_TRUE(ContactSheetModel::FormatColumnText(id, item.get(), out)) << id;
        EXPECT_STREQ(out.CStr(), text) << id;
    }
    GQString folderText;
    EXPECT_TRUE(ContactSheetModel::FormatColumnText(13, item.get(), folderText));
    // Compares only the beginning, so a closing separator would be accepted too.
    EXPECT_EQ(std::string(folderText.CStr()).rfind(zvtest::TestHome() + "pictures", 0), 0u) << folderText.CStr();
    for (int id : {6, 9, 11, 12, 14, 16, 18, 19, -1}) {
        // Starts with text in it, so that a column without a text is seen to clear the output as
        // well as return false.
        GQString out("left over");
        EXPECT_FALSE(ContactSheetModel::FormatColumnText(id, item.get(), out)) << id;
        EXPECT_TRUE(out.IsEmpty()) << id;
    }
}

TEST_F(ContactSheetModelTest, DeletingKeepsARefusedReadOnlyFileSelectedAndTrashesTheOthers)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        Picture(name);
    // Read-only, which brings up a second question for this file alone.
    chmod((folder + "a.jpg").c_str(), 0444);
    sheet.Open(folder.c_str(), false);
    GQXDocumentFile* a = sheet.GetItem(0);
    for (int i : {0, 1, 2})
        sheet.Select(sheet.GetItem(i));

    zvtest::ScriptedMessages messages;
    // Answers are used in the order the messages appear, so both have to be queued before the
    // call.
    messages.Answer(MessageAnswer::Yes); // delete the three
    messages.Answer(MessageAnswer::No);  // but keep the read-only one
    EXPECT_EQ(sheet.DeleteSelected(), 2);

    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].id, 41463u);
    EXPECT_EQ(messages.shown[0].text, "Delete the 3 selected file(s)?");
    EXPECT_EQ(messages.shown[0].caption, "Delete Files");
    EXPECT_EQ(messages.shown[1].id, 8038u);
    // The refused file stays selected, so a second delete would ask about it again; the last step
    // here relies on that.
    EXPECT_EQ(sheet.Selection(), (std::vector<GQXDocumentFile*> {a}));
    EXPECT_EQ(sheet.GetSelectedCount(), 1);
    EXPECT_EQ(sheet.ItemCount(), 2);
    EXPECT_EQ(DisplayNames(), (std::vector<std::string> {"a.jpg", "d.jpg"}));
    EXPECT_EQ(sheet.forgotten, (std::vector<std::string> {"b.jpg", "c.jpg"})) << "the views let go first";
    // The trash keeps the file under files/ and a note of its old place under info/, so both have
    // to be there for a restore.
    std::string trash = zvtest::TestHome() + "data/Trash/";
    for (const char* name : {"b.jpg", "c.jpg"}) {
        EXPECT_FALSE(zvtest::ReadFile(trash + "files/" + name).empty()) << name;
        std::string info = zvtest::ReadFile(trash + "info/" + name + ".trashinfo");
        EXPECT_NE(info.find("Path=" + folder + name + "\n"), std::string::npos) << info;
    }
    EXPECT_TRUE(zvtest::ReadFile(trash + "files/a.jpg").empty());

    messages.Answer(MessageAnswer::No);
    EXPECT_EQ(sheet.DeleteSelected(), 0) << "No to the question deletes nothing";
    EXPECT_EQ(sheet.ItemCount(), 2);
}

TEST_F(ContactSheetModelTest, ACorruptPictureDoesNotHoldUpTheThumbnailsBehindIt)
{
    for (int i = 0; i < 50; ++i)
        Picture("p" + std::to_string(100 + i) + ".jpg", 320, 240);
    std::string bytes = zvtest::ReadFile(folder + "p100.jpg");
    // "p000" sorts ahead of p100 to p149, so the corrupt picture is the first in the display order
    // and all others wait behind it.
    ASSERT_TRUE(zvtest::WriteFile(folder + "p000.jpg", browsetest::Undecodable(bytes)));
    ThumbnailCache::Shared().Clear();
    sheet.Open(folder.c_str(), false);
    ASSERT_EQ(sheet.ItemCount(), 51);
    GQXDocumentFile* corrupt = sheet.GetItem(0);
    for (GQXDocumentFile* item : sheet.DisplayItems())
        EXPECT_TRUE(sheet.RequestThumbnail(item));

    int passes = 0;
    // The limit of 200 ends the loop even if a failing picture were queued again and again.
    while (sheet.OnIdleStep() && passes < 200)
        ++passes;
    EXPECT_EQ(passes, 50) << "one thumbnail a pass, the corrupt one tried once";
    for (int i = 1; i <= 50; ++i) {
        GQXImage* thumbnail = sheet.GetItem(i)->GetLoadedImage();
        ASSERT_TRUE(thumbnail) << i;
        // The 320 x 240 pictures are halved to 160 x 120, keeping their proportions.
        EXPECT_EQ(thumbnail->Width(), 160);
        EXPECT_EQ(thumbnail->Height(), 120);
    }
    EXPECT_FALSE(corrupt->GetLoadedImage());
    EXPECT_TRUE(sheet.HasFailed(corrupt));
    // The failure is remembered for the file's present state, which stops each repaint from trying
    // it again.
    EXPECT_FALSE(sheet.RequestThumbnail(corrupt)) << "not asked again while the file is as it was";
    EXPECT_TRUE(sheet.ThumbnailRequests().empty());

    // Mended, the file is tried again. (Mended within the same second, at
    // the same size, it would keep its stamp: give it a later time.)
    ASSERT_TRUE(zvtest::WriteFile(folder + "p000.jpg", bytes));
    browsetest::SetModified(folder + "p000.jpg", std::time(nullptr) + 60);
    EXPECT_TRUE(sheet.RequestThumbnail(corrupt));
    sheet.OnIdleStep();
    EXPECT_TRUE(corrupt->GetLoadedImage());
}

TEST_F(ContactSheetModelTest, RescanTakesUnchangedThumbnailsFromTheCache)
{
    Picture("a.jpg", 320, 240);
    ThumbnailCache::Shared().Clear();
    sheet.Open(folder.c_str(), false);
    sheet.RequestThumbnail(sheet.GetItem(0));
    sheet.OnIdleStep();
    ASSERT_TRUE(sheet.GetItem(0)->GetLoadedImage());
    EXPECT_GT(ThumbnailCache::Shared().Bytes(), 0u);

    // Refresh replaces the items, so pointers taken before it may not be used after it.
    sheet.Refresh();
    ASSERT_EQ(sheet.ItemCount(), 1);
    GQXDocumentFile* item = sheet.GetItem(0);
    EXPECT_FALSE(item->GetLoadedImage()) << "a new item";
    // Its pixels spoilt, yet size and time are those of the cached thumbnail.
    std::string bytes = zvtest::ReadFile(folder + "a.jpg");
    std::time_t modified = 0;
    item->GetModificationTime(modified);
    struct stat st {};
    stat((folder + "a.jpg").c_str(), &st);
    // Cannot be decoded any more, so a thumbnail that still appears can only have come from the
    // cache.
    ASSERT_TRUE(zvtest::WriteFile(folder + "a.jpg", browsetest::Undecodable(bytes)));
    // Writing the file gave it a new time; putting the old one back makes it match the cached
    // entry.
    browsetest::SetModified(folder + "a.jpg", st.st_mtime);
    EXPECT_EQ(sheet.MakeThumbnail(item), 0);
    ASSERT_TRUE(item->GetLoadedImage());
    EXPECT_EQ(item->GetLoadedImage()->Width(), 160);
}

// A disk catalog whose scan lets the sheet be asked again before it deletes the old items, and
// then has the views draw, as a progress that pumps events lets in the folder watch's timer and
// a paint.
class ReenteredCatalog : public CDiskCatalogManager {
public:
    explicit ReenteredCatalog(ContactSheetModel& sheet) : sheet_(sheet) {}
    int Scan(const GQString& path, bool withSubfolders) override
    {
        ++scans;
        // The request is cleared before it is called, so a scan started by it does not ask again
        // without end.
        if (auto ask = std::exchange(askAgain, nullptr))
            ask();
        const int result = CDiskCatalogManager::Scan(path, withSubfolders);
        for (int i = 0; i < sheet_.ItemCount(); ++i) {
            GQString name;
            sheet_.GetItem(i)->GetFileName(name);  // read freed memory had the nested call deleted it
        }
        return result;
    }
    // Called once, at the start of the next scan; empty means that the scan runs undisturbed.
    std::function<void()> askAgain;
    int scans = 0;

private:
    ContactSheetModel& sheet_;
};

TEST_F(ContactSheetModelTest, AnOpenOrRefreshAskedForDuringAScanRunsAfterIt)
{
    Picture("a.jpg");
    Picture("b.jpg");
    const std::string other = zvtest::TestHome() + "other/";
    browsetest::WriteJpeg(other + "c.jpg", 16, 12);
    struct Case {
        const char* what;
        bool open;
        std::vector<std::string> shown;
        std::string folder;
    };
    for (const Case& c : {Case {"refresh", false, {"a.jpg", "b.jpg"}, folder},
                          Case {"open of another folder", true, {"c.jpg"}, other}}) {
        SCOPED_TRACE(c.what);
        auto owned = std::make_unique<ReenteredCatalog>(sheet);
        // Borrowed: the sheet owns the catalog until the next round replaces it.
        ReenteredCatalog* catalog = owned.get();
        sheet.UseCatalog(std::move(owned));
        sheet.Open(folder.c_str(), false);
        // Leaves out the scan of the first Open, so that only the refresh and the call made during
        // it are counted.
        catalog->scans = 0;
        catalog->askAgain = [&] {
            if (c.open)
                sheet.Open(other.c_str(), false);
            else
                sheet.Refresh();
        };
        sheet.Refresh();
        EXPECT_EQ(catalog->scans, 2) << "the call asked for during the scan ran once, after it";
        // The later request decides what is shown: after an open of another folder it is that
        // folder's picture, not the one being refreshed.
        EXPECT_EQ(DisplayNames(), c.shown);
        EXPECT_EQ(sheet.FolderPath().CStr(), c.folder.substr(0, c.folder.size() - 1));
    }
}

TEST(ThumbnailCache, LeastRecentlyUsedLeaveFirstPastTheBudget)
{
    GQXMemoryImage image;
    ASSERT_EQ(image.Create(ModeRGB, 10, 10, nullptr), 0);
    // Room for exactly three entries: 10 x 10 pixels of 3 bytes are 300, plus 256 counted for each
    // entry, so 3 x 556 = 1668.
    ThumbnailCache cache(3 * (300 + 256));
    cache.Store("/a", 1, 1, image);
    cache.Store("/b", 1, 1, image);
    cache.Store("/c", 1, 1, image);
    // Find gives the caller an image to free; here only the use matters, so it is deleted at once.
    delete cache.Find("/a", 1, 1); // a is used again: b is now the oldest
    cache.Store("/d", 1, 1, image);
    // The fourth entry went over the budget and pushed out b alone; a would have gone without the
    // use above.
    std::unique_ptr<GQXImage> a(cache.Find("/a", 1, 1)), b(cache.Find("/b", 1, 1)), d(cache.Find("/d", 1, 1));
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(d);
    EXPECT_FALSE(cache.Find("/a", 1, 2)) << "another modification time is another file";
}
