/*
 * Runs LensmateSerialCamera against fake camera kits and checks its connection steps, transfers,
 * retries and error codes. Script queues answers for one kit call; they are used up one per call,
 * after which the fake behaves normally again. The camera object is given no kit: it talks to the
 * one in place, so the kit has to exist before the camera connects. Time comes from a fake clock,
 * which lets the tests compare waits to the millisecond. Picture numbers passed to the camera
 * start at 0, while the kit counts from 1.
 */
#include "lensmateserialcamera.h"

#include "modelcode.h"
#include "resultcodes.h"

#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"
#include "platform/camkit/cameratypes.h"
#include "platform/camkit/simulatedcamera.h"
#include "platform/system/littleendian.h"
#include "platform/system/memory.h"
#include "platform/testing/fakecamerakit.h"
#include "platform/testing/fakeclock.h"
#include "platform/testing/samplecamera.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>

using namespace lensmate;
using zvtest::FakeCameraKit;

namespace {

// A progress object that records the percents and cancels from a given one.
class TestProgress final : public GQXProgress {
public:
    TestProgress() : GQXProgress(nullptr) {}
    void SetPos(int position) override
    {
        // Recorded before onPos runs, so the position is in the list even when the callback makes
        // further camera calls.
        positions.push_back(position);
        if (onPos)
            onPos(position);
    }
    // back() needs at least one recorded position, so with cancelAt set a percent must be reported
    // before the first question. While cancelAt is -1 the list is not touched.
    bool IsCancelled() override { return cancelAt >= 0 && positions.back() >= cancelAt; }

