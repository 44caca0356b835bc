/*
 * Turns calls into camera kit steps and maps the kit's answers to result codes. Connect opens the
 * line through Open, probing speeds when none is configured, and Open checks maker, battery and
 * card before it marks the object connected. Kit steps run mainly through Guarded, which refuses
 * nested use by means of busy_, with Repeat riding out busy answers inside it. MapError then looks
 * at the answer and drops the connection when the code ends it. Picture transfers also share one
 * file-level state with the progress callback, through which a cancelled read leads to a reset and
 * a new connect. Pictures are numbered from 0 by callers and from 1 by the kit.
 */
#include "lensmateserialcamera.h"

#include "modelcode.h"
#include "resultcodes.h"

#include "framework/files/gqxfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"
#include "platform/camkit/camerakit.h"
#include "platform/system/clock.h"
#include "platform/system/littleendian.h"
#include "platform/system/memory.h"

#include <cstring>
#include <ctime>
#include <new>

using namespace lensmate;

namespace {

// One transfer runs at a time; its callback reads this.
struct TransferState {
    // Set by the callback on a cancel and read by ReadPictureBuffer once the kit has returned; the
    // reset cannot run inside the callback, as the kit is still in its transfer call.
    bool resetNeeded = false;
    int model = 0;
};
TransferState transfer;
// Shared by all camera objects in the process; null means no cursor is shown.
LensmateWaitCursorHook waitCursorHook = nullptr;

// Shorter than the seven letters of the name, so a maker text cut after "KESTRI" still passes.
constexpr int kMakerPrefixLength = 6;
constexpr const char kKestrinMaker[] = "KESTRIN";
// Counts the retries after the first reset, so a camera that keeps failing is reset six times in
// all.
constexpr int kMaxResetRetries = 5;
constexpr int64_t kClockTolerance = 86400; // seconds

// Answers 1 to let the transfer go on and 0 to stop it. The context is the progress object given
// to SetupCallback; without one the transfer cannot be cancelled from here.
int LensmateProgressCallback(void* context, int /*reserved*/, int percent)
{
    auto* progress = static_cast<GQXProgress*>(context);
    if (!progress)
        return 1;
    progress->SetPos(percent);
    if (!progress->IsCancelled())
        return 1;
    // The cursor is shown here, while the kit is still winding down, and hidden by
    // ReadPictureBuffer after the reset.
    if (ResetsAfterCancel(transfer.model)) {
        transfer.resetNeeded = true;
        if (waitCursorHook)
            waitCursorHook(true);
    }
    return 0;
}

void Sleep(unsigned ms) { platform::CurrentClock().SleepMs(ms); }

// The offset of local time from UTC in seconds at `when`, daylight time included.
long LocalOffset(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local.tm_gmtoff;
}

// A kit that answers busy for ever must not hang its caller: a call is
// repeated while it answers busy and the caller still wants it, but at most
// kMostBusyTries times and for kMostBusyMs; then the busy answer stands.
constexpr int kMostBusyTries = 1000;
constexpr uint64_t kMostBusyMs = 20000;

// The first call is made unconditionally; wanted is asked only after a busy answer. Both limits
// are checked between calls, so one long call can run past the time limit. The count includes the
// first call, which leaves at most 999 repeats.
template <typename Call, typename Wanted> int Repeat(Call call, Wanted wanted)
{
    platform::Clock& clock = platform::CurrentClock();
    const uint64_t start = clock.TickMs();
    int r = call();
    for (int tries = 1; r == platform::camkit::kBusy && wanted() && tries < kMostBusyTries &&
                        clock.TickMs() - start < kMostBusyMs;
         ++tries)
        r = call();
    return r;
}

template <typename Call> int Repeat(Call call)
{
    return Repeat(call, [] { return true; });
}

} // namespace

void SetLensmateWaitCursorHook(LensmateWaitCursorHook hook) { waitCursorHook = hook; }

platform::camkit::CameraKit& LensmateSerialCamera::Kit() const { return platform::camkit::CurrentCameraKit(); }

