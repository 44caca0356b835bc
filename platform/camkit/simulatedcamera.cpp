/*
 * Answers camera calls from the files of a folder, keeping session, settings and last error in one
 * object. Camera calls ask Usable or UsableCard first, find a picture by number through At, and
 * finish in Done, Value or Text, which set what Error() then returns. SessionEnabled has to open
 * the card before pictures can be reached. Downloads and uploads move in steps with Progress
 * between them, and an upload takes two calls in order: LoadPictureData gathers the bytes, then
 * WriteLoadedData stores them.
 */
#include "simulatedcamera.h"

#include "jpegthumbnail.h"

#include "platform/system/clock.h"
#include "platform/system/debugoutput.h"
#include "platform/system/littleendian.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace platform::camkit {

namespace {

// Transfers move this much between two progress reports.
constexpr std::size_t kTransferStep = std::size_t(256) << 10;

// pread may deliver fewer bytes than asked, so the loop goes on from where the last read ended.
// End of file counts as failure, which catches a file that has become shorter than its listed
// size.
bool ReadAt(int fd, uint8_t* buffer, std::size_t size, uint64_t offset)
{
    while (size) {
        ssize_t n = ::pread(fd, buffer, size, off_t(offset));
        if (n <= 0)
            return false;
        buffer += n;
        size -= std::size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

} // namespace

// Refused during a transfer, as it would close the card and drop the callback under the running
// loop. Speed, clock offset and screen settings are kept; the callback must be set up again
// afterwards.
int SimulatedCamera::ResetDll()
{
    if (inTransfer_)
        return Done(kBusy);
    session_ = false;
    card_.Close();
    callback_ = nullptr;
    context_ = nullptr;
    hasLoaded_ = false;
    loaded_.clear();
    return Done(0);
}

// Any speed is accepted here. It is compared with the camera's fastest only when a session opens,
// so a change made during a session counts from the next opening.
int SimulatedCamera::SetSpeed(int speed)
{
    if (inTransfer_)
        return Done(kBusy);
    speed_ = speed;
    return Done(0);
}

int SimulatedCamera::SetPort(int port)
{
    if (inTransfer_)
        return Done(kBusy);
    Done(0);
    return port == 0 ? 1 : port; // found on the first port
}

int SimulatedCamera::SessionEnabled(int on)
{
    if (inTransfer_)
        return Done(kBusy);
    if (!on) {
        session_ = false;
        return Done(0);
    }
    // Opening an open session does not read the description again, so an id or quality set
    // meanwhile stays.
    if (session_)
        return Done(0);
    problem_.clear();
    std::string text;
    CameraDescription description;
    // The chain stops at the first step that fails. Parsing fills a local description, so a failed
    // opening leaves description_ as it was.
    bool ok = card_.Open(folder_, problem_) && card_.ReadRootFile(kCameraDescriptionFile, text, problem_) &&
              ParseCameraDescription(text, description, problem_);
    if (ok && speed_ > description.fastestSpeed) {
        problem_ = "speed " + std::to_string(speed_) + " is above the camera's fastest";
        ok = false;
    }
    if (!ok) {
        if (problem_.rfind("line ", 0) == 0)
            problem_ = std::string(kCameraDescriptionFile) + " " + problem_;
        OutputDebugText("Simulated camera: " + problem_);
        card_.Close();
        return Done(kLinkLost);
    }
    description_ = description;
    session_ = true;
    return Done(0);
}

int SimulatedCamera::Usable()
{
    if (inTransfer_)
        return kBusy;
    return session_ ? 0 : kLinkLost;
}

// A running transfer or a closed session is reported before the state of the card, because
// description_ only counts while a session is open.
int SimulatedCamera::UsableCard()
{
    int r = Usable();
    if (r == 0 && description_.card != CardState::Present)
        r = kCardProtected;
    return r;
}

int SimulatedCamera::Value(int code, int value)
{
    Done(code);
    return code == 0 ? value : -1;
}

int SimulatedCamera::Text(char* buffer, std::size_t size, const std::string& text)
{
    int r = Usable();
    CopyText(buffer, size, r == 0 ? text.c_str() : "");
    return Done(r);
}

// Numbers start at 1, so picture 1 is index 0; testing for that first keeps a negative number from
// becoming a huge index. An absent card has no pictures even when the folder does. The pointer
// leads into the card's own list, so take what you need from it before a Refresh.
const CardPicture* SimulatedCamera::At(int number)
{
    if (description_.card == CardState::Absent)
        return nullptr;
    const auto& pictures = card_.Pictures();
    return number >= 1 && std::size_t(number) <= pictures.size() ? &pictures[std::size_t(number) - 1] : nullptr;
}

int SimulatedCamera::GetCamType(char* buffer, std::size_t size) { return Text(buffer, size, description_.type); }
int SimulatedCamera::GetMaker(char* buffer, std::size_t size) { return Text(buffer, size, description_.maker); }
int SimulatedCamera::GetId(char* buffer, std::size_t size) { return Text(buffer, size, description_.id); }

// Changes only the description in memory; the next session that opens replaces it. Longer text is
// cut to kIdSize - 1 characters, and null gives an empty id.
int SimulatedCamera::SetId(const char* text)
{
    if (int r = Usable())
        return Done(r);
    description_.id = std::string(text ? text : "").substr(0, kIdSize - 1);
    return Done(0);
}

int SimulatedCamera::GetBatteryStatus()
{
    int r = Usable();
    Done(r);
    // Busy is returned as the value itself, while a closed session gives 0 and shows only in
    // Error().
    return r == kBusy ? kBusy : r == 0 ? description_.battery : 0;
}

int SimulatedCamera::GetMemoryInfo(int32_t* values, std::size_t count)
{
    if (int r = Usable())
        return Done(r);
    if (values && count > 0)
        values[0] = description_.card == CardState::Absent ? 0 : description_.card == CardState::Protected ? 2 : 1;
    return Done(0);
}

int SimulatedCamera::GetFunctionAvailable(int32_t* values, std::size_t count)
{
    if (int r = Usable())
        return Done(r);
    if (values && count > 1)
        values[1] = 1; // its screen can be set
    return Done(0);
}

int SimulatedCamera::Ready()
{
    Done(Usable());
    return error_ == 0 ? 1 : 0;
}

// Seconds to add to a UTC time to get local time at that moment, daylight saving included: 3600 in
// winter and 7200 in summer for a zone one hour ahead with summer time.
int64_t SimulatedCamera::LocalOffset(int64_t when) const
{
    std::time_t t = std::time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

int SimulatedCamera::GetTimeValue(int32_t& value)
{
    if (int r = Usable())
        return Done(r);
    int64_t now = CurrentClock().Now();
    value = int32_t(now + LocalOffset(now) + clockOffset_);
    return Done(0);
}

int SimulatedCamera::SetTime(int32_t value)
{
    if (int r = Usable())
        return Done(r);
    int64_t now = CurrentClock().Now();
    // Storing the difference lets the set clock run on. If local time is 1000 and the caller sets
    // 1600, the offset is 600, and ten seconds later GetTimeValue gives 1610.
    clockOffset_ = int64_t(value) - (now + LocalOffset(now));
    return Done(0);
}

int SimulatedCamera::GetPictureCount()
{
    int r = Usable();
    if (r == 0) {
        // Looks at the folder again so that the count matches it; numbers a caller kept from
        // before may then mean other pictures.
        card_.Refresh();
        if (description_.card == CardState::Absent)
            return Value(0, 0);
        return Value(0, int(std::min<std::size_t>(card_.Pictures().size(), 0x7FFF)));
    }
    return Value(r, 0);
}

int32_t SimulatedCamera::GetPictureSize(int number)
{
    if (int r = Usable())
        return Value(r, 0);
    const CardPicture* p = At(number);
    if (!p)
        return Value(kNoSuchPicture, 0);
    // A larger size would not fit the signed 32-bit answer, so it is an error rather than a
    // negative size.
    if (p->size > 0x7FFFFFFF)
        return Value(kCardError, 0);
    return Value(0, int32_t(p->size));
}

void SimulatedCamera::SetupCallback(ProgressCallback callback, void* context)
{
    callback_ = callback;
    context_ = context;
}

// Reports the percent done; false when the callback asks to stop. Calls that
// the callback makes meanwhile find the camera busy.
bool SimulatedCamera::Progress(int percent)
{
    if (!callback_)
        return true;
    inTransfer_ = true;
    bool go = callback_(context_, 0, percent) != 0;
    inTransfer_ = false;
    return go;
}

// Progress runs before each step and once more at the end. For 614400 bytes in steps of 262144 the
// callback sees 0, 42, 85 and 100; an empty picture reports 0 once. A stop at the last report
// still answers kStopped, though every byte has arrived. After a stop or failed read the buffer
// keeps what was copied so far.
int SimulatedCamera::GetPictureBuffer(void* buffer, std::size_t size, int number)
{
    if (int r = Usable())
        return Done(r);
    const CardPicture* p = At(number);
    if (!p)
        return Done(kNoSuchPicture);
    if (size < p->size || !buffer)
        return Done(kCardError);
    const uint64_t total = p->size;
    int fd = card_.OpenPicture(p->name);
    if (fd < 0) {
        // The listing no longer matches the folder, so it is renewed for the calls that follow.
        card_.Refresh();
        return Done(kCardError);
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int r = 0;
    for (uint64_t done = 0; r == 0;) {
        if (!Progress(total ? int(done * 100 / total) : 0))
            r = kStopped;
        else if (done == total)
            break;
        else {
            std::size_t step = std::size_t(std::min<uint64_t>(kTransferStep, total - done));
            if (!ReadAt(fd, out + done, step, done))
                r = kCardError;
            done += step;
        }
    }
    ::close(fd);
    if (r == kCardError)
        card_.Refresh();
    return Done(r);
}

// Returns a code without setting Error(); the callers do that. The result is kept, so asking for
// the size and then the buffer decodes the picture once. Name, size and time form the key rather
// than the number, which can move to another picture.
int SimulatedCamera::Thumbnail(int number)
{
    const CardPicture* p = At(number);
    if (!p)
        return kNoSuchPicture;
    if (!thumbnail_.empty() && thumbnailOf_.name == p->name && thumbnailOf_.size == p->size &&
        thumbnailOf_.modified == p->modified)
        return 0;
    // Emptied before the key changes: if opening or reading then fails, no older thumbnail is left
    // under the new picture's key, and the next call tries again.
    thumbnail_.clear();
    thumbnailOf_ = *p;
    int fd = card_.OpenPicture(p->name);
    if (fd < 0)
        return kCardError;
    std::vector<uint8_t> bytes(p->size);
    bool read = ReadAt(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    if (!read)
        return kCardError;
    return MakeJpegThumbnail(bytes.data(), bytes.size(), thumbnail_) ? 0 : kNoThumbnail;
}

int32_t SimulatedCamera::GetThumbnailSize(int number)
{
    if (int r = Usable())
        return Value(r, 0);
    int r = Thumbnail(number);
    return Value(r, int32_t(thumbnail_.size()));
}

int SimulatedCamera::GetThumbnailBuffer(void* buffer, std::size_t size, int number)
{
    if (int r = Usable())
        return Done(r);
    if (int r = Thumbnail(number))
        return Done(r);
    if (!buffer || size < thumbnail_.size())
        return Done(kCardError);
    std::memcpy(buffer, thumbnail_.data(), thumbnail_.size());
    return Done(0);
}

// Zero can mean a full card or a failed call; Error() tells them apart.
uint32_t SimulatedCamera::GetFreeMem()
{
    if (int r = Usable()) {
        Done(r);
        return 0;
    }
    Done(0);
    // The inner min keeps the unsigned subtraction from wrapping: a card of 8 MB holding 10 MB has
    // 0 free, not a huge amount. Without a stated card size the file system's room counts.
    uint64_t room = description_.cardSize ? *description_.cardSize - std::min(*description_.cardSize, card_.UsedBytes())
                                          : card_.FileSystemRoom();
    return uint32_t(std::min<uint64_t>(room, 0xFFFFFFFF));
}

int SimulatedCamera::LoadPictureData(const void* data, std::size_t size)
{
    // Cleared before any check, so even a refused load makes an earlier upload unavailable to
    // WriteLoadedData. A separate flag is needed because an empty upload is valid too.
    hasLoaded_ = false;
    if (int r = UsableCard())
        return Done(r);
    loaded_.clear();
    const auto* in = static_cast<const uint8_t*>(data);
    for (std::size_t done = 0;;) {
        if (!Progress(size ? int(uint64_t(done) * 100 / size) : 0)) {
            loaded_.clear();
            return Done(kStopped);
        }
        if (done == size)
            break;
        std::size_t step = std::min(kTransferStep, size - done);
        loaded_.insert(loaded_.end(), in + done, in + done + step);
        done += step;
    }
    hasLoaded_ = true;
    return Done(0);
}

int SimulatedCamera::WriteLoadedData()
{
    if (int r = UsableCard())
        return Done(r);
    if (!hasLoaded_)
        return Done(kWriteFailed);
    // One load serves one attempt to write; after a failed write the data must be loaded again. A
    // protected card is refused earlier and leaves the load in place.
    hasLoaded_ = false;
    std::string name;
    bool stored = GetFreeMem() >= loaded_.size() && card_.Store(loaded_.data(), loaded_.size(), name);
    loaded_.clear();
    return Done(stored ? 0 : kWriteFailed);
}

int SimulatedCamera::EraseSelect(int number)
{
    if (int r = UsableCard())
        return Done(r);
    const CardPicture* p = At(number);
    if (!p)
        return Done(kNoSuchPicture);
    if (p->isProtected)
        return Done(kPictureProtected);
    return Done(card_.Remove(p->name) ? 0 : kCardError);
}

int SimulatedCamera::ProtectPicture(int on, int number)
{
    if (int r = UsableCard())
        return Done(r);
    const CardPicture* p = At(number);
    if (!p)
        return Done(kNoSuchPicture);
    return Done(card_.SetProtected(p->name, on != 0) ? 0 : kCardError);
}

int SimulatedCamera::GetPictureInfo(int number, uint8_t* record, std::size_t size)
{
    if (int r = Usable())
        return Done(r);
    const CardPicture* p = At(number);
    if (!p)
        return Done(kNoSuchPicture);
    // Built whole and then cut to the caller's size, so a short buffer gets the first fields.
    // Bytes not set below stay zero, among them the sequence marker.
    uint8_t info[kInfoSize] = {};
    PutLe16(info + 12, uint16_t(description_.quality));
    PutLe16(info + 16, p->isProtected ? 1 : 0);
    // Uses the offset in force at the picture's own time, so a summer picture keeps its hour when
    // read in winter.
    PutLe32(info + 20, uint32_t(p->modified + LocalOffset(p->modified)));
    PutLe32(info + 24, uint32_t(number));
    std::memcpy(record, info, std::min(size, sizeof info));
    return Done(0);
}

int SimulatedCamera::GetPictureInfoTag(int number, uint8_t* record, std::size_t size)
{
    if (int r = Usable())
        return Done(r);
    if (!At(number))
        return Done(kNoSuchPicture);
    std::memset(record, 0, std::min(size, kInfoTagSize));
    return Done(0);
}

int SimulatedCamera::GetPictureFileName(char* buffer, std::size_t size, int number)
{
    // Text checks Usable again, which empties the buffer and sets the right code.
    if (Usable())
        return Text(buffer, size, "");
    const CardPicture* p = At(number);
    if (!p) {
        CopyText(buffer, size, "");
        return Done(kNoSuchPicture);
    }
    return Text(buffer, size, p->name);
}

int SimulatedCamera::TakePic()
{
    int r = Usable();
    return Done(r ? r : kNotOffered);
}

int SimulatedCamera::TakePreview() { return TakePic(); }

namespace {
// Serves getters and setters alike, depending on which side is the field. When usable is not 0
// nothing is assigned, and the code passes through for Done to record.
template <typename T, typename U> int Read(int usable, T& out, U value)
{
    if (usable == 0)
        out = T(value);
    return usable;
}
} // namespace

int SimulatedCamera::GetLcdBrightness(int32_t& value) { return Done(Read(Usable(), value, lcdBrightness_)); }
int SimulatedCamera::GetLcdDateFormat(int32_t& value) { return Done(Read(Usable(), value, lcdDateFormat_)); }
int SimulatedCamera::GetCompression(int32_t& value) { return Done(Read(Usable(), value, description_.quality)); }
int SimulatedCamera::SetLcdBrightness(int value) { return Done(Read(Usable(), lcdBrightness_, value)); }
int SimulatedCamera::SetLcdDateFormat(int value) { return Done(Read(Usable(), lcdDateFormat_, value)); }
int SimulatedCamera::SetLcdPowerDown(int value) { return Done(Read(Usable(), lcdPowerDown_, value)); }
int SimulatedCamera::SetCompression(int value) { return Done(Read(Usable(), description_.quality, value)); }

int SimulatedCamera::GetPwrDown(int16_t& host, int16_t& field)
{
    // Asked once for both values, so either both are handed over or neither.
    int r = Usable();
    Read(r, host, powerDownHost_);
    return Done(Read(r, field, powerDownField_));
}

int SimulatedCamera::SetPwrDown(int16_t host, int16_t field)
{
    int r = Usable();
    Read(r, powerDownHost_, host);
    return Done(Read(r, powerDownField_, field));
}

int SimulatedCamera::GetFolderNumber()
{
    if (int r = Usable())
        return Value(r, 0);
    return Value(0, int(card_.Subfolders().size()));
}

// A lone backslash goes to the root. Otherwise one leading backslash is dropped, so "\TRIP" and
// "TRIP" enter the same folder.
int SimulatedCamera::SetFolderName(const char* folder)
{
    if (int r = Usable())
        return Done(r);
    std::string name = folder ? folder : "";
    if (name == "\\") {
        card_.ToRoot();
        return Done(0);
    }
    if (!name.empty() && name[0] == '\\')
        name.erase(0, 1);
    return Done(card_.Enter(name) ? 0 : kNoSuchFolder);
}

int SimulatedCamera::GetFolderName(char* buffer, std::size_t size, int number)
{
    if (Usable())
        return Text(buffer, size, "");
    const auto& names = card_.Subfolders();
    if (number < 1 || std::size_t(number) > names.size()) {
        CopyText(buffer, size, "");
        return Done(kNoSuchFolder);
    }
    return Text(buffer, size, names[std::size_t(number) - 1]);
}

} // namespace platform::camkit
