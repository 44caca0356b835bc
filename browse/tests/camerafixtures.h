/*
 * Simulates a camera behind the control interface, so that tests can drive the real wrapper. A
 * call enters Invoke, which records it, lets Answer work on the test's state and fill the output
 * arguments, and then prefers a scripted answer if one is waiting. RecordingCamera attaches such a
 * control to a wrapper and keeps a pointer to it for setup and checks. Answer serves pictures from
 * one list, which a folder change replaces, so a test with folders fills the folder maps before it
 * makes a folder current.
 */
#pragma once
// What the camera tests share: a camera control that records every call and
// answers from the state the test gives it (pictures with their names,
// records, thumbnails and bytes; folders; connection), and sample pictures
// with and without an Exif segment.
#include "gqxcameractrl.h"

#include "framework/files/gqxmemoryfile.h"
#include "framework/progress/gqxprogress.h"
#include "platform/control/control.h"
#include "platform/system/littleendian.h"
#include "platform/testing/samplecamera.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cameratest {

using platform::control::DispId;
using platform::control::HResult;
using platform::control::Value;

class FakeCameraControl final : public platform::control::Control {
public:
    struct Picture {
        std::string name;
        std::string bytes;
        std::string thumbnail;
        uint8_t info[32] = {};
        uint8_t tag[76] = {};
    };
    struct Call {
        DispId id;
        std::vector<Value> args;
        // Asked at the moment of the call, so a test can check whether the window was blocked
        // while the camera worked.
        bool mainWindowEnabled;
    };

    // What the test sets.
    bool connected = true;
    bool folders = false;
    bool fileNames = true;
    bool upload = true;
    bool protectedCard = false;
    std::string identifier = "STUDIO 1";
    std::vector<Picture> pictures;
    // The answer to kLockDevice. Only 0 also turns connected on; with another value a disconnected
    // camera stays disconnected.
    int16_t lockResult = 0;
    // Answers by id that replace the state's (a Short code, Bool or Long).
    std::map<DispId, std::vector<Value>> script;
    // Asked at every call: whether the main window takes input.
    std::function<bool()> mainWindowEnabled = [] { return true; };

    // The camera's folders: the subfolder names of each folder path ("" the
    // root, "DCIM\\100ABC" a folder inside DCIM); the pictures of a folder path.
    std::map<std::string, std::vector<std::string>> subfolders;
    // Copied into pictures when the folder becomes current; later changes to pictures do not come
    // back here.
    std::map<std::string, std::vector<Picture>> folderPictures;
    // Path of the current folder without a leading separator, empty at the root.
    std::string current;

    std::vector<Call> calls;
    // Each name passed to kSetFolderName, in call order, refused ones included.
    std::vector<std::string> foldersSet;

    HResult IdOfName(std::string_view, DispId&) const override { return platform::control::kUnknownName; }

    // The arguments are copied before Answer runs, so the record shows what the caller passed in.
    // The call itself always returns kOk; a camera failure shows only in the result value.
    HResult Invoke(DispId id, platform::control::InvokeKind, std::span<Value> args, Value* result) override
    {
        calls.push_back({id, std::vector<Value>(args.begin(), args.end()), mainWindowEnabled()});
        Value answer = Answer(id, args);
        // A scripted answer is used once and replaces the return value alone. Answer has already
        // run, so its state changes and outputs stand: a scripted failure of kGetPhotoCount still
        // writes the count.
        if (auto it = script.find(id); it != script.end() && !it->second.empty()) {
            answer = it->second.front();
            it->second.erase(it->second.begin());
        }
        if (result)
            *result = answer;
        return platform::control::kOk;
    }

    int Count(DispId id) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.id == id;
        return n;
    }

    // A picture whose information record holds these values.
    static Picture WithInfo(std::string name, uint32_t time, uint32_t marker = 0, uint32_t number = 0,
                            uint32_t quality = 2, uint32_t protect = 0)
    {
        // Values are little-endian at fixed offsets. Bytes 0 to 11 stay zero, and the last value
        // at 28 ends exactly at the record's 32 bytes.
        Picture p;
        p.name = std::move(name);
        platform::PutLe32(p.info + 12, quality);
        platform::PutLe32(p.info + 16, protect);
        platform::PutLe32(p.info + 20, time);
        platform::PutLe32(p.info + 24, number);
        platform::PutLe32(p.info + 28, marker);
        return p;
    }

