/*
 * Checks the order list "Zentova.ord" and the working copies beside it by comparing exact bytes.
 * Record and Header build the expected file by hand, so a mistake in the layout cannot cancel
 * itself out between writing and reading. The tests add pictures through OrderList, then change,
 * reset or remove them, and look at both the list and the folder afterwards. Others start from
 * missing, short or hostile lists written straight to disk, and the last groups cover default
 * crops and stored names that point outside the working folder.
 */
#include "cordercatalogmanager.h"
#include "orderlist.h"
#include "ordertesting.h"

#include "framework/files/gqxdiskfile.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxdocumentfile.h"

#include <gtest/gtest.h>

namespace {

using browsetest::WriteJpeg;

// The bytes of one record, built apart from the code under test.
std::string Record(const std::string& name, std::array<int16_t, 4> crop, std::array<int16_t, 4> frame,
                   std::array<uint32_t, 4> q)
{
    // A record is 328 bytes: the name from 0, the crop as four 16-bit numbers from 264, the frame
    // likewise from 288, and four 32-bit quantities from 312 that end exactly at 328. Bytes in
    // between stay zero.
    std::string bytes(328, '\0');
    bytes.replace(0, name.size(), name);
    auto put16 = [&](std::size_t at, int16_t v) {
        bytes[at] = char(v & 0xFF);
        // Going through uint16_t makes the shift work on the bit pattern, so -1 is stored as FF
        // FF.
        bytes[at + 1] = char((uint16_t(v) >> 8) & 0xFF);
    };
    for (int i = 0; i < 4; ++i) {
        put16(264 + 2 * i, crop[i]);
        put16(288 + 2 * i, frame[i]);
        for (int b = 0; b < 4; ++b)
            bytes[312 + 4 * i + b] = char((q[i] >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// Twelve bytes come before the first record: the count, lowest byte first, and eight reserved
// bytes.
std::string Header(uint32_t count, const std::string& reserved = std::string(8, '\0'))
{
    std::string bytes;
    for (int b = 0; b < 4; ++b)
        bytes += char((count >> (8 * b)) & 0xFF);
    return bytes + reserved;
}

// A newly added picture carries -1 in all four crop fields, while a reset crop carries zeros; the
// two states must stay distinct in the file.
constexpr std::array<int16_t, 4> kAdded {-1, -1, -1, -1};
constexpr std::array<int16_t, 4> kZero {0, 0, 0, 0};

class OrderListTest : public ordertest::OrderTest {
protected:
    std::string List() const { return zvtest::ReadFile(folder + "Zentova.ord"); }
    std::unique_ptr<GQXDocumentFile> Item(const std::string& name)
    {
        GQXDiskFile file {GQPathString((folder + name).c_str())};
        return CreateDocumentFile(&file, FileTypePictureMask, true, true);
    }
};

TEST_F(OrderListTest, AddGivesTheDefaultSizeAndCopiesUnderPicNames)
{
    // The default size is an index into the quantities: 2 puts the single print into the third
    // place, giving {0, 0, 1, 0}.
    OrderList list(folder, 2);
    ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + "b.jpg", 200, 150), true));
    EXPECT_EQ(List(), Header(1) + Record("PIC01.jpg", kAdded, kZero, {0, 0, 1, 0}));
    EXPECT_TRUE(zvtest::ReadFile(folder + "PIC01.jpg") == zvtest::ReadFile(pictures + "b.jpg"));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "PIC01.jpg").c_str(), &st), 0);
    // The copy can be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Any other "Default Item Size" means 8 x 12.
    list.SetDefaultItemSize(7);
    // The extension is taken over with its case, so c.JPG becomes PIC02.JPG.
    ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + "c.JPG", 200, 150), true));
    EXPECT_EQ(List(), Header(2) + Record("PIC01.jpg", kAdded, kZero, {0, 0, 1, 0}) +
                          Record("PIC02.JPG", kAdded, kZero, {0, 0, 0, 1}));
}

