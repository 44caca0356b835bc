/*
 * Stands in for the process-wide camera kit and answers each call from members the test fills in.
 * The scriptable calls end in Answer(), which logs them, takes a queued code if there is one and
 * sets what Error() reports; outputs and camera state change only when that code is 0. Picture
 * numbers resolve through At(), folder calls through Current(), which walks folderPath down from
 * root. GetPictureBuffer() and LoadPictureData() also run Progress(), where the callback from
 * SetupCallback() can stop them. An upload takes LoadPictureData() first and then
 * WriteLoadedData().
 */
#pragma once
// A camera kit for tests: a camera whose state the test sets, answers scripted
// per call (runs of 254, -1 with the code Error() then reports, any kit code),
// every call recorded with its arguments, and transfers that report progress
// in percent steps. Folders: "\" is the root; any other name, with or without
// a leading "\", is taken below the current folder.
#include "platform/camkit/camerakit.h"
#include "platform/system/littleendian.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zvtest {

class FakeCameraKit final : public platform::camkit::CameraKit {
public:
    // args follow the order of the method's own parameters, leaving out buffers: the size precedes
    // the number in Cam_get_picture_buffer but follows it in Cam_get_picture_info. text is filled
    // only by Cam_set_id and Cam_set_folder_name, with the string as the caller passed it.
    struct Call {
        std::string name;
        std::vector<long> args;
        std::string text;
    };
    struct Picture {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> thumbnail;
        // ProtectPicture() writes bytes 16 and 17, so a test that replaces this record must keep
        // at least 18 bytes.
        std::vector<uint8_t> info = std::vector<uint8_t>(platform::camkit::kInfoSize);
        std::vector<uint8_t> tag = std::vector<uint8_t>(platform::camkit::kInfoTagSize);
        std::string fileName;
    };
    struct Folder {
        // Stored without a leading "\", since SetFolderName() drops one before it compares, and
        // compares case and all.
        std::string name;
        std::vector<Folder> subfolders;
        int pictures = 0; // the count of a folder other than the root
    };

    // Installs itself, and puts back the kit that was in use when it goes.
    FakeCameraKit() : previous_(&platform::camkit::CurrentCameraKit()) { platform::camkit::SetCameraKit(this); }
    // Fakes can nest, provided they go in reverse order of creation; otherwise the kit put back
    // could be one already destroyed.
    ~FakeCameraKit() override { platform::camkit::SetCameraKit(previous_); }
    // The kit is installed by address, and a copy's destructor would put the previous kit back
    // while the original was still in use.
    FakeCameraKit(const FakeCameraKit&) = delete;
    FakeCameraKit& operator=(const FakeCameraKit&) = delete;