    std::vector<int> positions;
    int cancelAt = -1;
    std::function<void(int)> onPos;
};

// Seconds east of UTC at that moment, summer time included; one hour ahead gives 3600. The
// camera's clock counts local time, so this is added to the PC's time before the two are compared.
long LocalOffset(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local.tm_gmtoff;
}

// The bytes follow a pattern, 1, 8, 15 and so on for seed 1, so blocks that are lost or swapped in
// a transfer change the contents. The thumbnail is a run of the seed, which tells the pictures
// apart.
FakeCameraKit::Picture MakePicture(std::size_t size, uint8_t seed)
{
    FakeCameraKit::Picture p;
    for (std::size_t i = 0; i < size; ++i)
        p.bytes.push_back(uint8_t(seed + i * 7));
    p.thumbnail.assign(300, seed);
    return p;
}

std::vector<uint8_t> Contents(GQXMemoryFile& file)
{
    std::vector<uint8_t> bytes(file.GetSize());
    file.Open(GQXFile::kRead);
    file.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// RecordCursor has no object to write to, so the calls are collected here. A case that checks them
// clears the list first.
std::vector<bool> cursorShown;
void RecordCursor(bool shown) { cursorShown.push_back(shown); }

// Another camera on a kit of its own, with a clock and pictures like those of
// a given kit, set to port 1 and speed 2.
struct FreshCamera {
    explicit FreshCamera(const FakeCameraKit& like, const std::string& type = "KD80")
    {
        // With the clock copied from a kit that is in step with the PC, connecting does not set
        // the time and adds no unexpected kit call.
        kit.clock = like.clock;
        kit.pictures = like.pictures;
        kit.type = type;
        camera.SetConfig(1, 2);
    }
    // The tests unpack this struct as [fake, cam], by position, so the order of the two members
    // must stay. It also destroys the camera before its kit.
    FakeCameraKit kit;
    LensmateSerialCamera camera;
};

class SerialCamera : public ::testing::Test {
protected:
    SerialCamera()
    {
        // Local PC time, so that the first connection finds the clock right and leaves it alone.
        kit.clock = int32_t(clock.Now() + LocalOffset(clock.Now()));
        kit.pictures = {MakePicture(5000, 1), MakePicture(700, 2)};
        camera.SetConfig(1, 3);
    }
    // The type has to be set before connecting, because the model is read from it only while there
    // is no connection.
    int ConnectAs(const char* type)
    {
        kit.type = type;
        return camera.Connect();
    }
    // The first argument of each recorded call, in order; a call without arguments counts as 0.
    std::vector<long> ArgsOf(const char* name)
    {
        std::vector<long> args;
        for (const auto& call : kit.CallsOf(name))
            args.push_back(call.args.empty() ? 0 : call.args[0]);
        return args;
    }

    zvtest::FakeClock clock;
    FakeCameraKit kit;
    LensmateSerialCamera camera;
};

} // namespace

// Speed 0 means that the camera has to find the speed. It opens at 2, then tries 5 downwards and
// keeps the first that works. A given speed is used as it is, except that 9 is sent as 6 while the
// setting stays 9.
TEST_F(SerialCamera, ConnectProbesTheSpeedAndWaitsBeforeEachSession)
{
    struct Case {
        const char* name;
        int speed;
        std::vector<int> speedAnswers;
        int result;
        std::vector<long> speedsSent;
        // Sum of the waits before the sessions. A first session at a slow speed waits 1000 ms, one
        // at 4 or above 5000 ms, and a slow one after an earlier session 2000 ms. The full probe
        // 2, 5, 4, 3, 2, 1 thus takes 1000 + 10000 + 6000 = 17000 ms.
        uint64_t waitedMs;
        // Stays 0 when nothing worked, so the next Connect probes again.
        int speedAfter;
    };
    const Case cases[] = {
        {"given slow speed", 3, {}, 0, {3}, 1000, 3},
        {"given fast speed", 5, {}, 0, {5}, 5000, 5},
        {"out of range is 6", 9, {}, 0, {6}, 5000, 9},
        {"probe keeps first that works", 0, {0, 7, 0}, 0, {2, 5, 4}, 1000 + 5000 + 5000, 4},
        {"probe ends at 1", 0, {0, 7, 7, 7, 7, 0}, 0, {2, 5, 4, 3, 2, 1}, 1000 + 2 * 5000 + 3 * 2000, 1},
        {"probe finds none", 0, {0, 7, 7, 7, 7, 7}, 7, {2, 5, 4, 3, 2, 1}, 1000 + 2 * 5000 + 3 * 2000, 0},
        {"first open fails", 0, {7}, 7, {2}, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshCamera fresh(kit);
        auto& [fake, cam] = fresh;
        // In the scripts 7 is a failed attempt and 0 a success.
        fake.Script("Cam_set_speed", c.speedAnswers);
        // Replaces the port 1 and speed 2 that FreshCamera set; port 0 leaves the search to the
        // kit.
        cam.SetConfig(0, c.speed);
        uint64_t start = clock.TickMs();
        EXPECT_EQ(cam.Connect(), c.result);
        std::vector<long> sent;
        for (const auto& call : fake.CallsOf("Cam_set_speed"))
            sent.push_back(call.args[0]);
        EXPECT_EQ(sent, c.speedsSent);
        EXPECT_EQ(clock.TickMs() - start, c.waitedMs);
        EXPECT_EQ(cam.ConfiguredSpeed(), c.speedAfter);
        if (c.result == 0) {
            EXPECT_EQ(cam.ConfiguredPort(), fake.portFound) << "the port the kit found is kept";
        }
    }
}

TEST_F(SerialCamera, LaterConnectsUseTheSpeedThatWorked)
{
    camera.SetConfig(0, 0);
    // Opening at 2 works, 5 and 4 fail, 3 works: the speed found is 3.
    kit.Script("Cam_set_speed", {0, 7, 7, 0});
    ASSERT_EQ(camera.Connect(), 0);
    EXPECT_EQ(camera.ConfiguredSpeed(), 3);
    kit.calls.clear();
    uint64_t start = clock.TickMs();
    ASSERT_EQ(camera.Connect(), 0);
    // One attempt and no second probe, because the speed found was stored as the configured one.
    EXPECT_EQ(ArgsOf("Cam_set_speed"), std::vector<long>{3});
    EXPECT_EQ(clock.TickMs() - start, 2000u) << "2000 ms when already connected";
}

TEST_F(SerialCamera, ConnectChecksMakerBatteryAndCard)
{
    struct Case {
        const char* name;
        const char* type;
        const char* maker;
        std::vector<int> makerAnswers;
        int battery;
        int32_t card;
        int result;
        bool connected;
    };
    // The first six characters of the maker decide: "KESTRIX 2" shares "KESTRI" and passes,
    // "KESTREL" differs at the sixth. A failed maker query stops model 8 but not model 6, and
    // answer 15 counts as success. Battery 0 and 6 are accepted, 1 and 5 are low. A first memory
    // value of 0 means no card, and 2 a protected one.
    const Case cases[] = {
        {"kestrin", "KD80", "KESTRIN", {}, 0, 1, 0, true},
        {"six characters count", "KD80", "KESTRIX 2", {}, 6, 1, 0, true},
        {"other maker", "KD80", "KESTREL", {}, 0, 1, kNotKestrin, false},
        {"maker busy then fine", "KD80", "KESTRIN", {254, 254}, 0, 1, 0, true},
        {"maker fails", "KD80", "KESTRIN", {3}, 0, 1, 3, false},
        {"maker fails on model 6", "KD60", "", {3}, 0, 1, 0, true},
        {"maker answers 15", "KD80", "", {15}, 0, 1, 0, true},
        {"battery 1", "KD80", "KESTRIN", {}, 1, 1, kBatteryLow, false},
        {"battery 5", "KD80", "KESTRIN", {}, 5, 1, kBatteryLow, false},
        {"no card", "KD80", "KESTRIN", {}, 0, 0, kNoCard, false},
        {"protected card", "KD80", "KESTRIN", {}, 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshCamera fresh(kit, c.type);
        auto& [fake, cam] = fresh;
        fake.maker = c.maker;
        fake.Script("Cam_get_maker", c.makerAnswers);
        fake.battery = c.battery;
        fake.memoryFirst = c.card;
        EXPECT_EQ(cam.Connect(), c.result);
        EXPECT_EQ(cam.IsConnected(), c.connected);
        // Covers success and the refusals that the camera object decides itself, codes 251 and up.
        // The row where the kit fails with 3 makes no claim about the session.
        if (c.result >= kNoCard || c.result == 0) {
            EXPECT_EQ(fake.sessionOn, c.result == 0) << "a refused camera's session is switched off";
        }
    }
    // One busy answer is queued and it comes straight back: the battery question is not repeated
    // during a connect, unlike the maker query.
    kit.Script("Cam_get_battery_status", {254});
    EXPECT_EQ(camera.Connect(), kBusy);
}

TEST_F(SerialCamera, ClockIsSetAtTheFirstConnectionWhenADayOff)
{
    struct Case {
        long off;
        bool set;
    };
    // The limit is a full day in either direction: 23 hours off is left alone, 24 hours is
    // corrected.
    const Case cases[] = {{0, false}, {23 * 3600, false}, {-23 * 3600, false}, {24 * 3600, true}, {-24 * 3600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        std::time_t now = clock.Now() + 1; // after the wait before the session
        int32_t pcLocal = int32_t(now + LocalOffset(now));
        FreshCamera fresh(kit);
        auto& [fake, cam] = fresh;
        fake.clock = pcLocal + int32_t(c.off);
        ASSERT_EQ(cam.Connect(), 0);
        EXPECT_EQ(fake.Count("Cam_set_time"), c.set ? 1 : 0);
        EXPECT_EQ(fake.clock, c.set ? pcLocal : pcLocal + int32_t(c.off));
        // Two days off, far beyond the limit, yet the second connection must not touch the clock.
        fake.clock = pcLocal + 48 * 3600;
        ASSERT_EQ(cam.Connect(), 0);
        EXPECT_EQ(fake.Count("Cam_set_time"), c.set ? 1 : 0) << "only at the first connection";
    }
}

TEST_F(SerialCamera, ModelCodeComesFromTheTypeWhileNotConnected)
{
    EXPECT_EQ(camera.GetModelCode(), 0);
    EXPECT_FALSE(camera.SupportsFolders());
    ASSERT_EQ(ConnectAs("KD90"), 0);
    EXPECT_EQ(camera.GetModelCode(), 9);
    EXPECT_TRUE(camera.SupportsFolders());
    // The kit now reports another type, but the camera is still connected, so the second Connect
    // keeps model 9 and does not work it out anew.
    kit.type = "DC25";
    ASSERT_EQ(camera.Connect(), 0);
    EXPECT_EQ(camera.GetModelCode(), 9) << "kept while connected";
}

TEST_F(SerialCamera, DownloadsPictureOneForNumberZeroWithProgress)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    TestProgress progress;
    GQXMemoryFile* file = nullptr;
    ASSERT_EQ(camera.GetNativePhoto(&file, 0, &progress), 0);
    std::unique_ptr<GQXMemoryFile> owned(file);
    EXPECT_EQ(Contents(*file), kit.pictures[0].bytes);
    // Number 0 became picture 1 on its way to the kit. Both the size and the data call have to use
    // the shifted number, or the transfer block would be sized for another picture.
    EXPECT_EQ(kit.CallsOf("Cam_get_picture_size")[0].args[0], 1);
    EXPECT_EQ(kit.CallsOf("Cam_get_picture_buffer")[0].args[1], 1);
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(kit.callback, nullptr) << "callback removed";

    GQXMemoryFile* thumb = nullptr;
    ASSERT_EQ(camera.GetNativeThumbnail(&thumb, 1), 0);
    std::unique_ptr<GQXMemoryFile> ownedThumb(thumb);
    EXPECT_EQ(Contents(*thumb), kit.pictures[1].thumbnail);
    // The thumbnail path asks once whether the camera is ready.
    EXPECT_EQ(kit.Count("Cam_ready"), 1);
    EXPECT_EQ(kit.CallsOf("Cam_get_thumbnail_buffer")[0].args[1], 2);

    file = nullptr;
    // This 2 comes from the kit and passes through unchanged. It has the same value as
    // kOutOfMemory, so the number alone does not tell the two apart.
    EXPECT_EQ(camera.GetNativePhoto(&file, 5, nullptr), 2) << "the kit's answer for a missing picture";
    EXPECT_EQ(file, nullptr);
}

TEST_F(SerialCamera, PictureSizeIsAskedAtMostThreeTimesWhileBusy)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    // Four busy answers are queued but three are taken, so the limit is reached by count and not
    // because the script ran out.
    kit.Script("Cam_get_picture_size", {254, 254, 254, 254});
    GQXMemoryFile* file = nullptr;
    EXPECT_EQ(camera.GetNativePhoto(&file, 0, nullptr), kBusy);
    EXPECT_EQ(kit.Count("Cam_get_picture_size"), 3);
    EXPECT_EQ(file, nullptr);
}

// Models 5 and 8 need a reset after a cancelled download, which the types "VPC-1" and "KD80" stand
// for; model 9 goes on without one.
TEST_F(SerialCamera, CancelledDownloadResetsOnlyModelsThatNeedIt)
{
    struct Case {
        const char* type;
        std::vector<int> resetAnswers; // of the resets after the cancel
        int resets;
        bool cursor;
    };
    const Case cases[] = {
        {"KD80", {}, 1, true},
        {"KD80", {3, 3, 3, 3, 3, 3, 3}, 6, true}, // at most 5 more tries
        {"KD80", {3, 3, 0}, 3, true},
        {"VPC-1", {}, 1, true},
        {"KD90", {}, 0, false},
    };
    SetLensmateWaitCursorHook(RecordCursor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FreshCamera fresh(kit, c.type);
        auto& [fake, cam] = fresh;
        ASSERT_EQ(cam.Connect(), 0);
        // Connecting resets the kit too, so its calls are dropped and the reset answers are queued
        // only afterwards. Otherwise Connect would use them up and be counted.
        fake.calls.clear();
        fake.Script("Cam_reset_dll", c.resetAnswers);
        cursorShown.clear();
        TestProgress progress;
        // The picture reports 0, 25 and 50, so the transfer has begun and stops half way.
        progress.cancelAt = 50;
        GQXMemoryFile* file = nullptr;
        EXPECT_EQ(cam.GetNativePhoto(&file, 0, &progress), kStopped);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(fake.Count("Cam_get_picture_buffer"), 1);
        EXPECT_EQ(fake.Count("Cam_reset_dll"), c.resets);
        // The wait cursor goes on once and off once around the whole series of resets, however
        // many tries it takes.
        EXPECT_EQ(cursorShown, (c.cursor ? std::vector<bool>{true, false} : std::vector<bool>{}));
    }
    // The hook outlives this test's camera, so it is taken out again for the tests that follow.
    SetLensmateWaitCursorHook(nullptr);
}

TEST_F(SerialCamera, LostLinkInATransferEndsTheConnection)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    // 10 is kLinkLost, one of the codes after which the camera counts as disconnected.
    kit.Script("Cam_get_picture_buffer", {10});
    GQXMemoryFile* file = nullptr;
    EXPECT_EQ(camera.GetNativePhoto(&file, 0, nullptr), kLinkLost);
    EXPECT_EQ(kit.Count("Cam_get_picture_buffer"), 1) << "not repeated";
    EXPECT_FALSE(camera.IsConnected());
    EXPECT_FALSE(kit.sessionOn);

    kit.calls.clear();
    int16_t count = 0, flag = 0;
    int32_t time = 0, value = 0;
    GQXMemoryFile upload(std::vector<uint8_t>(10).data(), 10);
    // After the lost link these calls must answer by themselves. The record was cleared above, so
    // the check after the loop shows that none of them reached the kit.
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"photo", [&] { return camera.GetNativePhoto(&file, 0, nullptr); }},
        {"thumbnail", [&] { return camera.GetNativeThumbnail(&file, 0); }},
        {"count", [&] { return camera.GetPhotoCount(count); }},
        {"upload", [&] { return camera.Upload(upload, nullptr); }},
        {"erase", [&] { return camera.Erase(0); }},
        {"time", [&] { return camera.GetPhotoTime(0, time); }},
        {"protect", [&] { return camera.SetPhotoProtectFlag(0, true); }},
        {"battery", [&] { return camera.GetBatteryStatus(); }},
        {"compression", [&] { return camera.GetCompression(value); }},
        {"brightness", [&] { return camera.SetLcdBrightness(2); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), kNotConnected) << name;
    EXPECT_TRUE(kit.calls.empty());
    EXPECT_EQ(camera.GetPhotoProtectFlag(0, flag), 0) << "answers 0 untouched when not connected";
}