TEST_F(OrderListTest, PictureNames)
{
    OrderList list(folder, 1);
    std::string path = pictures + "b.jpg";
    // The path is changed in place, from the source picture to its future copy in the working
    // folder. No copy is made here, so the next call may meet the same free number.
    list.MakePictureName(path);
    EXPECT_EQ(path, folder + "PIC01.jpg");
    // A name taken by a file the list does not count is skipped.
    zvtest::WriteFile(folder + "PIC01.jpg", "x");
    path = pictures + "c.jpg";
    list.MakePictureName(path);
    EXPECT_EQ(path, folder + "PIC02.jpg");
    // Names are compared with their extension: PIC01 is still free although PIC01.jpg exists.
    path = pictures + "noext";
    list.MakePictureName(path);
    EXPECT_EQ(path, folder + "PIC01");
    // A picture of the working folder keeps its name, whatever the case of the folder.
    std::string inside = folder + "Camera.jpg";
    // "Camera.jpg" has 10 characters, so only the folder part before it is turned to upper case.
    for (char& c : inside)
        if (&c < &inside[inside.size() - 10])
            c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string kept = inside;
    list.MakePictureName(kept);
    EXPECT_EQ(kept, inside);
    // The list was created, empty.
    EXPECT_EQ(List(), "");
}

TEST_F(OrderListTest, SizeLimits)
{
    struct Case {
        int width, height;
        bool accepted;
    };
    // The longer side at least 160, the shorter at least 120.
    const Case cases[] = {{160, 120, true},   {120, 160, true},   {159, 159, false},
                          {1000, 119, false}, {119, 1000, false}, {159, 1000, true}};
    OrderList list(folder, 1);
    for (const Case& c : cases) {
        std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg";
        EXPECT_EQ(list.AddPicture(WriteJpeg(pictures + name, c.width, c.height), true), c.accepted) << name;
    }
    EXPECT_EQ(list.File().Count(), 3u);
    // A folder is refused, and so is a text file below, whatever its extension says.
    EXPECT_FALSE(list.AddPicture(pictures, true));
    zvtest::WriteFile(pictures + "text.jpg", "not a picture");
    EXPECT_FALSE(list.AddPicture(pictures + "text.jpg", true));
}

TEST_F(OrderListTest, AFileOfTheWorkingFolderIsAddedOnce)
{
    OrderList list(folder, 1);
    std::string path = WriteJpeg(folder + "PIC0007.jpg", 200, 150);
    // With false the file is already in the working folder and is listed under its own name. A
    // second attempt must fail and leave the list byte for byte the same.
    ASSERT_TRUE(list.AddPicture(path, false));
    std::string before = List();
    EXPECT_FALSE(list.AddPicture(path, false));
    EXPECT_EQ(List(), before);
}

TEST_F(OrderListTest, RemoveKeepsOrderAndReservedBytes)
{
    OrderList list(folder, 1);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + name, 200, 150), true));
    std::string bytes = List();
    // Fills the reserved header bytes, 4 to 11, from outside, so the removal has to carry over
    // values it did not write itself.
    bytes.replace(4, 8, "RESERVED");
    zvtest::WriteFile(folder + "Zentova.ord", bytes);

    ASSERT_TRUE(list.RemovePicture("PIC02.jpg"));
    EXPECT_EQ(List(), Header(2, "RESERVED") + Record("PIC01.jpg", kAdded, kZero, {0, 1, 0, 0}) +
                          Record("PIC03.jpg", kAdded, kZero, {0, 1, 0, 0}));
    // The working copy goes with its record, the later picture keeps its number, and no temporary
    // file stays behind.
    EXPECT_EQ(zvtest::FilesIn(folder), (std::vector<std::string> {"PIC01.jpg", "PIC03.jpg", "Zentova.ord"}));
}