// An answer of -1 only says that a step failed, so the real code is fetched from the kit; for
// model 5 the -1 stands. A code that ends the connection clears both flags before the session is
// switched off.
int LensmateSerialCamera::MapError(int result)
{
    if (result == -1 && model_ != 5)
        result = Kit().Error();
    if (EndsConnection(result)) {
        busy_ = false;
        connected_ = false;
        SessionOff();
    }
    return result;
}

// The kit's answer is dropped, so a failing switch-off cannot replace the error that led here. It
// bypasses Guarded and MapError, which keeps MapError from calling itself.
void LensmateSerialCamera::SessionOff()
{
    Repeat([&] { return Kit().SessionEnabled(0); });
}

// The busy flag is no counter: a call passed in here must use the kit directly, because another
// guarded method inside it would answer busy. The flag is cleared before MapError, which may end
// the connection.
template <typename Call> int LensmateSerialCamera::Guarded(bool needsConnection, Call call)
{
    if (needsConnection && !connected_)
        return kNotConnected;
    if (busy_)
        return kBusy;
    busy_ = true;
    int r = call();
    busy_ = false;
    return MapError(r);
}

// Settings retry while the kit is busy and the camera still connected,
// pausing after every answer that is not success.
template <typename Call> int LensmateSerialCamera::Setting(Call call)
{
    return Guarded(true, [&] {
        return Repeat(
            [&] {
                // With 100 ms after each busy answer the 20000 ms limit is reached after about 200
                // tries, well before the limit of 1000.
                int r = call();
                if (r != 0)
                    Sleep(100);
                return r;
            },
            [&] { return connected_; });
    });
}

// A configured speed gets one attempt. Speed 0 first opens at 2, to establish that a usable camera
// is there, and then probes for a faster speed.
int LensmateSerialCamera::Connect()
{
    if (busy_)
        return kBusy;
    fileNamesFailed_ = false;
    port_ = configPort_;
    speed_ = configSpeed_;
    if (speed_ != 0) {
        int r = Open(port_, speed_);
        if (r != 0)
            return r;
    } else {
        // If this fails there is no probing. With port 0 it also stores the port the kit found in
        // port_, so the probes below go straight to that port.
        int r = Open(port_, 2);
        if (r != 0)
            return r;
        int found = 0;
        // Going from high to low makes the first success the fastest speed that works. Speed 2 is
        // tried again because each Open resets the kit, which undoes the first one.
        for (int speed : {5, 4, 3, 2, 1}) {
            r = Open(port_, speed);
            if (r == 0) {
                found = speed;
                break;
            }
        }
        // When no speed worked, this is the answer of the last attempt, at speed 1.
        if (r != 0)
            return r;
        // Remembering the speed lets the next Connect skip the probe, until SetConfig sets 0
        // again.
        configSpeed_ = found;
    }
    connected_ = true;
    return kOk;
}

