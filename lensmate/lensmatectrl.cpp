/*
 * Offers the camera to a control container as sixty methods called by number. IdOfName turns a
 * name into its id through kMembers, Invoke refuses whatever is not a method call with a known id,
 * and Call checks the arguments and passes them to camera_. Two kinds of result run side by side:
 * the HResult tells whether the call was well formed, while the camera's own result code travels
 * in the answer, so a failed camera operation still returns kOk.
 */
#include "lensmatectrl.h"

#include "defaultcamera.h"
#include "resultcodes.h"

#include "platform/camkit/camerakit.h"

#include <initializer_list>
#include <string>

using namespace platform::control;
using lensmate::kNotConnected;
using lensmate::kNotSupported;

namespace {

// The ids are the case labels in Call, and Invoke's upper limit is the last of them, so a new
// member needs all three changed together. Several names differ from the camera call behind them;
// the case tells what a member does.
constexpr MemberName kMembers[] = {
    {1, "SetCameraConfigParams"}, {2, "LockDevice"}, {3, "UnLockDevice"}, {4, "ResetDevice"},
    {5, "Diagnostic"}, {6, "IsDeviceEnabled"}, {7, "GetPhotoCount"}, {8, "UploadNativePhoto"},
    {9, "GetNativePhoto"}, {10, "GetNativeThumbnail"}, {11, "ErasePhoto"}, {12, "GetPictureInfo"},
    {13, "GetPhotoTime"}, {14, "GetPictureInfoTag"}, {15, "GetPhotoColorDepth"}, {16, "GetPhotoPixelSize"},
    {17, "GetPhotoProtectFlag"}, {18, "SetPhotoProtectFlag"}, {19, "GetPhotoQuality"},
    {20, "GetPhotoFlashSetting"}, {21, "GetPhotoMacroSetting"}, {22, "GetPhotoPanoramaIndex"},
    {23, "GetPhotoSequenceIndex"}, {24, "SetLCDBrightness"}, {25, "GetLCDBrightness"},
    {26, "GetCameraDateFormat"}, {27, "SetCameraPowerDownSettings"}, {28, "GetCameraPowerDownSettings"},
    {29, "SetLCDPowerDownSetting"}, {30, "GetLCDPowerDownSetting"}, {31, "GetCamCompression"},
    {32, "SetCamCompression"}, {33, "GetDateTimeFormat"}, {34, "SetDateTimeFormat"}, {35, "GetBatteryStatus"},
    {36, "GetTotalImagesInCamera"}, {37, "GetModel"}, {38, "CameraSupportsUpload"},
    {39, "CameraSupportsFolders"}, {40, "CameraSupportsLCDControl"}, {41, "SmartMediaProtected"},
    {42, "CameraSupportsFilename"}, {43, "GetLastError"}, {44, "GetFolderNumber"}, {45, "SetFolderName"},
    {46, "SetCameraDateFormat"}, {47, "SetDeviceIdentifier"}, {48, "GetDeviceIdentifier"}, {49, "TakePicture"},
    {50, "TakePreview"}, {51, "GetPhotoIdentifier"}, {52, "GetCameraType"}, {53, "GetFolderName"},
    {54, "GetManufacturer"}, {55, "GetPhotoComment"}, {56, "CameraSupportsDownloadedFiles"},
    {57, "GetNativeThumbnailData"}, {58, "GetNativePhotoData"}, {59, "ChangeFolderName"},
    {60, "CopyMovePhotos"},
};

using K = ValueKind;

// For parameters that carry nothing the control reads: only their count counts.
HResult ExpectCount(std::span<Value> args, std::size_t count)
{
    // The kinds go unchecked, so this suits only arguments that are never read.
    return args.size() == count ? kOk : kBadParamCount;
}

Value Short(int v) { return Value::Short(static_cast<int16_t>(v)); }

// A text the camera gives in a buffer of its own size, cut into the caller's.
template <std::size_t N, typename Read> int ReadText(TextBufferArg out, Read read)
{
    // Zeroed, so a read that fails without writing gives the caller an empty text; the copy is
    // made whatever the read returned.
    char text[N] = {};
    int r = read(text, N);
    platform::camkit::CopyText(out.data, out.size, text);
    return r;
}

} // namespace

// The default kit is set up in the body, after camera_ is built, and only when no other kit is in
// place.
CLensmateCtrl::CLensmateCtrl() : camera_(this) { lensmate::UseDefaultCamera(); }