private:
    // Null for an index outside the list. The sign is tested first, because a negative index would
    // turn into a huge size_t.
    Picture* At(int index) { return index >= 0 && std::size_t(index) < pictures.size() ? &pictures[index] : nullptr; }
    // Makes a new file for each request and keeps no pointer to it, so freeing it is up to the
    // receiving side.
    static GQXMemoryFile* FileOf(const std::string& bytes)
    {
        return new GQXMemoryFile(bytes.data(), uint32_t(bytes.size()));
    }

    Value Answer(DispId id, std::span<Value> args)
    {
        const Value ok = Value::Short(0), off = Value::Short(6), missing = Value::Short(4);
        using C = GQXCameraCtrl;
        switch (id) {
        case C::kLockDevice:
            if (lockResult == 0)
                connected = true;
            return Value::Short(lockResult);
        case C::kResetDevice:
            return ok;
        case C::kIsDeviceEnabled:
            return Value::Bool(connected);
        case C::kGetPhotoCount:
            if (!connected)
                return off;
            *args[0].AsShortRef() = int16_t(pictures.size());
            return ok;
        case C::kGetTotalImagesInCamera: {
            // Without folder contents the total is that of the current list. With them it is the
            // sum over all folders, and pictures is left out, being a copy of one of them.
            std::size_t total = folderPictures.empty() ? pictures.size() : 0;
            for (const auto& [path, inside] : folderPictures)
                total += inside.size();
            *args[0].AsShortRef() = int16_t(total);
            return connected ? ok : off;
        }
        case C::kGetNativePhoto:
        case C::kGetNativeThumbnail: {
            Picture* p = At(args[1].AsShort());
            if (!connected || !p)
                return off;
            // Progress is optional and jumps to 100 in one step, before the file is handed over.
            if (id == C::kGetNativePhoto && args[2].AsProgress())
                args[2].AsProgress()->SetPos(100);
            *args[0].AsMemoryFileOut() = FileOf(id == C::kGetNativePhoto ? p->bytes : p->thumbnail);
            return ok;
        }
        case C::kGetPictureInfo:
        case C::kGetPictureInfoTag: {
            Picture* p = At(args[0].AsShort());
            if (!connected || !p)
                return off;
            auto buffer = args[1].AsByteBuffer();
            // The caller's buffer decides how much is copied, so it may hold at most 32 bytes for
            // the information record and 76 for the tag.
            std::memcpy(buffer.data, id == C::kGetPictureInfo ? p->info : p->tag, buffer.size);
            return ok;
        }
        case C::kGetPhotoMacroSetting:
            return missing;
        case C::kCameraSupportsUpload:
            return Value::Bool(upload);
        case C::kCameraSupportsFolders:
            return Value::Bool(folders);
        case C::kSmartMediaProtected:
            return Value::Bool(protectedCard);
        case C::kCameraSupportsFilename:
            return Value::Bool(fileNames);
        case C::kGetLastError:
            return Value::Long(0);
        case C::kSetFolderName: {
            const std::string& name = args[0].AsText();
            foldersSet.push_back(name);
            if (!connected)
                return off;
            // With no folder tree set up, any name is accepted and the current pictures stay.
            if (subfolders.empty())
                return ok;
            // A single backslash goes to the root; any other name goes one level down. "\\",
            // "DCIM", "100ABC" in turn lead to "", "DCIM" and "DCIM\\100ABC".
            std::string next = name == "\\" ? "" : current.empty() ? name : current + "\\" + name;
            const auto& inside = subfolders[current];
            // A name that is not directly inside the current folder is refused before current or
            // pictures change.
            if (name != "\\" && std::find(inside.begin(), inside.end(), name) == inside.end())
                return Value::Short(33);
            current = next;
            pictures = folderPictures[current];
            return ok;
        }
        case C::kGetFolderNumber:
            *args[0].AsLongRef() = int32_t(subfolders[current].size());
            return connected ? ok : off;
        case C::kGetFolderName: {
            auto buffer = args[0].AsTextBuffer();
            const auto& inside = subfolders[current];
            int32_t n = args[1].AsLong();
            // Folder numbers start at 1, so 1 reads inside[0] and 0 is refused.
            if (!connected || n < 1 || std::size_t(n) > inside.size())
                return Value::Short(4);
            std::snprintf(buffer.data, buffer.size, "%s", inside[n - 1].c_str());
            return ok;
        }
        case C::kGetDeviceIdentifier: {
            auto buffer = args[0].AsTextBuffer();
            if (!connected)
                return off;
            // snprintf cuts a text that is too long and still ends it with a zero byte.
            std::snprintf(buffer.data, buffer.size, "%s", identifier.c_str());
            return ok;
        }
        case C::kGetPhotoIdentifier: {
            Picture* p = At(args[0].AsShort());
            if (!connected || !p)
                return off;
            if (!fileNames)
                return Value::Short(255);
            auto buffer = args[1].AsTextBuffer();
            std::snprintf(buffer.data, buffer.size, "%s", p->name.c_str());
            return ok;
        }
        case C::kCameraSupportsDownloadedFiles:
            return Value::Bool(true);
        // Other ids succeed without touching their outputs; one whose output matters needs a case
        // of its own.
        default:
            return ok;
        }
    }
};

