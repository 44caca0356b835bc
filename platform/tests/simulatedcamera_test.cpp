/*
 * Runs the simulated camera against a real folder built for each case, and checks both what its
 * calls answer and what is left on disk. The fixture opens a session on a prepared card, and the
 * tests that use it then read, upload, erase and protect pictures there. Calls that return a count
 * or a size answer -1 on failure and leave the reason in Error(), while the others return the
 * error code itself. The stand-alone tests open cameras of their own to try folders and card
 * states, or only parse description text.
 */
#include "platform/camkit/simulatedcamera.h"

#include "debugoutput.h"
#include "littleendian.h"

#include "platform/camkit/cameradescription.h"
#include "platform/camkit/jpegthumbnail.h"
#include "platform/testing/runprogram.h"
#include "platform/testing/samplecamera.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>

using namespace platform::camkit;
using zvtest::SampleFile;

namespace {

// Collects the percentages of a transfer. The camera knows it only as the context pointer given to
// SetupCallback, so it must stay alive while a transfer runs.
struct Recorder {
    std::vector<int> percents;
    // 1 lets the transfer go on and 0 stops it; a test replaces this to stop halfway.
    std::function<int(int)> answer = [](int) { return 1; };
    static int Callback(void* context, int, int percent)
    {
        auto* self = static_cast<Recorder*>(context);
        self->percents.push_back(percent);
        return self->answer(percent);
    }
};

// Each byte is 13 more than the last, wrapping in a char: seed 7 gives 7, 20, 33. As 13 is odd the
// pattern repeats only after 256 bytes, so data shifted by less than that compares unequal.
std::string Bytes(int count, char seed)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(char(seed + i * 13));
    return s;
}

// Uses lstat, so a symbolic link reports its own mode and not that of its target; the S_ISLNK
// check after the erase depends on it.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// Gives each test a fresh card and an open session, so changes made by one test don't reach the
// next.
class Simulated : public ::testing::Test {
protected:
    Simulated()
    {
        // The root holds two pictures that count, A.JPG as number 1 and B.RAW as number 2. The
        // hidden file, the two links and the folder with a name of 12 characters are there to be
        // ignored.
        folder = zvtest::MakeCameraFolder("card",
                                          {{"A.JPG", zvtest::SampleJpeg(640, 480, 1)},
                                           {"B.RAW", Bytes(600 * 1024, 7)},
                                           {".hidden", "x"},
                                           {"DCIM/C.JPG", zvtest::SampleJpeg(64, 48, 2)},
                                           {"NAMEOFTWELVE/D.JPG", "y"}},
                                          "# a test camera\ntype = KD80\nmaker = KESTRIN TEST\nid = BENCH 2\n"
                                          "battery = 40\ncard size = 10000000\nquality = 3\n");
        ::symlink((folder + "/A.JPG").c_str(), (folder + "/LINK.JPG").c_str());
        ::symlink((folder + "/DCIM").c_str(), (folder + "/LINKDIR").c_str());
        // Folder and speed come before the session, because opening it is what checks them and
        // fills Problem() on failure.
        camera.SetFolder(folder);
        EXPECT_EQ(camera.SetSpeed(3), 0);
        EXPECT_EQ(camera.SessionEnabled(1), 0) << camera.Problem();
    }
    // Fetches a whole picture the way a client must: ask for the size, then pass a buffer of just
    // that size.
    std::string Read(int number)
    {
        int32_t size = camera.GetPictureSize(number);
        // A failed size call gives -1, which would turn into a huge length as size_t; clamped to 0
        // it shows up as a failed expectation instead.
        std::string bytes(std::size_t(std::max(size, 0)), '\0');
        EXPECT_EQ(camera.GetPictureBuffer(bytes.data(), bytes.size(), number), 0);
        return bytes;
    }

    std::string folder;
    SimulatedCamera camera;
};

} // namespace