// The order matters: reset, wait, speed, port, session on, and only then questions to the camera.
// It also runs on a connected object during probing; then the model is kept and the clock is left
// alone.
int LensmateSerialCamera::Open(int port, int speed)
{
    platform::camkit::CameraKit& kit = Kit();
    if (connected_)
        SessionOff();
    int r = MapError(kit.ResetDll());
    fileNamesFailed_ = false;
    if (r != 0)
        return r;
    // Codes 4 and 5 wait longest. A probe from a fresh object down to speed 1 that stays connected
    // waits 1000 + 5000 + 5000 + 3 * 2000 = 17000 ms in total.
    Sleep(speed >= 4 ? 5000 : connected_ ? 2000 : 1000);
    // Codes 1 to 5 pass unchanged; anything else is sent as 6.
    if ((r = MapError(kit.SetSpeed(speed >= 1 && speed <= 5 ? speed : 6))) != 0)
        return r;
    // SetPort returns the port in use, not a result, so failure has to be read from Error. Codes 0
    // to 3 pass unchanged; anything else is sent as 4.
    int used = kit.SetPort(port >= 0 && port <= 3 ? port : 4);
    if ((r = MapError(kit.Error())) != 0)
        return r;
    if (port == 0)
        configPort_ = port_ = used;
    if ((r = MapError(Repeat([&] { return kit.SessionEnabled(1); }))) != 0)
        return r;
    // Has to come before the maker check, which is more lenient for model 6.
    UpdateModelCode();

    char maker[platform::camkit::kTextSize] = {};
    r = Repeat([&] { return kit.GetMaker(maker, sizeof maker); });
    if (r == 0) {
        // A readable maker must match. If it cannot be read, model 6 and the code treated as
        // success still go on to the battery check.
        if (std::strncmp(maker, kKestrinMaker, kMakerPrefixLength) != 0) {
            SessionOff();
            return kNotKestrin;
        }
    } else if (model_ != 6 && r != kTreatedAsSuccess) {
        return MapError(r);
    }

    int battery = kit.GetBatteryStatus();
    if (battery == kBusy)
        return kBusy;
    // Levels 1 to 5 refuse the connection; other values, 0 included, go on.
    if (battery >= 1 && battery <= 5) {
        SessionOff();
        return kBatteryLow;
    }

    int32_t memory[platform::camkit::kMemoryInfoCount] = {};
    if ((r = MapError(kit.GetMemoryInfo(memory, platform::camkit::kMemoryInfoCount))) != 0)
        return r;
    // The first value tells the card state: 0 is no card here, and IsCardProtected takes 2 as
    // protected. The array starts zeroed, so a value the kit leaves unset counts as no card.
    if (memory[0] == 0) {
        connected_ = false;
        SessionOff();
        return kNoCard;
    }
    if (connected_)
        return kOk;
    // Must be set before the clock is read, since SetClockOnce repeats a busy read only while
    // connected_ is true.
    connected_ = true;
    SetClockOnce();
    return kOk;
}

// The camera keeps local time; it is set only when a whole day or more off.
void LensmateSerialCamera::SetClockOnce()
{
    platform::camkit::CameraKit& kit = Kit();
    int32_t cameraLocal = 0;
    int r = Repeat(
        [&] {
            int answer = kit.GetTimeValue(cameraLocal);
            if (answer != 0)
                Sleep(100);
            return answer;
        },
        [&] { return connected_; });
    // An unreadable clock is left as it is and does not fail the connect.
    if (r != 0)
        return;
    std::time_t now = platform::CurrentClock().Now();
    long offset = LocalOffset(now);
    // Taking the offset off gives a value comparable with now: at offset 3600 and now 1000000, a
    // correct camera reads 1003600 and the difference is 0. A difference of 86400 sets the clock,
    // 86399 does not.
    int64_t cameraUtc = int64_t(cameraLocal) - offset;
    int64_t difference = cameraUtc - int64_t(now);
    if (difference >= kClockTolerance || difference <= -kClockTolerance)
        Repeat([&] { return kit.SetTime(static_cast<int32_t>(int64_t(now) + offset)); });
}

// The model is fixed while connected. Before that, a failed read keeps the model of the previous
// connection.
int LensmateSerialCamera::UpdateModelCode()
{
    if (connected_)
        return model_;
    char type[platform::camkit::kTextSize] = {};
    if (Kit().GetCamType(type, sizeof type) == 0)
        model_ = ModelCodeForType(type, model_);
    return model_;
}

// Clearing connected_ makes the following Open treat the camera as new: it reads the model again
// and checks the clock. busy_ must be false beforehand, or Connect refuses.
int LensmateSerialCamera::Reset()
{
    connected_ = false;
    Sleep(2000);
    return Connect();
}

int LensmateSerialCamera::GetLastError()
{
    int e = lastError_;
    lastError_ = 0;
    return e;
}

void LensmateSerialCamera::SetConfig(int port, int speed)
{
    configPort_ = port;
    configSpeed_ = speed;
}

// These two go by the last model read, so they answer without a connection, with model 0 until a
// first one.
bool LensmateSerialCamera::SupportsFolders() const { return HasFolders(model_); }
bool LensmateSerialCamera::SupportsUpload() const { return OffersUpload(model_); }