    // The next answers of a call, by its kit name ("Cam_get_maker"), taken
    // before the camera's own answer. For calls that answer a value, the
    // scripted code is what Error() reports and the value is then -1.
    void Script(const std::string& name, std::vector<int> answers)
    {
        // Appending keeps the answers of earlier Script() calls in front: {254, 254} and then {0}
        // give 254, 254, 0, after which the camera's own answer returns.
        auto& queue = script[name];
        queue.insert(queue.end(), answers.begin(), answers.end());
    }
    int Count(const std::string& name) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
    }
    std::vector<Call> CallsOf(const std::string& name) const
    {
        std::vector<Call> found;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found), [&](const Call& c) { return c.name == name; });
        return found;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& c : calls)
            names.push_back(c.name);
        return names;
    }

    // What the test sets.
    std::string type = "KD80";
    std::string maker = "KESTRIN DIGITAL";
    std::string id;
    int battery = 0;
    int32_t memoryFirst = 1;       // 0 no card, 2 write-protected
    int32_t lcdControl = 1;        // second value of the function record
    int32_t clock = 1000000000;    // the camera's local time
    uint32_t freeMem = 1u << 20;
    int portFound = 2;
    int percentStep = 25;
    int minusOneError = 10;        // what Error() reports after an answer -1
    std::vector<Picture> pictures; // of the root folder
    Folder root;
    int32_t lcdBrightness = 3, lcdDateFormat = 1, compression = 2;
    int16_t pwrHost = 5, pwrField = 6;
    int lcdPowerDown = 0;
    std::map<std::string, std::deque<int>> script;
    // Called at each progress step of a transfer, before the callback.
    std::function<void(int percent)> onProgress;

    // What the fake saw.
    std::vector<Call> calls;
    std::vector<std::vector<uint8_t>> uploaded;
    bool sessionOn = false;
    platform::camkit::ProgressCallback callback = nullptr;
    void* callbackContext = nullptr;
    // Names rather than pointers, so a test may rebuild root between calls without leaving this
    // path dangling.
    std::vector<std::string> folderPath; // below the root

    int ResetDll() override { return Answer("Cam_reset_dll", {}); }
    int SetSpeed(int speed) override { return Answer("Cam_set_speed", {speed}); }
    // Port 0 is answered with portFound, 2 by default, and another port with its own number.
    int SetPort(int port) override { return Value("Cam_set_port", {port}, port ? port : portFound); }
    int SessionEnabled(int on) override
    {
        // A refused call leaves sessionOn as it was, so a test can tell a request from a session
        // that really changed.
        int r = Answer("Cam_session_enabled", {on});
        if (r == 0)
            sessionOn = on != 0;
        return r;
    }
    // Neither recorded nor scriptable, and reading the code does not clear it.
    int Error() override { return lastError_; }
    int GetCamType(char* buffer, std::size_t size) override
    {
        return Text("Cam_get_cam_type", {long(size)}, buffer, size, type);
    }
    int GetMaker(char* buffer, std::size_t size) override
    {
        return Text("Cam_get_maker", {long(size)}, buffer, size, maker);
    }
    int GetBatteryStatus() override
    {
        // A nonzero scripted code is returned as it stands, not turned into -1 as Value() would
        // do.
        int r = Answer("Cam_get_battery_status", {});
        return r ? r : battery;
    }
    int GetMemoryInfo(int32_t* values, std::size_t count) override
    {
        // Only the first element is written; the rest of the caller's array keeps what it held,
        // and a count of 0 leaves all of it alone.
        int r = Answer("Cam_get_memory_info", {long(count)});
        if (r == 0 && count > 0)
            values[0] = memoryFirst;
        return r;
    }
    int GetFunctionAvailable(int32_t* values, std::size_t count) override
    {
        // The setting is the second element, so a count below 2 gets nothing, and values[0] is
        // never touched.
        int r = Answer("Cam_get_function_available", {long(count)});
        if (r == 0 && count > 1)
            values[1] = lcdControl;
        return r;
    }
    int GetId(char* buffer, std::size_t size) override { return Text("Cam_get_id", {long(size)}, buffer, size, id); }
    int SetId(const char* text) override
    {
        int r = Answer("Cam_set_id", {}, text);
        if (r == 0)
            id = text;
        return r;
    }
    int Ready() override
    {
        // Ready is 1 here while Answer() uses 0 for success, so a 0, normal or scripted, becomes 1
        // and Error() still reports 0. Other scripted codes pass through.
        int r = Answer("Cam_ready", {});
        return r == 0 ? 1 : r;
    }
    int GetTimeValue(int32_t& value) override
    {
        int r = Answer("Cam_get_time_value", {});
        if (r == 0)
            value = clock;
        return r;
    }
    int SetTime(int32_t value) override
    {
        int r = Answer("Cam_set_time", {value});
        if (r == 0)
            clock = value;
        return r;
    }
    int GetPictureCount() override
    {
        // The root is told apart by address because its count is the length of pictures;
        // root.pictures is not read.
        const Folder* f = Current();
        return Value("Cam_get_picture_count", {}, f == &root ? int(pictures.size()) : f->pictures);
    }
    int32_t GetPictureSize(int number) override
    {
        // With no such picture the normal code is 2, so the caller gets -1 and finds the 2 in
        // Error(), unless a script supplies another code.
        Picture* p = At(number);
        return Value("Cam_get_picture_size", {number}, p ? int(p->bytes.size()) : -1, p ? 0 : 2);
    }
    int32_t GetThumbnailSize(int number) override
    {
        Picture* p = At(number);
        return Value("Cam_get_thumbnail_size", {number}, p ? int(p->thumbnail.size()) : -1, p ? 0 : 2);
    }
    void SetupCallback(platform::camkit::ProgressCallback cb, void* context) override
    {
        // Logged directly, not through Answer(), so a script for this name has no effect and the
        // last error stays. Only whether a callback was given is recorded, as 1 or 0.
        calls.push_back({"Cam_setup_callback", {cb ? 1L : 0L}, {}});
        callback = cb;
        callbackContext = context;
    }
    int GetPictureBuffer(void* buffer, std::size_t size, int number) override
    {
        // p points into pictures and is used again after the progress steps, so neither onProgress
        // nor the callback may add or remove pictures.
        Picture* p = At(number);
        int r = Answer("Cam_get_picture_buffer", {long(size), number}, {}, p ? 0 : 2);
        if (r != 0)
            return r;
        // The steps run before the copy, so a stop at any percentage leaves the buffer untouched.
        if (!Progress())
            return Fail(platform::camkit::kStopped);
        // The shorter length wins: a 100-byte buffer for a 60-byte picture gets 60 bytes and its
        // last 40 stay as they were.
        std::memcpy(buffer, p->bytes.data(), std::min(size, p->bytes.size()));
        return 0;
    }
    int GetThumbnailBuffer(void* buffer, std::size_t size, int number) override
    {
        Picture* p = At(number);
        // Thumbnails skip Progress(), so they arrive without callbacks and cannot be stopped.
        int r = Answer("Cam_get_thumbnail_buffer", {long(size), number}, {}, p ? 0 : 2);
        if (r == 0)
            std::memcpy(buffer, p->thumbnail.data(), std::min(size, p->thumbnail.size()));
        return r;
    }
    uint32_t GetFreeMem() override
    {
        // Bypasses Answer() as SetupCallback() does: no script applies and Error() keeps the code
        // of the call before.
        calls.push_back({"Cam_get_free_mem", {}, {}});
        return freeMem;
    }
    int LoadPictureData(const void* data, std::size_t size) override
    {
        int r = Answer("Cam_load_picture_data", {long(size)});
        // The bytes are kept only after the last step, so a failed or stopped load leaves the data
        // of the previous load in loaded_.
        if (r == 0 && !Progress())
            return Fail(platform::camkit::kStopped);
        if (r == 0)
            loaded_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return r;
    }
    int WriteLoadedData() override
    {
        int r = Answer("Cam_write_loaded_data", {});
        // loaded_ is not cleared, so a second write stores the same bytes again. Uploads do not
        // join pictures, so the picture count stays the same.
        if (r == 0)
            uploaded.push_back(loaded_);
        return r;
    }
    int EraseSelect(int number) override
    {
        // Later pictures move down by one: after number 2 of 3 is erased, the former number 3
        // answers to 2.
        int r = Answer("Cam_erase_select", {number}, {}, At(number) ? 0 : 2);
        if (r == 0)
            pictures.erase(pictures.begin() + (number - 1));
        return r;
    }
    int ProtectPicture(int on, int number) override
    {
        Picture* p = At(number);
        int r = Answer("Cam_protect_picture", {on, number}, {}, p ? 0 : 2);
        // The flag goes into the info record itself, low byte first, so 1 becomes 01 00 and the
        // next GetPictureInfo() shows it.
        if (r == 0)
            platform::PutLe16(p->info.data() + 16, uint16_t(on));
        return r;
    }
    int GetPictureInfo(int number, uint8_t* record, std::size_t size) override
    {
        return Record("Cam_get_picture_info", number, record, size, &Picture::info);
    }
    int GetPictureInfoTag(int number, uint8_t* record, std::size_t size) override
    {
        return Record("Cam_get_picture_info_tag", number, record, size, &Picture::tag);
    }
    int GetPictureFileName(char* buffer, std::size_t size, int number) override
    {
        Picture* p = At(number);
        return Text("Cam_get_picture_file_name", {long(size), number}, buffer, size, p ? p->fileName : "", p ? 0 : 2);
    }
    int TakePic() override { return Answer("Cam_take_pic", {}); }
    int TakePreview() override { return Answer("Cam_take_preview", {}); }
    int GetLcdBrightness(int32_t& value) override { return Get("Cam_get_lcd_brightness", value, lcdBrightness); }
    int SetLcdBrightness(int value) override { return Set("Cam_set_lcd_brightness", value, lcdBrightness); }
    int GetLcdDateFormat(int32_t& value) override { return Get("Cam_get_lcd_date_format", value, lcdDateFormat); }
    int SetLcdDateFormat(int value) override { return Set("Cam_set_lcd_date_format", value, lcdDateFormat); }
    int GetPwrDown(int16_t& host, int16_t& field) override
    {
        int r = Answer("Cam_get_pwr_down", {});
        if (r == 0) {
            host = pwrHost;
            field = pwrField;
        }
        return r;
    }
    int SetPwrDown(int16_t host, int16_t field) override
    {
        int r = Answer("Cam_set_pwr_down", {host, field});
        if (r == 0) {
            pwrHost = host;
            pwrField = field;
        }
        return r;
    }
    int SetLcdPowerDown(int value) override { return Set("Cam_set_lcd_power_down", value, lcdPowerDown); }
    int GetCompression(int32_t& value) override { return Get("Cam_get_compression", value, compression); }
    int SetCompression(int value) override { return Set("Cam_set_compression", value, compression); }
    int GetFolderNumber() override { return Value("Cam_get_folder_number", {}, int(Current()->subfolders.size())); }
    int SetFolderName(const char* folder) override
    {
        std::string name = folder;
        // Tested before the leading "\" is dropped, or the root's name would shrink to an empty
        // one. From the root, "\A" and "A" both select subfolder A.
        bool toRoot = name == "\\";
        if (!toRoot && !name.empty() && name[0] == '\\')
            name.erase(0, 1);
        const Folder* f = Current();
        auto it = std::find_if(f->subfolders.begin(), f->subfolders.end(), [&](const Folder& s) { return s.name == name; });
        // The log gets the caller's text with its "\". Only direct subfolders of the current
        // folder match; another name gives 2 and leaves the path alone.
        int r = Answer("Cam_set_folder_name", {}, folder, toRoot || it != f->subfolders.end() ? 0 : 2);
        // Each success goes one level deeper, so "B" turns {"A"} into {"A", "B"}. The way back up
        // is through "\", which empties the path.
        if (r == 0) {
            if (toRoot)
                folderPath.clear();
            else
                folderPath.push_back(name);
        }
        return r;
    }
    int GetFolderName(char* buffer, std::size_t size, int number) override
    {
        const Folder* f = Current();
        bool ok = number >= 1 && number <= int(f->subfolders.size());
        return Text("Cam_get_folder_name", {long(size), number}, buffer, size,
                    ok ? f->subfolders[number - 1].name : "", ok ? 0 : 2);
    }