TEST_F(SerialCamera, UploadNeedsHalfAgainTheSizeFree)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    std::vector<uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    GQXMemoryFile file(bytes.data(), 1000);
    // 1000 bytes need 1500 free: at 1499 the upload is refused before any data is loaded, at 1500
    // it goes through.
    kit.freeMem = 1499;
    file.Open(GQXFile::kRead);
    EXPECT_EQ(camera.Upload(file, nullptr), kNoFreeMemory);
    EXPECT_EQ(kit.Count("Cam_load_picture_data"), 0);

    kit.freeMem = 1500;
    TestProgress progress;
    EXPECT_EQ(camera.Upload(file, &progress), 0);
    ASSERT_EQ(kit.uploaded.size(), 1u);
    EXPECT_EQ(kit.uploaded[0], bytes);
    EXPECT_EQ(progress.positions.back(), 100);

    // 600 bytes remain behind position 400, but the file's size says 1000, so the read falls short
    // and nothing is stored.
    file.SeekTo(400);
    EXPECT_EQ(camera.Upload(file, nullptr), kShortRead) << "read from the current position";
    EXPECT_EQ(kit.uploaded.size(), 1u);

    file.Rewind();
    // The kit's 8 comes back as kWriteFailed, 12, which is among the codes that end the
    // connection.
    kit.Script("Cam_write_loaded_data", {8});
    EXPECT_EQ(camera.Upload(file, nullptr), kWriteFailed);
    EXPECT_FALSE(camera.IsConnected());
}