// False can also mean not connected, busy or a failed question, so it is not a lasting no. The kit
// is asked anew at each call, and its answer may end the connection through MapError.
bool LensmateSerialCamera::SupportsLcdControl()
{
    if (!connected_ || !MayHaveLcdControl(model_) || busy_)
        return false;
    int32_t functions[platform::camkit::kFunctionCount] = {};
    busy_ = true;
    int r = Kit().GetFunctionAvailable(functions, platform::camkit::kFunctionCount);
    busy_ = false;
    return MapError(r) == 0 && functions[1] != 0;
}

// A failed question also gives false.
bool LensmateSerialCamera::IsCardProtected()
{
    int32_t memory[platform::camkit::kMemoryInfoCount] = {};
    int r = Guarded(true, [&] { return Kit().GetMemoryInfo(memory, platform::camkit::kMemoryInfoCount); });
    return r == 0 && memory[0] == 2;
}

int LensmateSerialCamera::GetPhotoCount(int16_t& count)
{
    int n = 0;
    int r = Guarded(true, [&] {
        int answer = 0;
        for (int call = 0; call < 4; ++call) {
            // The count and its error come from separate calls, so Error must follow at once. A
            // busy kit is asked four times at most.
            n = Kit().GetPictureCount();
            answer = Kit().Error();
            if (answer != 0)
                Sleep(100);
            if (answer != kBusy)
                break;
        }
        return answer;
    });
    // On failure count keeps the caller's value.
    if (r == 0)
        count = static_cast<int16_t>(n);
    return r;
}

// Asks for the size, reads the picture into a block of that size and wraps the block in a memory
// file. *destination is written only on success.
int LensmateSerialCamera::GetNativePhoto(GQXMemoryFile** destination, int number, GQXProgress* progress)
{
    if (!connected_)
        return kNotConnected;
    int32_t size = 0;
    int r = Guarded(true, [&] {
        int answer = 0;
        for (int call = 0; call < 3; ++call) {
            size = Kit().GetPictureSize(number + 1);
            if ((answer = Kit().Error()) != kBusy)
                break;
        }
        return answer;
    });
    if (r != 0)
        return r;
    // Checked before the cast, which would turn a negative size into a huge one.
    if (size < 0)
        return kOutOfMemory;
    platform::BlockHandle block = platform::BlockAlloc(static_cast<std::size_t>(size));
    if (!block)
        return kOutOfMemory;
    r = ReadPictureBuffer(platform::BlockLock(block), static_cast<std::size_t>(size), number, progress);
    platform::BlockUnlock(block);
    if (r != 0) {
        platform::BlockFree(block);
        return r;
    }
    // From here on the block stays with the file and is not freed here; without a file it has to
    // be freed.
    auto* file = new (std::nothrow) GQXMemoryFile(block);
    if (!file) {
        platform::BlockFree(block);
        return kOutOfMemory;
    }
    *destination = file;
    return kOk;
}

// Holds busy_ for the whole transfer, so calls made from the progress display meanwhile are
// answered busy. A cancel without a reset returns the kit's own answer.
int LensmateSerialCamera::ReadPictureBuffer(void* buffer, std::size_t size, int number, GQXProgress* progress)
{
    if (!connected_)
        return kNotConnected;
    if (busy_)
        return kBusy;
    busy_ = true;
    platform::camkit::CameraKit& kit = Kit();
    kit.SetupCallback(LensmateProgressCallback, progress);
    // Must be cleared before the transfer starts, or a leftover flag would reset the camera after
    // a good read.
    transfer.resetNeeded = false;
    transfer.model = model_;
    int r = MapError(kit.GetPictureBuffer(buffer, size, number + 1));
    if (transfer.resetNeeded) {
        // Reset goes through Connect, which would answer busy as long as the flag is set.
        busy_ = false;
        for (int retry = 0; Reset() != 0 && retry < kMaxResetRetries; ++retry) {
        }
        transfer.resetNeeded = false;
        if (waitCursorHook)
            waitCursorHook(false);
        // The caller learns that the transfer was stopped, whether or not the reconnect worked;
        // IsConnected tells that.
        r = kStopped;
    }
    // Takes the callback out so that the kit does not keep a pointer to the caller's progress
    // object.
    kit.SetupCallback(nullptr, nullptr);
    busy_ = false;
    return r;
}

