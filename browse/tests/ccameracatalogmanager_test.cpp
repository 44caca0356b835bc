// The camera catalog: one item per picture of the camera's current folder,
// with picture indexes that stay the camera's.
#include "camerafixtures.h"
#include "ccameracatalogmanager.h"
#include "gqxcameradocfile.h"

#include <gtest/gtest.h>

using namespace cameratest;

namespace {

// The cast is unchecked, so the catalog passed in may hold only camera items.
std::vector<int32_t> Indexes(const CCatalogManager& catalog)
{
    std::vector<int32_t> found;
    for (GQXDocumentFile* item : catalog.Items())
        found.push_back(static_cast<GQXCameraDocFile*>(item)->PictureIndex());
    return found;
}

// Five pictures with empty names are enough here, since the tests look at indexes and counts.
struct CameraCatalogTest : ::testing::Test, RecordingCamera {
    void SetUp() override { control->pictures.resize(5); }
};

} // namespace

TEST_F(CameraCatalogTest, RemovingAnItemKeepsTheCamerasIndexes)
{
    CQuelvarCameraCatalogManager catalog(&camera);
    ASSERT_EQ(catalog.Open("", false), 0);
    ASSERT_EQ(Indexes(catalog), (std::vector<int32_t> {0, 1, 2, 3, 4}));
    GQXDocumentFile* third = catalog.Items()[2];
    // Remove takes the item off the list without freeing it, so the test deletes it afterwards.
    catalog.Remove(third);
    delete third;
    EXPECT_EQ(Indexes(catalog), (std::vector<int32_t> {0, 1, 2, 3}));
}

// Each state gets a catalog of its own, so no count is left over from the state before.
TEST_F(CameraCatalogTest, ScanningAnswersForEachStateOfTheCamera)
{
    CQuelvarCameraCatalogManager none(nullptr);
    EXPECT_EQ(none.Scan("", false), CCameraCatalogManager::kNoControl);

    control->connected = false;
    CQuelvarCameraCatalogManager disconnected(&camera);
    EXPECT_EQ(disconnected.Scan("DCIM", false), 0);
    EXPECT_EQ(disconnected.GetCount(), 0);
    // A disconnected camera gives an empty catalog and no error, and it is not even asked for its
    // count.
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetPhotoCount), 0);

    control->connected = true;
    // The fake still writes 5 as the count; the catalog stays empty because the answer is not 0.
    control->script[GQXCameraCtrl::kGetPhotoCount] = {Value::Short(254)};
    CQuelvarCameraCatalogManager uncounted(&camera);
    EXPECT_EQ(uncounted.Scan("", false), 0);
    EXPECT_EQ(uncounted.GetCount(), 0);

    control->folders = true;
    // The first scan uses up three answers, one for each folder name checked below. The fourth
    // meets the first folder change of the "MISSING" scan, whose code Scan then returns.
    control->script[GQXCameraCtrl::kSetFolderName] = {Value::Short(0), Value::Short(0), Value::Short(0),
                                                      Value::Short(33)};
    CQuelvarCameraCatalogManager nested(&camera);
    EXPECT_EQ(nested.Scan("DCIM\\100ABC", false), 0);
    EXPECT_EQ(control->foldersSet, (std::vector<std::string> {"\\", "DCIM", "100ABC"}));
    // The fake has no folder tree, so its five pictures stay current whatever folder is set.
    EXPECT_EQ(nested.GetCount(), 5);
    EXPECT_EQ(nested.Scan("MISSING", false), 33) << "a folder that cannot be made current";
}