// Model 8 resets after a cancelled download, so this type shows that the rule does not extend to
// uploads.
TEST_F(SerialCamera, CancelledUploadNeverResets)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    GQXMemoryFile file(std::vector<uint8_t>(100).data(), 100);
    file.Open(GQXFile::kRead);
    TestProgress progress;
    progress.cancelAt = 25;
    // Drops the reset made while connecting, which the count below would include.
    kit.calls.clear();
    EXPECT_EQ(camera.Upload(file, &progress), kStopped);
    EXPECT_EQ(kit.Count("Cam_reset_dll"), 0);
    EXPECT_TRUE(kit.uploaded.empty());
}

TEST_F(SerialCamera, CallsFromInsideTheProgressCallbackAnswerBusy)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    std::vector<int> answers;
    TestProgress progress;
    // Runs in the middle of the download, while the kit is occupied. Nested calls have to be
    // turned away at once: letting them through would mix a second operation into the running
    // transfer.
    progress.onPos = [&](int) {
        int16_t count = 0;
        GQXMemoryFile* other = nullptr;
        answers.push_back(camera.GetPhotoCount(count));
        answers.push_back(camera.Erase(1));
        answers.push_back(camera.GetNativePhoto(&other, 1, nullptr));
        answers.push_back(camera.Connect());
    };
    GQXMemoryFile* file = nullptr;
    ASSERT_EQ(camera.GetNativePhoto(&file, 0, &progress), 0);
    delete file;
    // Without this check the loop would pass even if the callback had not run.
    ASSERT_FALSE(answers.empty());
    for (int a : answers)
        EXPECT_EQ(a, kBusy);
    EXPECT_EQ(kit.pictures.size(), 2u) << "nothing erased";
}