int LensmateSerialCamera::GetNativeThumbnail(GQXMemoryFile** destination, int number)
{
    if (!connected_)
        return kNotConnected;
    platform::camkit::CameraKit& kit = Kit();
    // If busy, the readiness check is skipped and the guarded step below gives the busy answer.
    if (!busy_) {
        busy_ = true;
        int r = kit.Ready() == 1 ? 0 : kit.Error();
        busy_ = false;
        if ((r = MapError(r)) != 0)
            return r;
    }
    int32_t size = 0;
    int r = Guarded(true, [&] {
        int answer = Repeat([&] {
            size = kit.GetThumbnailSize(number + 1);
            return kit.Error();
        });
        uint8_t scratch[platform::camkit::kInfoSize] = {};
        // Neither the record nor its answer is used; the result was already taken with the size.
        kit.GetPictureInfo(number + 1, scratch, sizeof scratch);
        return answer;
    });
    if (r != 0)
        return r;
    if (size < 0)
        return kOutOfMemory;
    platform::BlockHandle block = platform::BlockAlloc(static_cast<std::size_t>(size));
    if (!block)
        return kOutOfMemory;
    void* data = platform::BlockLock(block);
    r = Guarded(true, [&] { return Repeat([&] { return kit.GetThumbnailBuffer(data, std::size_t(size), number + 1); }); });
    if (r == 0) {
        // Unlike the full picture, the bytes are written into a file of its own, so the block is
        // freed on both success and failure.
        auto* file = new (std::nothrow) GQXMemoryFile();
        if (!file || !file->Open(GQXFile::kCreate | GQXFile::kReadWrite)) {
            // Covers both a missing file and one that would not open, as deleting null does
            // nothing.
            delete file;
            r = kOutOfMemory;
        } else if (file->Write(data, static_cast<uint32_t>(size)) < size) {
            delete file;
            r = kShortWrite;
        } else {
            file->Close(0);
            *destination = file;
        }
    }
    platform::BlockUnlock(block);
    platform::BlockFree(block);
    return r;
}

int LensmateSerialCamera::Upload(GQXFile& file, GQXProgress* progress)
{
    if (!connected_)
        return kNotConnected;
    if (busy_)
        return kBusy;
    uint64_t size = file.GetSize();
    // Asks for half as much again as the file: 1000 bytes need 1500, so 1499 free is refused and
    // 1500 accepted.
    if (size + size / 2 > Kit().GetFreeMem())
        return kNoFreeMemory;
    platform::BlockHandle block = platform::BlockAlloc(static_cast<std::size_t>(size));
    if (!block)
        return kOutOfMemory;
    void* data = platform::BlockLock(block);
    int32_t read = size ? file.Read(data, static_cast<uint32_t>(size)) : 0;
    // The sign is tested first, because a negative count cast to unsigned would look like a full
    // read. An empty file skips the read and is passed on with size 0.
    int r = read < 0 || uint64_t(read) < size ? kShortRead : StorePicture(data, std::size_t(size), progress);
    platform::BlockUnlock(block);
    platform::BlockFree(block);
    return r;
}

int LensmateSerialCamera::StorePicture(const void* data, std::size_t size, GQXProgress* progress)
{
    if (!connected_)
        return kNotConnected;
    if (busy_)
        return kBusy;
    busy_ = true;
    platform::camkit::CameraKit& kit = Kit();
    kit.SetupCallback(LensmateProgressCallback, progress);
    transfer.resetNeeded = false;
    transfer.model = 0; // a cancelled upload never resets the camera
    // Loading gives its result through Error; the write is started only if the load succeeded.
    kit.LoadPictureData(data, size);
    int r = kit.Error();
    if (r == 0)
        r = kit.WriteLoadedData();
    // Translated before MapError, which then judges this class's own code.
    if (r == platform::camkit::kWriteFailed)
        r = kWriteFailed;
    r = MapError(r);
    kit.SetupCallback(nullptr, nullptr);
    busy_ = false;
    return r;
}

int LensmateSerialCamera::Erase(int number)
{
    return Guarded(true, [&] { return Kit().EraseSelect(number + 1); });
}

