// A drag of camera pictures writes its pictures only when the drop asks for
// them, into the folder of the window under the pointer then.
#include "browsefixtures.h"
#include "camerafixtures.h"
#include "ccameradatasource.h"
#include "gqxcameradocfile.h"

#include "browse/model/cameradropplace.h"
#include "framework/progress/gqxuicontext.h"
#include "platform/files/folders.h"
#include "platform/shell/dragformats.h"
#include "platform/testing/scriptedmessages.h"
#include "resources/quelvarstrings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>
#include <QWidget>

#include <cstdio>

using namespace cameratest;

namespace {

// A window that takes camera pictures into its folder, named as the order sheet names them.
struct OrderPlace : QWidget, CameraDropPlace {
    std::string folder;
    bool orderNames = true;
    std::string CameraDropFolder() override { return folder; }
    std::string CameraDropPath(const std::string& in, const std::string& name) override
    {
        // Lets a test use the interface's own naming in place of the numbered names.
        if (!orderNames)
            return CameraDropPlace::CameraDropPath(in, name);
        char made[16];
        std::snprintf(made, sizeof made, "PIC%02d", ++given);
        // Keeps the extension from the last dot on: "DSC1.JPG" becomes "PIC01.JPG". The name has
        // to hold a dot, because substr throws when rfind finds none.
        return in + made + name.substr(name.rfind('.'));
    }
    // Runs on over all drops of a test, so a picture named twice would show up as a higher number.
    int given = 0;
};

// A progress context whose user cancels after some questions.
struct CancellingContext : GQXUIContext {
    int answersBeforeCancel = 1000;
    void Begin() override {}
    // Counts down at each question: with 1 the first answer is no, and the second and later ones
    // are yes.
    bool IsCancelled() override { return answersBeforeCancel-- <= 0; }
};

// Member order matters. The application comes before the widgets, which need it, and the recording
// camera before the picture items, so that the items are destroyed first.
struct CameraDataSourceTest : ::testing::Test {
    int argc = 1;
    char name[8] = "camera";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    browsetest::QuelvarStrings strings;
    CancellingContext context;
    zvtest::ScriptedMessages messages;
    RecordingCamera recording;
    GQXCameraCtrl& camera = recording.camera;
    FakeCameraControl* control = recording.control;
    std::vector<std::unique_ptr<GQXCameraDocFile>> pictures;
    QWidget* underPointer = nullptr;
    OrderPlace place;
    // A child of place, declared after it so that it is destroyed first and leaves its parent's
    // child list; the other way round, place would delete a member.
    QWidget inside {&place};
    QWidget elsewhere;

    void SetUp() override
    {
        browsetest::RegisterPictureTypes();
        // Replaces the pointer lookup for the whole program, so TearDown has to put back one that
        // does not capture this fixture.
        CQuelvarCameraDataSource::WidgetUnderPointer() = [this] { return underPointer; };
        place.folder = zvtest::TestHome() + "order/";
        platform::MakeFolders(place.folder);
    }
    void TearDown() override
    {
        CQuelvarCameraDataSource::WidgetUnderPointer() = [] { return static_cast<QWidget*>(nullptr); };
    }
    // Adds the pictures to the fake camera and makes an item for each. The fixture owns the items;
    // the returned pointers are borrowed. The list's size before the insertion is the seed, which
    // sets the sample pictures apart.
    std::vector<GQXCameraDocFile*> Pictures(std::vector<std::string> names)
    {
        std::vector<GQXCameraDocFile*> items;
        for (const std::string& n : names) {
            auto p = FakeCameraControl::WithInfo(n, 1);
            p.bytes = ExifJpeg(32, 24, int(control->pictures.size()));
            control->pictures.push_back(p);
            // The picture was just appended, so its camera index is the size less one.
            pictures.push_back(std::make_unique<GQXCameraDocFile>(&camera, int32_t(control->pictures.size() - 1)));
            items.push_back(pictures.back().get());
        }
        return items;
    }
    // Asking for the URLs is what makes the data source write its files, as a drop target would
    // do.
    std::vector<std::string> Dropped(QMimeData& data)
    {
        std::vector<std::string> paths;
        for (const QUrl& url : data.urls())
            paths.push_back(url.toLocalFile().toStdString());
        return paths;
    }
};

} // namespace

TEST_F(CameraDataSourceTest, ADropOnTheOrderSheetWritesOrderPicturesThere)
{
    CQuelvarCameraDataSource data(Pictures({"DSC1.JPG", "DSC2.JPG"}));
    EXPECT_TRUE(data.hasFormat("text/uri-list"));
    EXPECT_TRUE(data.hasFormat(platform::kCameraDownloadMimeType));
    EXPECT_TRUE(zvtest::FilesIn(place.folder).empty()) << "nothing is read when the drag starts";
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 0);

    // The pointer is over a child widget, so the drop place has to be found through its parent.
    underPointer = &inside;
    std::vector<std::string> dropped = Dropped(data);
    EXPECT_EQ(dropped, (std::vector<std::string> {place.folder + "PIC01.JPG", place.folder + "PIC02.JPG"}));
    EXPECT_EQ(zvtest::ReadFile(place.folder + "PIC02.JPG"), control->pictures[1].bytes);
    EXPECT_TRUE(pictures[0]->IsWritten());
    // The second request must answer from the first one's result: reading again would raise the
    // photo count to 4 and name the files PIC03 and PIC04.
    EXPECT_EQ(Dropped(data), dropped) << "asked again, the same files";
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 2);
    EXPECT_TRUE(messages.shown.empty());
}