TEST_F(Simulated, ReportsItsDescriptionAndItsPictures)
{
    char text[kTextSize];
    EXPECT_EQ(camera.GetCamType(text, sizeof text), 0);
    EXPECT_STREQ(text, "KD80");
    EXPECT_EQ(camera.GetMaker(text, sizeof text), 0);
    EXPECT_STREQ(text, "KESTRIN TEST");
    EXPECT_EQ(camera.GetId(text, sizeof text), 0);
    EXPECT_STREQ(text, "BENCH 2");
    EXPECT_EQ(camera.GetBatteryStatus(), 40);
    int32_t memory[kMemoryInfoCount] = {};
    EXPECT_EQ(camera.GetMemoryInfo(memory, kMemoryInfoCount), 0);
    EXPECT_EQ(memory[0], 1);
    std::string a = zvtest::ReadFile(folder + "/A.JPG"), b = zvtest::ReadFile(folder + "/B.RAW");
    // Each ignored file holds a single byte, so counting even one of them would break this exact
    // sum. Pictures in subfolders do take up space, though they are not in the root's picture
    // count.
    EXPECT_EQ(camera.GetFreeMem(), 10000000 - a.size() - b.size() - zvtest::ReadFile(folder + "/DCIM/C.JPG").size())
        << "hidden files, links and long-named folders hold nothing of the card";

    // Links, hidden files and the description are not pictures.
    EXPECT_EQ(camera.GetPictureCount(), 2);
    EXPECT_EQ(camera.Error(), 0);
    EXPECT_EQ(camera.GetPictureFileName(text, sizeof text, 2), 0);
    EXPECT_STREQ(text, "B.RAW");
    // Numbers start at 1, so with two pictures 3 is the first one out of range.
    EXPECT_EQ(camera.GetPictureSize(3), -1);
    EXPECT_EQ(camera.Error(), kNoSuchPicture);

    // B.RAW is read first because its 600 KB are enough for reports between the first and the
    // last; the checks want at least three, never falling, from 0 to 100.
    Recorder progress;
    camera.SetupCallback(Recorder::Callback, &progress);
    EXPECT_EQ(Read(2), b);
    EXPECT_EQ(progress.percents.front(), 0);
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_GE(progress.percents.size(), 3u);
    EXPECT_EQ(Read(1), a);

    // The record is a block of little-endian fields read by byte offset, so a change to its layout
    // has to be repeated here.
    uint8_t record[kInfoSize];
    ASSERT_EQ(camera.GetPictureInfo(1, record, sizeof record), 0);
    struct stat st {};
    ::stat((folder + "/A.JPG").c_str(), &st);
    std::tm local{};
    localtime_r(&st.st_mtim.tv_sec, &local);
    EXPECT_EQ(platform::GetLe16(record + 12), 3) << "quality";
    EXPECT_EQ(platform::GetLe16(record + 16), 0) << "not protected";
    // The camera's time carries no zone, so the UTC offset in force at the file's own time is
    // added: at UTC+2 a file time of 1000000 is stored as 1007200.
    EXPECT_EQ(platform::GetLe32(record + 20), uint32_t(st.st_mtim.tv_sec + local.tm_gmtoff)) << "local time";
    EXPECT_EQ(platform::GetLe32(record + 24), 1u);
    EXPECT_EQ(platform::GetLe32(record + 28), 0u) << "not in a sequence";
}

TEST_F(Simulated, ThumbnailsAreSmallJpegsOfJpegPictures)
{
    int32_t size = camera.GetThumbnailSize(1);
    ASSERT_GT(size, 0);
    std::string thumbnail(std::size_t(size), '\0');
    ASSERT_EQ(camera.GetThumbnailBuffer(thumbnail.data(), thumbnail.size(), 1), 0);
    zvtest::WriteFile(zvtest::TestHome() + "thumb.jpg", thumbnail);
    auto decoded = zvtest::RunProgram("/usr/bin/djpeg", {zvtest::TestHome() + "thumb.jpg"});
    ASSERT_EQ(decoded.exitCode, 0);
    // djpeg writes a PPM whose header gives the size; 640 x 480 halves to 320 x 240 and averaging
    // halves it again. The 11 characters compared are the three of "P6" and its line end plus the
    // eight of the size line.
    EXPECT_EQ(decoded.output.substr(0, 11), "P6\n160 120\n") << "640 x 480 read at half size, then averaged";

    EXPECT_EQ(camera.GetThumbnailSize(2), -1) << "not a JPEG picture";
    EXPECT_EQ(camera.Error(), kNoThumbnail);

    // Calls the scaler directly, without the camera, for sizes and broken data the card doesn't
    // hold.
    std::vector<uint8_t> small;
    std::string tiny = zvtest::SampleJpeg(20, 10, 3);
    ASSERT_TRUE(MakeJpegThumbnail(reinterpret_cast<const uint8_t*>(tiny.data()), tiny.size(), small));
    zvtest::WriteFile(zvtest::TestHome() + "tiny.jpg", std::string(small.begin(), small.end()));
    EXPECT_EQ(zvtest::RunProgram("/usr/bin/djpeg", {zvtest::TestHome() + "tiny.jpg"}).output.substr(0, 9), "P6\n20 10\n")
        << "a picture smaller than the box keeps its size";
    // Forty bytes end before any image data, so the scaler has to report failure rather than hand
    // back part of a picture.
    std::string cut = tiny.substr(0, 40);
    EXPECT_FALSE(MakeJpegThumbnail(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), small));
}