int LensmateSerialCamera::GetPictureInfo(int number, uint8_t* record, std::size_t size)
{
    // Checked before the connection, so a model without records answers not supported even when
    // disconnected.
    if (!HasPictureRecords(model_) || !record || size < platform::camkit::kInfoSize)
        return kNotSupported;
    return Guarded(true, [&] {
        return Repeat([&] { return Kit().GetPictureInfo(number + 1, record, platform::camkit::kInfoSize); });
    });
}

int LensmateSerialCamera::GetPictureInfoTag(int number, uint8_t* record, std::size_t size)
{
    if (!HasPictureRecords(model_) || !record || size < platform::camkit::kInfoTagSize)
        return kNotSupported;
    return Guarded(true, [&] {
        return Repeat([&] { return Kit().GetPictureInfoTag(number + 1, record, platform::camkit::kInfoTagSize); });
    });
}

int LensmateSerialCamera::ReadRecord(int number, uint8_t (&record)[32])
{
    // Zeroed first, so bytes the kit does not fill read as 0.
    std::memset(record, 0, sizeof record);
    return GetPictureInfo(number, record, sizeof record);
}

int LensmateSerialCamera::GetPhotoTime(int number, int32_t& time)
{
    if (!connected_)
        return kNotConnected;
    uint8_t record[32];
    int r = ReadRecord(number, record);
    // Four bytes from offset 20, lowest first: 10 27 00 00 in hex gives 10000.
    if (r == 0)
        time = static_cast<int32_t>(platform::GetLe32(record + 20));
    return r;
}

int LensmateSerialCamera::ReadShortField(int number, bool tag, std::size_t offset, int16_t& value,
                                         bool fifteenIsSuccess)
{
    if (!connected_)
        return kOk;
    // Sized for the longer tag record, so it serves both kinds.
    uint8_t record[platform::camkit::kInfoTagSize] = {};
    int r = tag ? GetPictureInfoTag(number, record, platform::camkit::kInfoTagSize)
                : GetPictureInfo(number, record, platform::camkit::kInfoSize);
    // The field is then taken from the record as it stands, which is 0 where the kit wrote
    // nothing.
    if (fifteenIsSuccess && r == kTreatedAsSuccess)
        r = 0;
    if (r == 0)
        value = static_cast<int16_t>(platform::GetLe16(record + offset));
    return r;
}

int LensmateSerialCamera::GetPhotoProtectFlag(int number, int16_t& flag)
{
    return ReadShortField(number, false, 16, flag, true);
}

int LensmateSerialCamera::SetPhotoProtectFlag(int number, bool on)
{
    return Guarded(true, [&] { return Repeat([&] { return Kit().ProtectPicture(on ? 1 : 0, number + 1); }); });
}

int LensmateSerialCamera::GetPhotoQuality(int number, int16_t& quality)
{
    return ReadShortField(number, false, 12, quality);
}

int LensmateSerialCamera::GetPhotoFlashSetting(int number, int16_t& flash)
{
    // Offset 64 lies beyond the 32-byte record, so this needs the tag record of 76 bytes.
    return ReadShortField(number, true, 64, flash);
}

int LensmateSerialCamera::GetPhotoSequenceIndex(int number, int32_t& index)
{
    constexpr uint32_t kInSequence = 256;
    uint8_t record[32];
    int r = ReadRecord(number, record);
    // The number at offset 24 counts only when the mark at 28 is exactly 256. Otherwise, and on
    // failure, index becomes -1.
    index = r == 0 && platform::GetLe32(record + 28) == kInSequence ? int32_t(platform::GetLe32(record + 24)) : -1;
    return r;
}

int LensmateSerialCamera::GetPhotoPanoramaIndex(int number, int32_t& index, int32_t& direction)
{
    uint8_t record[32];
    int r = ReadRecord(number, record);
    index = -1;
    if (r == 0)
        direction = 1;
    return r;
}