TEST_F(SerialCamera, PhotoCountRetriesWhileBusy)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    int16_t count = -1;
    kit.Script("Cam_get_picture_count", {254, 254, 254, 254, 254});
    uint64_t start = clock.TickMs();
    EXPECT_EQ(camera.GetPhotoCount(count), kBusy);
    EXPECT_EQ(kit.Count("Cam_get_picture_count"), 4);
    // Four tries with 100 ms for each busy answer, the last one included: 4 x 100 = 400.
    EXPECT_EQ(clock.TickMs() - start, 400u);
    EXPECT_EQ(count, -1) << "delivered only with success";
    // The fifth busy answer is still queued, so this call meets it once, retries and then
    // succeeds.
    EXPECT_EQ(camera.GetPhotoCount(count), 0);
    EXPECT_EQ(count, 2);
}

// A -1 from the kit says only that something failed. Model 8 then fetches the real error, 33 here,
// while on model 5 the -1 itself is the answer.
TEST_F(SerialCamera, MinusOneBecomesTheKitErrorExceptOnModel5)
{
    for (const char* type : {"KD80", "VPC-1"}) {
        SCOPED_TRACE(type);
        FreshCamera fresh(kit, type);
        auto& [fake, cam] = fresh;
        fake.minusOneError = 33;
        ASSERT_EQ(cam.Connect(), 0);
        fake.Script("Cam_erase_select", {-1});
        EXPECT_EQ(cam.Erase(0), std::string(type) == "KD80" ? 33 : -1);
    }
}