std::span<const MemberName> CLensmateCtrl::Members() { return kMembers; }

HResult CLensmateCtrl::IdOfName(std::string_view name, DispId& id) const { return LookUpName(kMembers, name, id); }

HResult CLensmateCtrl::Invoke(DispId id, InvokeKind kind, std::span<Value> args, Value* result)
{
    // Property reads and writes are refused here, even for a known id.
    if (kind != InvokeKind::Method || id < 1 || id > 60)
        return kMemberNotFound;
    // The answer is built aside and handed over only on kOk, so a refused call leaves the caller's
    // result as it was. A method that sets no answer hands over a default Value.
    Value answer;
    HResult r = Call(id, args, answer);
    if (r == kOk && result)
        *result = std::move(answer);
    return r;
}

// Each case checks the count of its arguments, and their kinds where they are read, before it
// touches args; reading first could index past the span. ShortRef and LongRef arguments refer to
// the caller's variables, which the camera calls receive directly.
HResult CLensmateCtrl::Call(DispId id, std::span<Value> args, Value& answer)
{
    LensmateSerialCamera& cam = camera_;
    auto expect = [&](std::initializer_list<ValueKind> kinds) { return ExpectArguments(args, kinds); };
    HResult r = kOk;
    switch (id) {
    case 1:
        // The two values go to the camera in reverse order, and the method gives no answer.
        if ((r = expect({K::Short, K::Short})) == kOk)
            cam.SetConfig(args[1].AsShort(), args[0].AsShort());
        return r;
    case 2:
        if ((r = expect({})) == kOk)
            answer = Short(cam.Connect());
        return r;
    case 3:
        // Only the empty argument list is checked: the camera is not called, so a connection made
        // by case 2 is not closed here.
        return expect({});
    case 4:
        if ((r = expect({})) == kOk)
            answer = Short(cam.Reset());
        return r;
    case 5:
        // The one argument may be of any kind, because it is never read.
        if ((r = ExpectCount(args, 1)) == kOk)
            answer = Short(cam.Diagnostic());
        return r;
    case 6:
        if ((r = expect({})) == kOk)
            answer = Value::Bool(cam.IsConnected());
        return r;
    case 7:
        if ((r = expect({K::ShortRef})) == kOk)
            answer = Short(cam.GetPhotoCount(*args[0].AsShortRef()));
        return r;
    case 8:
        // A null file is answered with kShortRead before the camera is reached.
        if ((r = expect({K::File, K::Progress})) == kOk)
            answer = Short(args[0].AsFile() ? cam.Upload(*args[0].AsFile(), args[1].AsProgress())
                                            : int(lensmate::kShortRead));
        return r;
    case 9:
        if ((r = expect({K::MemoryFileOut, K::Short, K::Progress})) == kOk)
            answer = Short(cam.GetNativePhoto(args[0].AsMemoryFileOut(), args[1].AsShort(), args[2].AsProgress()));
        return r;
    case 10:
        if ((r = expect({K::MemoryFileOut, K::Short})) == kOk)
            answer = Short(cam.GetNativeThumbnail(args[0].AsMemoryFileOut(), args[1].AsShort()));
        return r;
    case 11:
        if ((r = expect({K::Short})) == kOk)
            answer = Short(cam.Erase(args[0].AsShort()));
        return r;
    case 12:
    case 14: {
        if ((r = expect({K::Short, K::ByteBuffer})) != kOk)
            return r;
        ByteBufferArg record = args[1].AsByteBuffer();
        // The two records differ in size. A buffer too small for the one asked for is refused as a
        // bad argument, without an answer, before the camera is called.
        std::size_t need = id == 12 ? platform::camkit::kInfoSize : platform::camkit::kInfoTagSize;
        if (record.size < need)
            return kInvalidArg;
        answer = Short(id == 12 ? cam.GetPictureInfo(args[0].AsShort(), record.data, record.size)
                                : cam.GetPictureInfoTag(args[0].AsShort(), record.data, record.size));
        return r;
    }
    case 13:
        if ((r = expect({K::Short, K::LongRef})) == kOk)
            answer = Short(cam.GetPhotoTime(args[0].AsShort(), *args[1].AsLongRef()));
        return r;
    case 15:
    case 21:
        // Answered without asking the camera, connected or not; the caller's variable is left
        // unchanged.
        if ((r = expect({K::Short, K::ShortRef})) == kOk)
            answer = Short(kNotSupported);
        return r;
    case 16:
        // Here a missing connection is reported ahead of the missing feature, unlike in cases 15
        // and 21.
        if ((r = expect({K::Short, K::LongRef, K::LongRef})) == kOk)
            answer = Short(cam.IsConnected() ? kNotSupported : kNotConnected);
        return r;
    case 17:
        if ((r = expect({K::Short, K::ShortRef})) == kOk)
            answer = Short(cam.GetPhotoProtectFlag(args[0].AsShort(), *args[1].AsShortRef()));
        return r;
    case 18:
        if ((r = expect({K::Short, K::Bool})) == kOk)
            answer = Short(cam.SetPhotoProtectFlag(args[0].AsShort(), args[1].AsBool()));
        return r;
    case 19:
        if ((r = expect({K::Short, K::ShortRef})) == kOk)
            answer = Short(cam.GetPhotoQuality(args[0].AsShort(), *args[1].AsShortRef()));
        return r;
    case 20:
        if ((r = expect({K::Short, K::ShortRef})) == kOk)
            answer = Short(cam.GetPhotoFlashSetting(args[0].AsShort(), *args[1].AsShortRef()));
        return r;
    case 22:
        if ((r = expect({K::Short, K::LongRef, K::LongRef})) == kOk)
            answer = Short(cam.GetPhotoPanoramaIndex(args[0].AsShort(), *args[1].AsLongRef(), *args[2].AsLongRef()));
        return r;
    case 23:
        if ((r = expect({K::Short, K::LongRef})) == kOk)
            answer = Short(cam.GetPhotoSequenceIndex(args[0].AsShort(), *args[1].AsLongRef()));
        return r;
    case 24:
        if ((r = expect({K::Short})) == kOk)
            answer = Short(cam.SetLcdBrightness(args[0].AsShort()));
        return r;
    case 25:
        if ((r = expect({K::ShortRef})) == kOk)
            answer = Short(cam.GetLcdBrightness(*args[0].AsShortRef()));
        return r;
    case 26:
        // The format is read into a Long, while case 46 sets it from a Short.
        if ((r = expect({K::LongRef})) == kOk)
            answer = Short(cam.GetLcdDateFormat(*args[0].AsLongRef()));
        return r;
    case 27:
        if ((r = expect({K::Short, K::Short})) == kOk)
            answer = Short(cam.SetPowerDown(args[0].AsShort(), args[1].AsShort()));
        return r;
    case 28:
        if ((r = expect({K::ShortRef, K::ShortRef})) == kOk)
            answer = Short(cam.GetPowerDown(*args[0].AsShortRef(), *args[1].AsShortRef()));
        return r;
    case 29:
        if ((r = expect({K::Short})) == kOk)
            answer = Short(cam.SetLcdPowerDown(args[0].AsShort()));
        return r;
    case 30: // the kit cannot read the LCD power-down time back
        if ((r = expect({K::ShortRef})) == kOk)
            answer = Short(kNotSupported);
        return r;
    case 31:
        if ((r = expect({K::LongRef})) == kOk)
            answer = Short(cam.GetCompression(*args[0].AsLongRef()));
        return r;
    case 32:
        if ((r = expect({K::Short})) == kOk)
            answer = Short(cam.SetCompression(args[0].AsShort()));
        return r;
    case 33:
        // Reads the camera's clock rather than a format; case 34 sets that clock from a Long.
        if ((r = expect({K::LongRef})) == kOk)
            answer = Short(cam.GetClock(*args[0].AsLongRef()));
        return r;
    case 34:
        if ((r = expect({K::Long})) == kOk)
            answer = Short(cam.SetClock(args[0].AsLong()));
        return r;
    case 35:
        // There is no out parameter here: whatever the camera call returns arrives as the answer.
        // Case 37 does the same with the model code.
        if ((r = expect({})) == kOk)
            answer = Short(cam.GetBatteryStatus());
        return r;
    case 36:
        // Uses a different camera call from the count in case 7, though both fill a Short of the
        // caller's.
        if ((r = expect({K::ShortRef})) == kOk)
            answer = Short(cam.CountAllPictures(*args[0].AsShortRef()));
        return r;
    case 37:
        if ((r = expect({})) == kOk)
            answer = Short(cam.GetModelCode());
        return r;
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 56:
        // Six yes-or-no questions share one check. The first five ask the camera; case 56 ends at
        // the constant true.
        if ((r = expect({})) == kOk)
            answer = Value::Bool(id == 38   ? cam.SupportsUpload()
                                 : id == 39 ? cam.SupportsFolders()
                                 : id == 40 ? cam.SupportsLcdControl()
                                 : id == 41 ? cam.IsCardProtected()
                                 : id == 42 ? cam.SupportsFileNames()
                                            : true);
        return r;
    case 43:
        // Handed back as a Long, so the code is not cut to 16 bits like the results that pass
        // through Short.
        if ((r = expect({})) == kOk)
            answer = Value::Long(cam.GetLastError());
        return r;
    case 44:
        if ((r = expect({K::LongRef})) == kOk)
            answer = Short(cam.GetFolderNumber(*args[0].AsLongRef()));
        return r;
    case 45:
        if ((r = expect({K::Text})) == kOk)
            answer = Short(cam.SetFolderName(args[0].AsText().c_str()));
        return r;
    case 46:
        if ((r = expect({K::Short})) == kOk)
            answer = Short(cam.SetLcdDateFormat(args[0].AsShort()));
        return r;
    case 47: {
        if ((r = expect({K::TextBuffer})) != kOk)
            return r;
        TextBufferArg in = args[0].AsTextBuffer();
        // The buffer comes with a length and need not end in a NUL, so it is copied into a string,
        // which adds one.
        std::string text(in.data, in.size);
        answer = Short(cam.SetDeviceIdentifier(text.c_str())); // stops at the NUL, cut to 63 there
        return r;
    }
    case 48:
        if ((r = expect({K::TextBuffer})) == kOk) {
            TextBufferArg out = args[0].AsTextBuffer();
            answer = Short(cam.GetDeviceIdentifier(out.data, out.size));
        }
        return r;
    case 49:
        if ((r = expect({})) == kOk)
            answer = Short(cam.TakePicture());
        return r;
    case 50:
        if ((r = expect({})) == kOk)
            answer = Short(cam.TakePreview());
        return r;
    case 51:
        if ((r = expect({K::Short, K::TextBuffer})) == kOk) {
            TextBufferArg out = args[1].AsTextBuffer();
            // With an empty buffer the camera is not asked at all, and the answer is
            // kNotSupported.
            answer = Short(out.size ? cam.GetPictureFileName(args[0].AsShort(), out.data, out.size)
                                    : int(kNotSupported));
        }
        return r;
    case 52:
        // The camera fills a buffer of the full kTextSize, and ReadText then fits the text to the
        // caller's size, so a small buffer shortens the text without changing what the camera is
        // asked for. Case 54 works the same way.
        if ((r = expect({K::TextBuffer})) == kOk)
            answer = Short(ReadText<platform::camkit::kTextSize>(
                args[0].AsTextBuffer(), [&](char* t, std::size_t n) { return cam.GetCameraType(t, n); }));
        return r;
    case 53:
        // The buffer comes first and the folder number second, the reverse of the camera call.
        if ((r = expect({K::TextBuffer, K::Long})) == kOk)
            answer = Short(ReadText<platform::camkit::kFolderNameSize>(
                args[0].AsTextBuffer(),
                [&](char* t, std::size_t n) { return cam.GetFolderName(args[1].AsLong(), t, n); }));
        return r;
    case 54:
        if ((r = expect({K::TextBuffer})) == kOk)
            answer = Short(ReadText<platform::camkit::kTextSize>(
                args[0].AsTextBuffer(), [&](char* t, std::size_t n) { return cam.GetMaker(t, n); }));
        return r;
    case 55:
        // As in case 16, a missing connection is reported first; the buffer is not written.
        if ((r = expect({K::Short, K::TextBuffer})) == kOk)
            answer = Short(cam.IsConnected() ? kNotSupported : kNotConnected);
        return r;
    case 57:
    case 58:
    case 59:
    case 60: { // offered by the interface, done by no camera of ours
        // Indexed from 57: id 60 takes kCounts[3], four arguments. A call with the right count
        // answers 0 although nothing is done, and its arguments are left untouched.
        static constexpr std::size_t kCounts[] = {2, 3, 2, 4};
        if ((r = ExpectCount(args, kCounts[id - 57])) == kOk)
            answer = Short(0);
        return r;
    }
    default:
        return kMemberNotFound;
    }
}