TEST_F(Simulated, FoldersAreSubfoldersWithShortNames)
{
    // DCIM alone is left: NAMEOFTWELVE is one character over the limit, and LINKDIR is short
    // enough but a link.
    EXPECT_EQ(camera.GetFolderNumber(), 1) << "links and names over 11 characters are no camera folders";
    char name[kFolderNameSize];
    EXPECT_EQ(camera.GetFolderName(name, sizeof name, 1), 0);
    EXPECT_STREQ(name, "DCIM");
    EXPECT_EQ(camera.GetFolderName(name, sizeof name, 2), kNoSuchFolder);
    // Folder paths start at the card's root with a backslash. A link is refused by name too, not
    // just left out of the listing.
    EXPECT_EQ(camera.SetFolderName("\\LINKDIR"), kNoSuchFolder);
    EXPECT_EQ(camera.SetFolderName("\\DCIM"), 0);
    // Picture numbers belong to the current folder, so number 1 is now C.JPG; a number kept from
    // before the change would mean another file.
    EXPECT_EQ(camera.GetPictureCount(), 1);
    EXPECT_EQ(Read(1), zvtest::ReadFile(folder + "/DCIM/C.JPG"));
    EXPECT_EQ(camera.GetFolderNumber(), 0);
    EXPECT_EQ(camera.SetFolderName("\\"), 0);
    EXPECT_EQ(camera.GetPictureCount(), 2);
}

TEST_F(Simulated, UploadEraseAndProtectChangeTheFolder)
{
    std::string picture = zvtest::SampleJpeg(32, 32, 4);
    // An upload takes two calls: the first hands over the bytes, the second stores them under a
    // new name and uses them up, so writing again without loading fails.
    EXPECT_EQ(camera.LoadPictureData(picture.data(), picture.size()), 0);
    EXPECT_EQ(camera.WriteLoadedData(), 0);
    EXPECT_EQ(zvtest::ReadFile(folder + "/PIC00001.JPG"), picture);
    EXPECT_EQ(camera.GetPictureCount(), 3);
    EXPECT_EQ(camera.WriteLoadedData(), kWriteFailed) << "nothing loaded twice";
    // As large as the whole card, which already holds pictures. Loading still succeeds, since room
    // is checked only when the data is written.
    std::string huge(10000000, 'h');
    EXPECT_EQ(camera.LoadPictureData(huge.data(), huge.size()), 0);
    EXPECT_EQ(camera.WriteLoadedData(), kWriteFailed) << "more than the card holds";

    // The first argument is the new state and the second the picture number, so (0, 1) below lifts
    // the protection of picture 1.
    ASSERT_EQ(camera.ProtectPicture(1, 1), 0);
    // Protection is kept in the file's mode: no write bit is left for owner, group or others, and
    // the info record reads it back as 1.
    EXPECT_EQ(ModeOf(folder + "/A.JPG") & 0222, 0u);
    uint8_t record[kInfoSize];
    ASSERT_EQ(camera.GetPictureInfo(1, record, sizeof record), 0);
    EXPECT_EQ(platform::GetLe16(record + 16), 1);
    EXPECT_EQ(camera.EraseSelect(1), kPictureProtected);
    ASSERT_EQ(camera.ProtectPicture(0, 1), 0);
    EXPECT_NE(ModeOf(folder + "/A.JPG") & 0200, 0u);
    EXPECT_EQ(camera.EraseSelect(1), 0);
    EXPECT_EQ(zvtest::FilesIn(folder), (std::vector<std::string>{".camera", ".hidden", "B.RAW", "DCIM", "LINK.JPG",
                                                                  "LINKDIR", "NAMEOFTWELVE", "PIC00001.JPG"}));
    // Its target A.JPG has just been erased, so the link now points at nothing and only lstat can
    // still see it.
    EXPECT_TRUE(S_ISLNK(ModeOf(folder + "/LINK.JPG"))) << "the link is left as it was";
}