TEST_F(SerialCamera, PictureRecordsAreReadAtTheirOffsets)
{
    // The record of picture number 1, little-endian: quality at 12, protect flag at 16, time at
    // 20, sequence at 24 and panorama at 28. The flash setting is at 64 in the separate tag
    // record.
    auto& info = kit.pictures[1].info;
    platform::PutLe16(info.data() + 12, 3);
    platform::PutLe16(info.data() + 16, 1);
    platform::PutLe32(info.data() + 20, 123456789);
    platform::PutLe32(info.data() + 24, 42);
    // 256 is 0x100, and it comes back as panorama -1 with direction 1.
    platform::PutLe32(info.data() + 28, 256);
    platform::PutLe16(kit.pictures[1].tag.data() + 64, 2);
    int32_t time = 0;
    EXPECT_EQ(camera.GetPhotoTime(1, time), kNotConnected);
    ASSERT_EQ(ConnectAs("KD80"), 0);

    int16_t quality = 0, flag = 0, flash = 0;
    int32_t sequence = 0, panorama = 0, direction = 0;
    EXPECT_EQ(camera.GetPhotoTime(1, time), 0);
    EXPECT_EQ(time, 123456789);
    EXPECT_EQ(camera.GetPhotoQuality(1, quality), 0);
    EXPECT_EQ(quality, 3);
    EXPECT_EQ(camera.GetPhotoProtectFlag(1, flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(camera.GetPhotoFlashSetting(1, flash), 0);
    EXPECT_EQ(flash, 2);
    EXPECT_EQ(camera.GetPhotoSequenceIndex(1, sequence), 0);
    EXPECT_EQ(sequence, 42);
    EXPECT_EQ(camera.GetPhotoPanoramaIndex(1, panorama, direction), 0);
    EXPECT_EQ(panorama, -1);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(camera.GetPhotoSequenceIndex(0, sequence), 0);
    EXPECT_EQ(sequence, -1) << "not in a sequence";

    kit.Script("Cam_get_picture_info", {15});
    flag = 9;
    EXPECT_EQ(camera.GetPhotoProtectFlag(1, flag), 0) << "15 counts as success";

    EXPECT_EQ(camera.SetPhotoProtectFlag(0, true), 0);
    // Kit picture 1 for number 0, then 1 for protect.
    EXPECT_EQ(kit.CallsOf("Cam_protect_picture").back().args, (std::vector<long>{1, 1}));

    // One byte below the record's 32. The size is checked first, since filling the record would
    // run past the caller's buffer.
    uint8_t small[31];
    EXPECT_EQ(camera.GetPictureInfo(0, small, sizeof small), kNotSupported) << "a buffer under 32 bytes";
    uint8_t tag[75];
    EXPECT_EQ(camera.GetPictureInfoTag(0, tag, sizeof tag), kNotSupported) << "a buffer under 76 bytes";
}

TEST_F(SerialCamera, RecordsAndFileNamesNeedModel3)
{
    // The blank belongs to the type text: the rule for model 2 looks for a 2 followed by a blank.
    ASSERT_EQ(ConnectAs("DC2 "), 0);
    uint8_t record[32];
    char name[16];
    EXPECT_EQ(camera.GetPictureInfo(0, record, sizeof record), kNotSupported);
    // Too low a model answers 255 for names but 4 for records. The info call is not sent to the
    // kit.
    EXPECT_EQ(camera.GetPictureFileName(0, name, sizeof name), kNoFileNames);
    EXPECT_EQ(kit.Count("Cam_get_picture_info"), 0);
}

TEST_F(SerialCamera, FileNamesStayUnavailableAfterAFailureUntilReconnect)
{
    kit.pictures[0].fileName = "KES00001.JPG";
    ASSERT_EQ(ConnectAs("KD80"), 0);
    char name[16];
    EXPECT_EQ(camera.GetPictureFileName(0, name, sizeof name), 0);
    EXPECT_STREQ(name, "KES00001.JPG");
    char shortName[4];
    EXPECT_EQ(camera.GetPictureFileName(0, shortName, sizeof shortName), 0);
    EXPECT_STREQ(shortName, "KES") << "cut to the buffer";

    // One failed query switches file names off. The next call answers 255 without asking the kit,
    // which the unchanged call count proves.
    kit.Script("Cam_get_picture_file_name", {3});
    EXPECT_EQ(camera.GetPictureFileName(0, name, sizeof name), 3);
    EXPECT_FALSE(camera.SupportsFileNames());
    int calls = kit.Count("Cam_get_picture_file_name");
    EXPECT_EQ(camera.GetPictureFileName(0, name, sizeof name), kNoFileNames);
    EXPECT_EQ(kit.Count("Cam_get_picture_file_name"), calls);

    // A new connection clears the mark, so the kit is asked again; further down, Reset does the
    // same.
    ASSERT_EQ(camera.Connect(), 0);
    EXPECT_EQ(camera.GetPictureFileName(0, name, sizeof name), 0);
    kit.Script("Cam_get_picture_file_name", {3});
    EXPECT_EQ(camera.GetPictureFileName(0, name, sizeof name), 3);
    ASSERT_EQ(camera.Reset(), 0);
    EXPECT_TRUE(camera.SupportsFileNames());
}

TEST_F(SerialCamera, TotalSumsTheLeafFolders)
{
    // A folder is its name, its subfolders and its own picture count. DCIM and 101KES have
    // subfolders, so their 50 and 100 are left out, and the total is 3 + 7 + 5 = 15.
    kit.root.subfolders = {{"DCIM", {{"100KES", {}, 3}, {"101KES", {{"A", {}, 7}}, 100}}, 50}, {"MISC", {}, 5}};
    ASSERT_EQ(ConnectAs("KD90"), 0);
    int16_t total = 0;
    EXPECT_EQ(camera.CountAllPictures(total), 0);
    EXPECT_EQ(total, 3 + 7 + 5);
    int sub = 0;
    EXPECT_EQ(camera.CountPictures("\\DCIM\\101KES\\", sub), 0);
    EXPECT_EQ(sub, 7);
    int32_t folders = 0;
    ASSERT_EQ(camera.SelectFolder("\\DCIM\\"), 0);
    EXPECT_EQ(camera.GetFolderNumber(folders), 0);
    // Counts the direct subfolders of the selected folder, 100KES and 101KES, not the one further
    // down.
    EXPECT_EQ(folders, 2);
    char name[12];
    // Folder numbers start at 1, unlike the picture numbers passed to the camera: 2 is the second
    // folder.
    EXPECT_EQ(camera.GetFolderName(2, name, sizeof name), 0);
    EXPECT_STREQ(name, "101KES");

    kit.type = "KD80";
    // The walk above left a folder selected in the shared kit, so this puts it back before the
    // second camera uses it.
    kit.folderPath.clear();
    LensmateSerialCamera flat;
    flat.SetConfig(1, 2);
    ASSERT_EQ(flat.Connect(), 0);
    EXPECT_EQ(flat.CountAllPictures(total), 0);
    EXPECT_EQ(total, 2) << "no folders: the picture count";
    int ignored = 0;
    // CountPictures needs a model with folders, whereas the total above falls back to the plain
    // picture count.
    EXPECT_EQ(flat.CountPictures("\\", ignored), kNotSupported);
}

TEST_F(SerialCamera, EveryFailedAllocationFreesAndAnswers2)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    GQXMemoryFile upload(std::vector<uint8_t>(100).data(), 100);
    upload.Open(GQXFile::kRead);
    // Moves the failing allocation further along. With none allowed, all three calls must answer
    // 2; with one or two, success and 2 are both accepted, but no other code.
    for (long allowed : {0L, 1L, 2L}) {
        SCOPED_TRACE(allowed);
        GQXMemoryFile* file = nullptr;
        platform::FailAllocationsAfter(allowed);
        int photo = camera.GetNativePhoto(&file, 0, nullptr);
        delete file;
        // The allowance is set anew before each call, because the previous one used part of it.
        platform::FailAllocationsAfter(allowed);
        file = nullptr;
        int thumb = camera.GetNativeThumbnail(&file, 0);
        delete file;
        platform::FailAllocationsAfter(allowed);
        // An earlier round may have read from the file, and the upload starts at the current
        // position.
        upload.Rewind();
        int up = camera.Upload(upload, nullptr);
        // -1 switches the failures off again.
        platform::FailAllocationsAfter(-1);
        EXPECT_TRUE(photo == 0 || photo == kOutOfMemory) << photo;
        EXPECT_TRUE(thumb == 0 || thumb == kOutOfMemory) << thumb;
        EXPECT_TRUE(up == 0 || up == kOutOfMemory) << up;
        if (allowed == 0) {
            EXPECT_EQ(photo, kOutOfMemory);
            EXPECT_EQ(thumb, kOutOfMemory);
            EXPECT_EQ(up, kOutOfMemory);
        }
    }
}

TEST_F(SerialCamera, DeviceIdentifierIsCutAndKept)
{
    std::string longId(80, 'x');
    // No connection is needed for the identifier. It is cut to 63 characters, which leaves room
    // for a NUL in a 64-byte buffer.
    EXPECT_EQ(camera.SetDeviceIdentifier(longId.c_str()), 0);
    EXPECT_EQ(kit.id, std::string(63, 'x'));
    char buffer[64];
    EXPECT_EQ(camera.GetDeviceIdentifier(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), std::string(63, 'x'));
    EXPECT_EQ(kit.Count("Cam_get_id"), 0) << "the kept one";
    char small[5];
    EXPECT_EQ(camera.GetDeviceIdentifier(small, sizeof small), 0);
    EXPECT_STREQ(small, "xxxx");

    // This newer kit takes the fixture's place, so the camera made next reads "STUDIO" from it.
    FakeCameraKit fake;
    fake.id = "STUDIO";
    fake.Script("Cam_set_id", {3});
    LensmateSerialCamera other;
    EXPECT_EQ(other.GetDeviceIdentifier(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "STUDIO");
    EXPECT_EQ(other.SetDeviceIdentifier("NEW"), 3);
    EXPECT_EQ(other.GetDeviceIdentifier(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "NEW") << "kept whatever the kit answered";
}

TEST_F(SerialCamera, SettingsRetryWhileBusyAndConnected)
{
    ASSERT_EQ(ConnectAs("KD80"), 0);
    // Two busy answers cost 100 ms each, and the third try succeeds: 200 ms in all.
    kit.Script("Cam_set_lcd_brightness", {254, 254});
    uint64_t start = clock.TickMs();
    EXPECT_EQ(camera.SetLcdBrightness(4), 0);
    EXPECT_EQ(kit.lcdBrightness, 4);
    EXPECT_EQ(clock.TickMs() - start, 200u);

    int16_t field = -1, host = -1;
    EXPECT_EQ(camera.GetPowerDown(field, host), 0);
    EXPECT_EQ(field, 6);
    EXPECT_EQ(host, 5);
    kit.Script("Cam_get_pwr_down", {3});
    EXPECT_EQ(camera.GetPowerDown(field, host), 3);
    // A failed query overwrites the 6 read before with 0, so callers must not expect their old
    // values to survive an error while connected.
    EXPECT_EQ(field, 0) << "written while connected";
    EXPECT_EQ(camera.SetPowerDown(8, 9), 0);
    // The kit takes the two times in the opposite order: the camera's (8, 9) arrives as 9, 8.
    EXPECT_EQ(kit.CallsOf("Cam_set_pwr_down").back().args, (std::vector<long>{9, 8})) << "host first";

    int32_t format = 0;
    EXPECT_EQ(camera.GetLcdDateFormat(format), 0);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(camera.GetBatteryStatus(), 0);
    kit.battery = 3;
    EXPECT_EQ(camera.GetBatteryStatus(), kBatteryLow);
    EXPECT_TRUE(camera.SupportsLcdControl());
    kit.lcdControl = 0;
    EXPECT_FALSE(camera.SupportsLcdControl());
    EXPECT_FALSE(camera.IsCardProtected());
    kit.memoryFirst = 2;
    EXPECT_TRUE(camera.IsCardProtected());
    char type[256];
    EXPECT_EQ(camera.GetCameraType(type, sizeof type), 0);
    EXPECT_STREQ(type, "KD80");

    LensmateSerialCamera low;
    low.SetConfig(1, 2);
    kit.type = "VPC-1";
    kit.memoryFirst = 1;
    // The battery was set to 3 above, which counts as low and would make this Connect fail.
    kit.battery = 0;
    ASSERT_EQ(low.Connect(), 0);
    EXPECT_FALSE(low.SupportsLcdControl()) << "model 5";
    EXPECT_FALSE(low.SupportsUpload());
}

// No fixture here, since its fake would serve as the kit. With no kit in place, Connect reports a
// lost link.
TEST(SerialCameraWithoutKit, ConnectFindsNoCamera)
{
    zvtest::FakeClock clock;
    LensmateSerialCamera camera;
    EXPECT_EQ(camera.Connect(), kLinkLost);
    EXPECT_FALSE(camera.IsConnected());
}

// The simulated camera reports each type text of the model table, and the
// camera object works the model out of it.
TEST(SerialCameraOnSimulatedCamera, EveryModelOfTheTable)
{
    zvtest::FakeClock clock;
    for (int model = 2; model <= 12; ++model) {
        SCOPED_TRACE(model);
        std::string folder = zvtest::MakeCameraFolder(
            "model" + std::to_string(model), {{"A.JPG", "a"}},
            std::string("type = \"") + platform::camkit::CameraTypeOfModel(model) + "\"\n");
        platform::camkit::SimulatedCamera simulated(folder);
        platform::camkit::SetCameraKit(&simulated);
        LensmateSerialCamera camera;
        camera.SetConfig(0, 2);
        EXPECT_EQ(camera.Connect(), 0) << simulated.Problem();
        EXPECT_EQ(camera.GetModelCode(), model);
        EXPECT_EQ(camera.SupportsFolders(), model > 8);
        // Taken out while `simulated` still exists, so that the kit pointer does not outlive the
        // object it points to.
        platform::camkit::SetCameraKit(nullptr);
    }
}

// A kit that answers busy for ever: every retrying call gives up, by count
// or by time, and answers busy instead of waiting for ever.
TEST_F(SerialCamera, AKitBusyForEverEndsEveryRetry)
{
    // Each row pairs a kit call with the camera method that repeats it.
    struct Case {
        const char* name;
        const char* kitCall;
        std::function<int(LensmateSerialCamera&)> call;
    } cases[] = {
        {"folder name", "Cam_set_folder_name", [](LensmateSerialCamera& c) { return c.SetFolderName("\\"); }},
        {"folder count", "Cam_get_folder_number",
         [](LensmateSerialCamera& c) {
             int32_t count = 0;
             return c.GetFolderNumber(count);
         }},
        {"thumbnail size", "Cam_get_thumbnail_size",
         [](LensmateSerialCamera& c) {
             GQXMemoryFile* file = nullptr;
             int r = c.GetNativeThumbnail(&file, 0);
             delete file;
             return r;
         }},
        {"a setting", "Cam_set_lcd_brightness", [](LensmateSerialCamera& c) { return c.SetLcdBrightness(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshCamera fresh(kit);
        auto& [fake, cam] = fresh;
        ASSERT_EQ(cam.Connect(), 0);
        // Queued after connecting, so the connection itself succeeds. 100000 answers are far more
        // than the 1000 tries allowed below, so a loop without a limit fails the checks instead of
        // ending in a success.
        fake.Script(c.kitCall, std::vector<int>(100000, 254));
        const uint64_t start = clock.TickMs();
        EXPECT_EQ(c.call(cam), kBusy);
        EXPECT_LE(fake.Count(c.kitCall), 1000);
        // The fake clock measures the waits. A retry limited by time has to give up within 21
        // seconds.
        EXPECT_LE(clock.TickMs() - start, 21000u);
    }
    // Connecting to a kit whose session stays busy ends too.
    FreshCamera fresh(kit);
    // Here the session call itself stays busy, so Connect has to give up during its own steps.
    fresh.kit.Script("Cam_session_enabled", std::vector<int>(100000, 254));
    EXPECT_EQ(fresh.camera.Connect(), kBusy);
}