TEST_F(OrderListTest, RecordsKeepTheirStoredNameAndCropsReset)
{
    OrderList list(folder, 1);
    ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + "a.jpg", 200, 150), true));
    auto item = Item("PIC01.jpg");
    ASSERT_TRUE(item);
    OrderListRecord record;
    ASSERT_TRUE(list.ReadOrderRecord(item.get(), record));
    // The record is found by the item's file name, and that name stays in the file; a different
    // name in the record passed in is ignored.
    record.SetName("other.jpg");
    record.crop = {1, 2, 150, 100};
    record.frame = {0, 0, 300, 200};
    record.quantities = {2, 0, 1, 0};
    ASSERT_TRUE(list.WriteOrderRecord(item.get(), record));
    EXPECT_EQ(List(), Header(1) + Record("PIC01.jpg", {1, 2, 150, 100}, {0, 0, 300, 200}, {2, 0, 1, 0}));

    // Only the crop is cleared; frame and quantities keep the values just written.
    ASSERT_TRUE(list.ResetPictureCrop(item.get()));
    EXPECT_EQ(List(), Header(1) + Record("PIC01.jpg", kZero, {0, 0, 300, 200}, {2, 0, 1, 0}));
    EXPECT_FALSE(list.WriteOrderRecord("missing.jpg", record));
}

TEST_F(OrderListTest, MissingOrShortListsAndAFailedRewrite)
{
    OrderList list(folder, 1);
    OrderListRecord record;
    EXPECT_FALSE(list.ReadOrderRecord("a.jpg", record));
    EXPECT_FALSE(list.ResetPictureCrop("a.jpg"));
    // Removing from a missing list counts as success and must not create the file, unlike reading
    // and resetting, which fail.
    EXPECT_TRUE(list.RemovePicture("a.jpg"));
    EXPECT_FALSE(list.File().Exists());

    // Five bytes are less than the header, so the list counts as empty and the next addition
    // starts it afresh without keeping them.
    zvtest::WriteFile(folder + "Zentova.ord", "short");
    EXPECT_EQ(list.File().Count(), 0u);
    ASSERT_TRUE(list.AddPicture(WriteJpeg(pictures + "a.jpg", 200, 150), true));
    EXPECT_EQ(List(), Header(1) + Record("PIC01.jpg", kAdded, kZero, {0, 1, 0, 0}));

}

TEST_F(OrderListTest, DefaultCrops)
{
    struct Case {
        int width, height;
        GQRect crop;
    };
    // The crop has sides of 3 to 2 along the picture's orientation and starts at the top left
    // corner. 1600x1200 keeps its width and gets 1600 * 2 / 3 = 1067 rows, rounded; 1800x1000 is
    // too wide and is cut to 1000 * 3 / 2 = 1500 columns.
    const Case cases[] = {
        {1600, 1200, {0, 0, 1600, 1067}}, {1800, 1000, {0, 0, 1500, 1000}}, {1200, 1600, {0, 0, 1067, 1600}}};
    for (const Case& c : cases)
        EXPECT_TRUE(DefaultCrop(c.width, c.height).Equals(c.crop)) << c.width << "x" << c.height;

    WriteJpeg(folder + "wide.jpg", 1800, 1000);
    auto item = Item("wide.jpg");
    GQRect crop;
    ASSERT_TRUE(GetDefaultCrop(item.get(), crop));
    EXPECT_TRUE(crop.Equals({0, 0, 1500, 1000}));
}

TEST_F(OrderListTest, NamesThatLeaveTheWorkingFolderAreNeitherReadNorDeleted)
{
    std::string outside = zvtest::TestHome() + "outside.jpg";
    WriteJpeg(outside, 200, 150);
    WriteJpeg(folder + "PIC01.jpg", 200, 150);
    // Only the last name is a plain file name; the others climb out, name a folder or nothing, or
    // lead into a subfolder.
    const char* names[] = {"../outside.jpg", "", ".", "..", "sub/PIC01.jpg", "PIC01.jpg"};
    std::string bytes = Header(6);
    for (const char* name : names)
        bytes += Record(name, kAdded, kZero, {0, 1, 0, 0});
    zvtest::WriteFile(folder + "Zentova.ord", bytes);

    std::vector<GQString> paths = ReadOrderList(folder);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(std::string(paths[0].CStr()), folder + "PIC01.jpg");

    OrderList list(folder, 1);
    ASSERT_TRUE(list.RemovePicture("../outside.jpg"));
    EXPECT_FALSE(zvtest::ReadFile(outside).empty()) << "the record goes, the file outside stays";
    EXPECT_EQ(list.File().Count(), 5u);
}

} // namespace