// Covers a window that is no drop place, and no window at all.
TEST_F(CameraDataSourceTest, ADropAnywhereElseWritesNothing)
{
    for (QWidget* target : {&elsewhere, static_cast<QWidget*>(nullptr)}) {
        CQuelvarCameraDataSource data(Pictures({"DSC1.JPG"}));
        underPointer = target;
        EXPECT_TRUE(data.urls().isEmpty());
    }
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 0);
    EXPECT_TRUE(zvtest::FilesIn(place.folder).empty());
}

// Windows the drag passes over may ask for the list (the main window's
// browser area does): they get none, and the drop still gets the pictures.
TEST_F(CameraDataSourceTest, AskedOnTheWayTheDataStillWritesWhereItIsDropped)
{
    CQuelvarCameraDataSource data(Pictures({"DSC1.JPG"}));
    underPointer = &elsewhere;
    EXPECT_TRUE(data.urls().isEmpty());
    underPointer = &place;
    // The empty answer given over the other window must not be kept as the final one.
    EXPECT_EQ(Dropped(data), std::vector<std::string> {place.folder + "PIC01.JPG"});
}

// The target is one level deeper than usual, so that "../x" taken literally would create
// "order/x", where the last check would see it. The unusable name is replaced by PIC00001.JPG,
// while GOOD.JPG keeps its own.
TEST_F(CameraDataSourceTest, ACameraNameNeverLeavesTheTargetFolder)
{
    place.orderNames = false;
    place.folder = zvtest::TestHome() + "order/inner/";
    platform::MakeFolders(place.folder);
    CQuelvarCameraDataSource data(Pictures({"../x", "GOOD.JPG"}));
    underPointer = &place;
    EXPECT_EQ(Dropped(data), (std::vector<std::string> {place.folder + "PIC00001.JPG", place.folder + "GOOD.JPG"}));
    EXPECT_EQ(zvtest::FilesIn(zvtest::TestHome() + "order"), (std::vector<std::string> {"inner"}));
}

TEST_F(CameraDataSourceTest, FailuresAreReportedOnceAndTheRestIsDropped)
{
    CQuelvarCameraDataSource data(Pictures({"A.JPG", "B.JPG", "C.JPG"}));
    // The first picture is read and the other two fail, yet a single message is expected. The fake
    // delivers bytes even for the failures, so the answer alone has to stop them from being
    // written.
    control->script[GQXCameraCtrl::kGetNativePhoto] = {Value::Short(0), Value::Short(10), Value::Short(10)};
    underPointer = &place;
    std::vector<std::string> dropped = Dropped(data);
    EXPECT_EQ(dropped.size(), 1u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].id, quelvarstrings::kPictureNotWritten);
}

TEST_F(CameraDataSourceTest, ACancelledDropLeavesNothingBehind)
{
    CQuelvarCameraDataSource data(Pictures({"A.JPG", "B.JPG", "C.JPG"}));
    // The first question is answered no and the second yes, so two pictures have been read by the
    // time the drop gives up. The one already written has to be removed again, and no message
    // appears, since cancelling is not a failure.
    context.answersBeforeCancel = 1; // the user cancels while the second picture comes
    underPointer = &place;
    EXPECT_TRUE(data.urls().isEmpty());
    EXPECT_EQ(control->Count(GQXCameraCtrl::kGetNativePhoto), 2);
    EXPECT_TRUE(zvtest::FilesIn(place.folder).empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST(CameraStagingFolder, IsPrivateAndNewForEveryDropAndEmptiedOnesGo)
{
    std::string a = MakeCameraStagingFolder();
    ASSERT_FALSE(a.empty());
    // Searching backwards from position 0 can match only there, so this tests that the path begins
    // with the cache folder.
    EXPECT_EQ(a.rfind(platform::CacheFolder(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    zvtest::WriteFile(a + "left.JPG", "a drop its target did not take");
    std::string b = MakeCameraStagingFolder();
    EXPECT_NE(a, b);
    // Nothing was put into b, so it looks like a folder whose files have been moved away. Making c
    // clears it, while a still holds a file and has to survive.
    std::string c = MakeCameraStagingFolder();
    EXPECT_NE(b, c);
    EXPECT_EQ(::stat(b.c_str(), &st), -1) << "emptied by its drop: gone";
    EXPECT_EQ(zvtest::ReadFile(a + "left.JPG"), "a drop its target did not take") << "what is left stays";
}