// A camera wrapper over a recording control that the test sets up.
struct RecordingCamera {
    GQXCameraCtrl camera;
    // Borrowed: the wrapper owns the control, so this is valid only while it stays attached.
    FakeCameraControl* control;
    RecordingCamera()
    {
        auto fake = std::make_unique<FakeCameraControl>();
        // Taken before the move, which leaves fake empty.
        control = fake.get();
        camera.Attach(std::move(fake));
    }
};

// A JPEG of the simulated camera's kind, and the same picture with an Exif
// segment (maker "KESTRIN") right after its start marker.
inline std::string PlainJpeg(int width = 64, int height = 48, int seed = 1)
{
    return zvtest::SampleJpeg(width, height, seed);
}

inline std::string ExifJpeg(int width = 64, int height = 48, int seed = 1)
{
    // A little-endian TIFF header and one IFD: Make, XResolution, YResolution.
    std::string block("II*\0\x08\0\0\0", 8);
    auto put16 = [&](uint16_t v) { block += char(v & 255), block += char(v >> 8); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xFFFF)), put16(uint16_t(v >> 16)); };
    // Where the values start: 8 bytes of header, 2 of entry count, three entries of 12 and 4 for
    // the next IFD's offset make 50. The maker text is at 50, the resolutions at 58 and 66, all
    // counted from the TIFF header.
    const uint32_t valuesAt = 8 + 2 + 3 * 12 + 4;
    put16(3);
    // Each entry is tag, type, count and offset. The count of 8 includes the text's closing zero,
    // and values over 4 bytes have to be stored by offset.
    put16(0x010F), put16(2), put32(8), put32(valuesAt);
    put16(0x011A), put16(5), put32(1), put32(valuesAt + 8);
    put16(0x011B), put16(5), put32(1), put32(valuesAt + 16);
    // No further IFD follows.
    put32(0);
    block += std::string("KESTRIN\0", 8);
    put32(72), put32(1), put32(72), put32(1);
    std::string payload = std::string("Exif\0\0", 6) + block;
    // The length counts its own two bytes but not the marker: 6 + 74 + 2 = 82. It is written high
    // byte first, unlike the TIFF block.
    std::size_t length = payload.size() + 2;
    std::string segment {char(0xFF), char(0xE1), char(length >> 8), char(length & 255)};
    std::string plain = PlainJpeg(width, height, seed);
    // The first two bytes are the start marker, which has to stay in front.
    return plain.substr(0, 2) + segment + payload + plain.substr(2);
}

} // namespace cameratest