// The first failure other than busy switches names off: later calls answer at once without asking
// the kit, until the next connect clears the flag. Busy does not count, as it says nothing about
// the camera's abilities.
int LensmateSerialCamera::GetPictureFileName(int number, char* buffer, std::size_t size)
{
    if (!HasPictureRecords(model_) || fileNamesFailed_)
        return kNoFileNames;
    if (!buffer || size == 0)
        return kNotSupported;
    int r = Guarded(false, [&] { return Repeat([&] { return Kit().GetPictureFileName(buffer, size, number + 1); }); });
    buffer[size - 1] = '\0';
    if (r != 0 && r != kBusy) {
        fileNamesFailed_ = true;
        if (model_ == 5)
            Sleep(1000);
    }
    return r;
}

// Goes to the root and then down one folder at a time; the result is the answer of the last step.
// The path "\DCIM\100\" sends "\", "\DCIM" and "100".
int LensmateSerialCamera::SelectFolder(const std::string& path)
{
    int r = SetFolderName("\\");
    std::size_t pos = 0;
    while (path.size() - pos > 1) {
        std::size_t separator = path.find('\\', pos + 1);
        std::size_t end = separator == std::string::npos ? path.size() : separator;
        std::string part = path.substr(pos, end - pos);
        // CountPictures builds paths with a doubled backslash, such as "\\100\"; the first part is
        // then a lone backslash and is skipped.
        if (!part.empty() && part != "\\")
            r = SetFolderName(part.c_str());
        pos = separator == std::string::npos ? path.size() : separator + 1;
    }
    return r;
}

// Walks the folder tree depth first. Pictures are counted in folders without subfolders; a folder
// with subfolders gives the sum of those.
int LensmateSerialCamera::CountPictures(const std::string& path, int& total)
{
    total = 0;
    if (!SupportsFolders())
        return kNotSupported;
    int r = 0;
    for (int attempt = 0; attempt < 10; ++attempt)
        if ((r = SelectFolder(path)) == 0)
            break;
    if (r != 0)
        return r;
    int32_t subfolders = 0;
    if ((r = GetFolderNumber(subfolders)) != 0)
        return r;
    if (subfolders == 0) {
        int16_t count = 0;
        r = GetPhotoCount(count);
        total = count;
        return r;
    }
    // The kit numbers folders from 1. The recursion leaves the camera in a deeper folder, so the
    // parent is selected again before the next name is asked for.
    for (int i = 1; i <= subfolders; ++i) {
        if (path.size() == 1)
            SetFolderName("\\");
        else
            SelectFolder(path);
        char name[platform::camkit::kFolderNameSize] = {};
        if (GetFolderName(i, name, sizeof name) != 0)
            return kNotSupported;
        int sub = 0;
        r = CountPictures(path + "\\" + name + "\\", sub);
        total += sub;
    }
    return r;
}

// After the walk the camera stays in the last folder visited, so code that depends on the current
// folder must select it again.
int LensmateSerialCamera::CountAllPictures(int16_t& total)
{
    if (!SupportsFolders())
        return GetPhotoCount(total);
    int sum = 0;
    int r = CountPictures("\\", sum);
    total = static_cast<int16_t>(sum);
    return r;
}

// The folder calls go to the kit without requiring a connection. Here count is overwritten even on
// failure, so check the result first.
int LensmateSerialCamera::GetFolderNumber(int32_t& count)
{
    return Guarded(false, [&] {
        return Repeat([&] {
            count = Kit().GetFolderNumber();
            return Kit().Error();
        });
    });
}

int LensmateSerialCamera::SetFolderName(const char* folder)
{
    return Guarded(false, [&] { return Repeat([&] { return Kit().SetFolderName(folder ? folder : ""); }); });
}

int LensmateSerialCamera::GetFolderName(int number, char* buffer, std::size_t size)
{
    return Guarded(false, [&] { return Repeat([&] { return Kit().GetFolderName(buffer, size, number); }); });
}

int LensmateSerialCamera::GetDeviceIdentifier(char* buffer, std::size_t size)
{
    // The first character tells whether an identifier is kept; an empty one is asked for again at
    // each call.
    if (identifier_[0]) {
        platform::camkit::CopyText(buffer, size, identifier_);
        return kOk;
    }
    int r = Guarded(false, [&] { return Repeat([&] { return Kit().GetId(identifier_, sizeof identifier_); }); });
    identifier_[sizeof identifier_ - 1] = '\0';
    // After a busy answer the caller's buffer is left untouched.
    if (r != kBusy)
        platform::camkit::CopyText(buffer, size, identifier_);
    return r;
}