private:
    // Records the call and gives its answer: a scripted one first, else normal.
    int Answer(const char* name, std::vector<long> args, const std::string& text = {}, int normal = 0)
    {
        // Recorded before the answer is known, so Count() and CallsOf() include calls that fail.
        calls.push_back({name, std::move(args), text});
        int r = normal;
        // Looked up with find() so that unscripted names add no empty queues. A queue that has run
        // out counts as no script.
        auto it = script.find(name);
        if (it != script.end() && !it->second.empty()) {
            r = it->second.front();
            it->second.pop_front();
        }
        // -1 says nothing about the reason, so minusOneError supplies it; another code is its own
        // reason, and 0 clears the previous error.
        lastError_ = r == -1 ? minusOneError : r;
        return r;
    }
    // For a failure that arises after Answer() has given 0; without it Error() would still report
    // success.
    int Fail(int code)
    {
        lastError_ = code;
        return code;
    }
    // For calls that return a count, size or port, where a code could be mistaken for a value. A
    // scripted 254 returns -1 and Error() gives 254; a scripted -1 also returns -1, and Error()
    // gives minusOneError.
    int Value(const char* name, std::vector<long> args, int value, int normal = 0)
    {
        int r = Answer(name, std::move(args), {}, normal);
        lastError_ = r == -1 ? minusOneError : r;
        return r == 0 ? value : -1;
    }
    // The buffer is written only on 0, so after a failure the caller still sees its old contents.
    int Text(const char* name, std::vector<long> args, char* buffer, std::size_t size, const std::string& text,
             int normal = 0)
    {
        int r = Answer(name, std::move(args), {}, normal);
        if (r == 0)
            platform::camkit::CopyText(buffer, size, text.c_str());
        return r;
    }
    // field selects info or tag, so both record calls share one lookup and one bounded copy. A
    // caller's record longer than the stored one keeps its tail.
    int Record(const char* name, int number, uint8_t* record, std::size_t size, std::vector<uint8_t> Picture::*field)
    {
        Picture* p = At(number);
        int r = Answer(name, {number, long(size)}, {}, p ? 0 : 2);
        if (r == 0)
            std::memcpy(record, (p->*field).data(), std::min(size, (p->*field).size()));
        return r;
    }
    int Get(const char* name, int32_t& value, int32_t have)
    {
        int r = Answer(name, {});
        if (r == 0)
            value = have;
        return r;
    }
    // T lets one body serve the int32_t settings and the plain int lcdPowerDown. No range is
    // checked: what is set is what the test reads back.
    template <typename T> int Set(const char* name, int value, T& have)
    {
        int r = Answer(name, {value});
        if (r == 0)
            have = T(value);
        return r;
    }
    // Reports the percent steps; false when the callback asked to stop.
    bool Progress()
    {
        // Starts at 0 and always ends on exactly 100: a step of 25 gives 0, 25, 50, 75, 100, and
        // 40 gives 0, 40, 80, 100. A step below 1 counts as 1, since the loop would otherwise
        // never reach 100.
        for (int percent = 0;; percent = std::min(100, percent + std::max(1, percentStep))) {
            if (onProgress)
                onProgress(percent);
            // callback is read afresh at each step, so onProgress may replace or clear it just
            // before. Without a callback nothing can stop the transfer.
            if (callback && callback(callbackContext, 0, percent) == 0)
                return false;
            if (percent == 100)
                return true;
        }
    }
    // Numbers start at 1 and index the root's pictures whatever the current folder is. The pointer
    // holds only until pictures changes size.
    Picture* At(int number)
    {
        return number >= 1 && number <= int(pictures.size()) ? &pictures[number - 1] : nullptr;
    }
    // Follows folderPath one name per level, taking the first subfolder that matches. A name
    // without a match is passed over, so the result is never null; an empty path gives root.
    const Folder* Current() const
    {
        const Folder* f = &root;
        for (const std::string& name : folderPath)
            for (const Folder& s : f->subfolders)
                if (s.name == name) {
                    f = &s;
                    break;
                }
        return f;
    }

    platform::camkit::CameraKit* previous_;
    int lastError_ = 0;
    std::vector<uint8_t> loaded_;
};

} // namespace zvtest