TEST_F(Simulated, TransfersStopWhenAskedAndRefuseCallsFromTheCallback)
{
    Recorder progress;
    // Starts at a value that is not kBusy, so a callback that never ran fails the check too.
    int inner = -1;
    // Calls back into the camera in the middle of a transfer, which must be refused, and stops at
    // the first report of 50 percent or more.
    progress.answer = [&](int percent) {
        inner = camera.GetPictureCount() == -1 ? camera.Error() : 0;
        return percent < 50 ? 1 : 0;
    };
    camera.SetupCallback(Recorder::Callback, &progress);
    std::string buffer(600 * 1024, '\0');
    EXPECT_EQ(camera.GetPictureBuffer(buffer.data(), buffer.size(), 2), kStopped);
    EXPECT_EQ(inner, kBusy);
    // Uploads report through the same callback, so the same answer stops them.
    EXPECT_EQ(camera.LoadPictureData(buffer.data(), buffer.size()), kStopped);
    EXPECT_EQ(camera.WriteLoadedData(), kWriteFailed) << "a stopped upload stores nothing";
    EXPECT_EQ(camera.GetPictureCount(), 2);
    // The callback would still stop this transfer at half, so kCardError shows that the buffer
    // size is checked before that.
    EXPECT_EQ(camera.GetPictureBuffer(buffer.data(), 10, 2), kCardError) << "a buffer too small for the picture";
}

TEST_F(Simulated, ClockStartsAtLocalTimeAndKeepsWhatIsSet)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int32_t value = 0;
    ASSERT_EQ(camera.GetTimeValue(value), 0);
    // The two seconds allow for time passing between reading the system clock and asking the
    // camera.
    EXPECT_NEAR(value, double(now + local.tm_gmtoff), 2);
    // A whole day back is far outside the tolerance, so a SetTime without effect would be noticed.
    ASSERT_EQ(camera.SetTime(value - 86400), 0);
    ASSERT_EQ(camera.GetTimeValue(value), 0);
    EXPECT_NEAR(value, double(now + local.tm_gmtoff - 86400), 2);
}