int LensmateSerialCamera::SetDeviceIdentifier(const char* text)
{
    // Tested before the copy, so a call refused here does not change the kept identifier.
    if (busy_)
        return kBusy;
    platform::camkit::CopyText(identifier_, sizeof identifier_, text);
    return Guarded(false, [&] { return Repeat([&] { return Kit().SetId(identifier_); }); });
}

int LensmateSerialCamera::GetLcdBrightness(int16_t& value)
{
    int32_t v = 0;
    int r = Setting([&] { return Kit().GetLcdBrightness(v); });
    if (r == 0)
        value = static_cast<int16_t>(v);
    return r;
}

int LensmateSerialCamera::SetLcdBrightness(int value)
{
    return Setting([&] { return Kit().SetLcdBrightness(value); });
}

int LensmateSerialCamera::GetLcdDateFormat(int32_t& value)
{
    if (!HasLcdDateFormat(model_))
        return kNotSupported;
    return Setting([&] { return Kit().GetLcdDateFormat(value); });
}

int LensmateSerialCamera::SetLcdDateFormat(int value)
{
    if (!HasLcdDateFormat(model_))
        return kNotSupported;
    return Setting([&] { return Kit().SetLcdDateFormat(value); });
}

int LensmateSerialCamera::GetPowerDown(int16_t& field, int16_t& host)
{
    // Both values are zeroed before the kit is asked, but stay untouched when not connected. The
    // kit takes host first, the reverse of this method's order.
    if (connected_)
        field = host = 0;
    return Setting([&] { return Kit().GetPwrDown(host, field); });
}

int LensmateSerialCamera::SetPowerDown(int16_t field, int16_t host)
{
    return Setting([&] { return Kit().SetPwrDown(host, field); });
}

int LensmateSerialCamera::SetLcdPowerDown(int value)
{
    return Setting([&] { return Kit().SetLcdPowerDown(value); });
}

int LensmateSerialCamera::GetCompression(int32_t& value)
{
    return Setting([&] { return Kit().GetCompression(value); });
}

int LensmateSerialCamera::SetCompression(int value)
{
    return Setting([&] { return Kit().SetCompression(value); });
}

int LensmateSerialCamera::GetClock(int32_t& value)
{
    return Setting([&] { return Kit().GetTimeValue(value); });
}

int LensmateSerialCamera::SetClock(int32_t value)
{
    // Repeats without the 100 ms pause that Setting makes.
    return Guarded(true, [&] { return Repeat([&] { return Kit().SetTime(value); }); });
}

int LensmateSerialCamera::GetBatteryStatus()
{
    if (!connected_)
        return kNotConnected;
    if (busy_)
        return kBusy;
    busy_ = true;
    // The answer is a level, not a result code, so it must not go through MapError, which could
    // take it for an error.
    int level = Kit().GetBatteryStatus();
    busy_ = false;
    if (level == kBusy)
        return kBusy;
    return level >= 1 && level <= 5 ? kBatteryLow : kOk;
}

int LensmateSerialCamera::GetCameraType(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return kNotSupported;
    return Guarded(true, [&] {
        int r = 0;
        // Has its own limit of 101 calls, without pause or time limit. Error decides the outcome;
        // the direct answer of GetCamType is not used.
        for (int call = 0; call < 101; ++call) {
            Kit().GetCamType(buffer, size);
            if ((r = Kit().Error()) != kBusy)
                break;
        }
        buffer[size - 1] = '\0';
        return r;
    });
}

int LensmateSerialCamera::GetMaker(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return kNotSupported;
    int r = Guarded(true, [&] { return Repeat([&] { return Kit().GetMaker(buffer, size); }); });
    buffer[size - 1] = '\0';
    return r;
}

// This and TakePreview hand back the kit's raw answer: connection, busy flag and MapError play no
// part, so a -1 reaches the caller as it is.
int LensmateSerialCamera::TakePicture() { return Kit().TakePic(); }

int LensmateSerialCamera::TakePreview() { return Kit().TakePreview(); }