TEST(SimulatedCamera, SessionOpensOnlyOnAUsableFolder)
{
    std::string good = zvtest::MakeCameraFolder("good", {{"A.JPG", "a"}});
    std::string linked = zvtest::TestHome() + "linked";
    ASSERT_EQ(::symlink(good.c_str(), linked.c_str()), 0);
    // The linked file is a valid description in the same folder, which leaves the link itself as
    // the only reason to refuse it.
    std::string linkedDescription = zvtest::MakeCameraFolder("linkeddesc", {{"other", "type = KD60\n"}});
    ASSERT_EQ(::symlink((linkedDescription + "/other").c_str(), (linkedDescription + "/.camera").c_str()), 0);
    struct Case {
        const char* name;
        std::string folder;
        int speed;
        const char* problem; // part of the problem text; null when the session opens
    };
    const Case cases[] = {
        {"no folder set", "", 1, "no camera folder is set"},
        {"missing folder", zvtest::TestHome() + "missing", 1, "No such file or directory"},
        {"folder is a link", linked, 1, "is a symbolic link"},
        {"description is a link", linkedDescription, 1, ".camera: is a symbolic link"},
        {"bad description", zvtest::MakeCameraFolder("bad", {}, "type = KD60\nbattery = full\n"), 1,
         ".camera line 2: battery must be"},
        {"faster than the camera", zvtest::MakeCameraFolder("slow", {}, "fastest speed = 2\n"), 3,
         "speed 3 is above"},
        {"no description", good, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the last line looked at below can't come from an earlier one.
        platform::ClearDebugOutput();
        SimulatedCamera camera(c.folder);
        // The result is not checked, because a speed above the description's limit is expected to
        // surface when the session opens: limit 2 with speed 3 fails there.
        camera.SetSpeed(c.speed);
        char text[kTextSize];
        if (!c.problem) {
            EXPECT_EQ(camera.SessionEnabled(1), 0);
            EXPECT_EQ(camera.GetCamType(text, sizeof text), 0);
            // Without a .camera file the camera answers with the defaults of CameraDescription.
            EXPECT_STREQ(text, CameraDescription().type.c_str());
            continue;
        }
        EXPECT_EQ(camera.SessionEnabled(1), kLinkLost);
        EXPECT_NE(camera.Problem().find(c.problem), std::string::npos) << camera.Problem();
        // Must be an ASSERT, since back() on an empty list is undefined.
        ASSERT_FALSE(platform::DebugOutputLines().empty());
        EXPECT_NE(platform::DebugOutputLines().back().find(camera.Problem()), std::string::npos);
        EXPECT_EQ(camera.GetCamType(text, sizeof text), kLinkLost);
        EXPECT_EQ(camera.GetPictureCount(), -1);
        EXPECT_EQ(camera.Error(), kLinkLost);
    }
}

TEST(SimulatedCamera, CardStates)
{
    std::string a = zvtest::SampleJpeg(16, 16, 1);
    // The first memory value tells the card's state: 0 absent, 2 write-protected, and 1 for the
    // usable card of the fixture.
    for (auto [card, first] : {std::pair{"absent", 0}, std::pair{"protected", 2}}) {
        SCOPED_TRACE(card);
        SimulatedCamera camera(
            zvtest::MakeCameraFolder(card, {{"A.JPG", a}}, std::string("card = ") + card + "\n"));
        ASSERT_EQ(camera.SessionEnabled(1), 0);
        int32_t memory[kMemoryInfoCount] = {};
        EXPECT_EQ(camera.GetMemoryInfo(memory, kMemoryInfoCount), 0);
        EXPECT_EQ(memory[0], first);
        EXPECT_EQ(camera.GetPictureCount(), first == 0 ? 0 : 1);
        EXPECT_EQ(camera.LoadPictureData(a.data(), a.size()), kCardProtected);
        // With no card there is no picture 1 either, yet the answer is kCardProtected and not
        // kNoSuchPicture, so the card's state is checked before the number.
        EXPECT_EQ(camera.EraseSelect(1), kCardProtected);
        EXPECT_EQ(camera.ProtectPicture(1, 1), kCardProtected);
    }
}

TEST(CameraDescription, ReadsEachNameAndNamesTheBadLine)
{
    CameraDescription d;
    std::string problem;
    // Covers comments, blank lines, and names with and without spaces around "=". The quotes keep
    // the trailing blank, so the type is four characters long.
    ASSERT_TRUE(ParseCameraDescription("# c\n\n type = \"DC2 \" \nmaker=OTHER\nid = X\nbattery = 3\ncard = protected\n"
                                       "card size = 5000\nfastest speed = 6\nquality = 1\n",
                                       d, problem))
        << problem;
    EXPECT_EQ(d.type, "DC2 ");
    EXPECT_EQ(d.maker, "OTHER");
    EXPECT_EQ(d.id, "X");
    EXPECT_EQ(d.battery, 3);
    EXPECT_EQ(d.card, CardState::Protected);
    EXPECT_EQ(d.cardSize, 5000u);
    EXPECT_EQ(d.fastestSpeed, 6);
    EXPECT_EQ(d.quality, 1);

    struct Case {
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"type KD60\n", "line 1: no \"=\""},
        {"\ncolour = red\n", "line 2: unknown name \"colour\""},
        {"type =\n", "line 1: type must have"},
        {"maker = " + std::string(256, 'M') + "\n", "line 1: maker must have"},
        {"id = " + std::string(64, 'I') + "\n", "line 1: id must have"},
        {"battery = 101\n", "line 1: battery"},
        {"card = wet\n", "line 1: card must be"},
        {"card size = -5\n", "line 1: card size"},
        {"fastest speed = 7\n", "line 1: fastest speed"},
        {"quality = 1x\n", "line 1: quality"},
    };
    for (const Case& c : cases) {
        CameraDescription ignored;
        EXPECT_FALSE(ParseCameraDescription(c.text, ignored, problem)) << c.text;
        // rfind from position 0 matches only at the start, so the message must begin with the line
        // number.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}
