/*
 * Drives CLensmateCtrl through its dispatch interface and checks both what comes back and which
 * camera kit calls were made. Two results travel back from a call: the HResult says whether
 * dispatch accepted it, and the answer Value carries the camera's own code. The fake kit plays the
 * camera and records the calls by name. Tests that need a camera run Connect first, which also
 * empties that record, so the expected lists hold just what the tested call caused.
 */
#include "lensmatectrl.h"

#include "resultcodes.h"

#include "framework/files/gqxmemoryfile.h"
#include "platform/testing/fakecamerakit.h"
#include "platform/testing/fakeclock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace platform::control;
using zvtest::FakeCameraKit;

namespace {

// The type "KD90" makes this a model 9 camera, which has folders, upload and picture records, so
// methods that depend on the model get as far as the kit.
class LensmateControl : public ::testing::Test {
protected:
    LensmateControl()
    {
        FakeCameraKit::Picture p;
        p.bytes.assign(900, 0x5A);
        p.thumbnail.assign(60, 0x11);
        p.fileName = "KES00001.JPG";
        kit.pictures = {p, p};
        // One folder without subfolders and with three pictures, which gives the folder walk of id
        // 36 something to enter and count.
        kit.root.subfolders = {{"DCIM", {}, 3}};
        kit.type = "KD90";
    }
    // Returns the dispatch result, not the camera's: a camera error still comes back as kOk here,
    // with its code in `result`.
    HResult Call(DispId id, std::vector<Value> args, Value* result = nullptr)
    {
        return control.Invoke(id, InvokeKind::Method, args, result);
    }
    // For calls that dispatch must accept. The check is not fatal, so a refused call returns an
    // empty Value and the caller's own comparison fails as well.
    Value Answer(DispId id, std::vector<Value> args)
    {
        Value v;
        EXPECT_EQ(Call(id, std::move(args), &v), kOk) << id;
        return v;
    }
    // A failed ASSERT leaves this helper but not the test that called it. The calls made while
    // connecting are cleared last, so tests compare their own calls only.
    void Connect()
    {
        ASSERT_EQ(Answer(1, {Value::Short(2), Value::Short(1)}), Value());
        ASSERT_EQ(Answer(2, {}), Value::Short(0));
        kit.calls.clear();
    }

    // Members are destroyed in reverse order, so the control goes first, while the kit and the
    // clock it uses still exist. Keep it declared last.
    zvtest::FakeClock clock;
    FakeCameraKit kit;
    CLensmateCtrl control;
};

} // namespace

// Walks ids 1 to 60 on one connected control. The cases share that control and its kit, so their
// order matters: id 11 erases picture 2, and the later cases therefore ask for number 0, which is
// still there.
TEST_F(LensmateControl, EveryDispatchIdReachesItsKitCalls)
{
    Connect();
    int16_t s1 = 0, s2 = 0;
    int32_t l1 = 0, l2 = 0;
    uint8_t record[76] = {};
    char text[256] = {};
    char id[64] = "CAMERA ONE";
    GQXMemoryFile* file = nullptr;
    std::vector<uint8_t> bytes(200, 7);
    GQXMemoryFile upload(bytes.data(), uint32_t(bytes.size()));
    // Opened before the table runs, because the upload reads from the file's current position.
    upload.Open(GQXFile::kRead);
    // The references point at locals shared by many cases. Their contents are not compared here;
    // this test looks at answers and kit calls.
    const Value S = Value::ShortRef(&s1), S2 = Value::ShortRef(&s2), L = Value::LongRef(&l1), L2 = Value::LongRef(&l2);
    const Value T = Value::TextBuffer(text, sizeof text), N = Value(), P = Value::Progress(nullptr);
    const Value out = Value::MemoryFileOut(&file);
    auto sh = [](int v) { return Value::Short(int16_t(v)); };
    // Id 2 while already connected. Neither the camera type nor the clock is asked again, unlike
    // in the list for id 4 below.
    const std::vector<std::string> open = {"Cam_session_enabled", "Cam_reset_dll", "Cam_set_speed", "Cam_set_port",
                                           "Cam_session_enabled", "Cam_get_maker", "Cam_get_battery_status",
                                           "Cam_get_memory_info"};
    const std::vector<std::string> reset = {"Cam_reset_dll",       "Cam_set_speed",          "Cam_set_port",
                                            "Cam_session_enabled", "Cam_get_cam_type",       "Cam_get_maker",
                                            "Cam_get_battery_status", "Cam_get_memory_info", "Cam_get_time_value"};
    const std::string info = "Cam_get_picture_info", tag = "Cam_get_picture_info_tag", folder = "Cam_set_folder_name";
    struct Case {
        DispId id;
        std::vector<Value> args;
        Value answer;
        std::vector<std::string> calls;
    };
    // Where the answer is 4, kNotSupported, the call list is empty: the control refuses without
    // asking the kit. Ids 57 to 60 answer 0 and reach no kit call either.
    const Case cases[] = {
        {1, {sh(2), sh(0)}, Value(), {}},
        {2, {}, sh(0), open},
        {3, {}, Value(), {}},
        {4, {}, sh(0), reset},
        {5, {N}, sh(0), {}},
        {6, {}, Value::Bool(true), {}},
        {7, {S}, sh(0), {"Cam_get_picture_count"}},
        {8, {Value::File(&upload), P}, sh(0),
         {"Cam_get_free_mem", "Cam_setup_callback", "Cam_load_picture_data", "Cam_write_loaded_data", "Cam_setup_callback"}},
        {9, {out, sh(0), P}, sh(0), {"Cam_get_picture_size", "Cam_setup_callback", "Cam_get_picture_buffer", "Cam_setup_callback"}},
        {10, {out, sh(0)}, sh(0), {"Cam_ready", "Cam_get_thumbnail_size", info, "Cam_get_thumbnail_buffer"}},
        {11, {sh(1)}, sh(0), {"Cam_erase_select"}},
        {12, {sh(0), Value::ByteBuffer(record, 32)}, sh(0), {info}},
        {13, {sh(0), L}, sh(0), {info}},
        {14, {sh(0), Value::ByteBuffer(record, 76)}, sh(0), {tag}},
        {15, {sh(0), S}, sh(4), {}},
        {16, {sh(0), L, L2}, sh(4), {}},
        {17, {sh(0), S}, sh(0), {info}},
        {18, {sh(0), Value::Bool(true)}, sh(0), {"Cam_protect_picture"}},
        {19, {sh(0), S}, sh(0), {info}},
        {20, {sh(0), S}, sh(0), {tag}},
        {21, {sh(0), S}, sh(4), {}},
        {22, {sh(0), L, L2}, sh(0), {info}},
        {23, {sh(0), L}, sh(0), {info}},
        {24, {sh(3)}, sh(0), {"Cam_set_lcd_brightness"}},
        {25, {S}, sh(0), {"Cam_get_lcd_brightness"}},
        {26, {L}, sh(0), {"Cam_get_lcd_date_format"}},
        {27, {sh(1), sh(2)}, sh(0), {"Cam_set_pwr_down"}},
        {28, {S, S2}, sh(0), {"Cam_get_pwr_down"}},
        {29, {sh(5)}, sh(0), {"Cam_set_lcd_power_down"}},
        {30, {S}, sh(4), {}},
        {31, {L}, sh(0), {"Cam_get_compression"}},
        {32, {sh(1)}, sh(0), {"Cam_set_compression"}},
        {33, {L}, sh(0), {"Cam_get_time_value"}},
        {34, {Value::Long(5)}, sh(0), {"Cam_set_time"}},
        {35, {}, sh(0), {"Cam_get_battery_status"}},
        {36, {S}, sh(0), {folder, "Cam_get_folder_number", folder, "Cam_get_folder_name", folder, folder,
                          "Cam_get_folder_number", "Cam_get_picture_count"}},
        {37, {}, sh(9), {}},
        {38, {}, Value::Bool(true), {}},
        {39, {}, Value::Bool(true), {}},
        {40, {}, Value::Bool(true), {"Cam_get_function_available"}},
        {41, {}, Value::Bool(false), {"Cam_get_memory_info"}},
        {42, {}, Value::Bool(true), {}},
        {43, {}, Value::Long(0), {}},
        {44, {L}, sh(0), {"Cam_get_folder_number"}},
        {45, {Value::Text("\\")}, sh(0), {folder}},
        {46, {sh(2)}, sh(0), {"Cam_set_lcd_date_format"}},
        {47, {Value::TextBuffer(id, sizeof id)}, sh(0), {"Cam_set_id"}},
        {48, {T}, sh(0), {}},
        {49, {}, sh(0), {"Cam_take_pic"}},
        {50, {}, sh(0), {"Cam_take_preview"}},
        {51, {sh(0), T}, sh(0), {"Cam_get_picture_file_name"}},
        {52, {T}, sh(0), {"Cam_get_cam_type"}},
        {53, {T, Value::Long(1)}, sh(0), {"Cam_get_folder_name"}},
        {54, {T}, sh(0), {"Cam_get_maker"}},
        {55, {sh(0), T}, sh(4), {}},
        {56, {}, Value::Bool(true), {}},
        {57, {N, sh(0)}, sh(0), {}},
        {58, {N, sh(0), P}, sh(0), {}},
        {59, {N, N}, sh(0), {}},
        {60, {N, N, N, sh(1)}, sh(0), {}},
    };
    // A new dispatch id needs a row here, and this count has to move with it.
    ASSERT_EQ(std::size(cases), 60u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kit.calls.clear();
        // Cleared for each case so that the delete below frees the file of this case or does
        // nothing. Without it, the pointer freed after id 9 would be deleted again.
        file = nullptr;
        EXPECT_EQ(Answer(c.id, c.args), c.answer);
        EXPECT_EQ(kit.Names(), c.calls);
        delete file;
    }
    EXPECT_EQ(kit.uploaded.size(), 1u);
    EXPECT_EQ(kit.pictures.size(), 1u) << "picture 2 erased";
    // Id 47 got a writable buffer, so check that the control left the caller's text as it was.
    EXPECT_STREQ(id, "CAMERA ONE");
    EXPECT_EQ(kit.id, "CAMERA ONE");
}

// No Connect here, so the control has no camera. Arguments start with marker values, and finding
// them again shows that a refused call wrote nothing.
TEST_F(LensmateControl, MethodsThatNeedNoCameraAnswerAloneAndTouchNothing)
{
    int16_t s = 77;
    int32_t w = 88, h = 99;
    char comment[8] = "keep";
    EXPECT_EQ(Answer(37, {}), Value::Short(0)) << "no model before a connection";
    EXPECT_EQ(Answer(39, {}), Value::Bool(false));
    // 6 is kNotConnected. The same call answers 4, kNotSupported, in the connected run above, so
    // the connection is checked before the feature.
    EXPECT_EQ(Answer(16, {Value::Short(0), Value::LongRef(&w), Value::LongRef(&h)}), Value::Short(6));
    EXPECT_EQ(Answer(55, {Value::Short(0), Value::TextBuffer(comment, sizeof comment)}), Value::Short(6));
    EXPECT_EQ(Answer(30, {Value::ShortRef(&s)}), Value::Short(4));
    EXPECT_EQ(s, 77);
    EXPECT_EQ(w, 88);
    EXPECT_STREQ(comment, "keep");
    EXPECT_TRUE(kit.calls.empty());
}

// The buffer size counts the closing NUL: 3 bytes hold "KD" of "KD90", and 5 bytes hold "KES0" of
// "KES00001.JPG".
TEST_F(LensmateControl, TextsAreCutToTheCallersBuffer)
{
    Connect();
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(Answer(52, {Value::TextBuffer(small, sizeof small)}), Value::Short(0));
    EXPECT_STREQ(small, "KD");
    char maker[8];
    EXPECT_EQ(Answer(54, {Value::TextBuffer(maker, sizeof maker)}), Value::Short(0));
    EXPECT_STREQ(maker, "KESTRIN");
    char name[5];
    EXPECT_EQ(Answer(51, {Value::Short(0), Value::TextBuffer(name, sizeof name)}), Value::Short(0));
    EXPECT_STREQ(name, "KES0");
    std::string longId(70, 'y');
    // The size passed is 70 and no NUL lies within it, so the control must stop by length. The kit
    // then gets 63 characters, which with a NUL make 64.
    EXPECT_EQ(Answer(47, {Value::TextBuffer(longId.data(), longId.size())}), Value::Short(0)) << "no NUL inside";
    EXPECT_EQ(kit.id, std::string(63, 'y'));
}

// Each bad call must fail in dispatch, before the kit is reached. The rows sit at the edges: ids 0
// and 61 around the valid 1 to 60, and buffers of 31 and 75 bytes, one short of the records' 32
// and 76.
TEST_F(LensmateControl, BadCallsAnswerDispatchErrors)
{
    Connect();
    int16_t s = 0;
    uint8_t record[76];
    struct Case {
        DispId id;
        InvokeKind kind;
        std::vector<Value> args;
        HResult result;
    };
    // The last row passes 70000 where a 16-bit number is wanted. Cut to 16 bits it would become
    // 4464 and name another picture, so it has to be refused as an overflow.
    const Case cases[] = {
        {0, InvokeKind::Method, {}, kMemberNotFound},
        {61, InvokeKind::Method, {}, kMemberNotFound},
        {2, InvokeKind::Get, {}, kMemberNotFound},
        {2, InvokeKind::Method, {Value::Short(1)}, kBadParamCount},
        {7, InvokeKind::Method, {}, kBadParamCount},
        {57, InvokeKind::Method, {Value()}, kBadParamCount},
        {11, InvokeKind::Method, {Value::Text("1")}, kTypeMismatch},
        {7, InvokeKind::Method, {Value::ShortRef(nullptr)}, kInvalidArg},
        {12, InvokeKind::Method, {Value::Short(0), Value::ByteBuffer(record, 31)}, kInvalidArg},
        {14, InvokeKind::Method, {Value::Short(0), Value::ByteBuffer(record, 75)}, kInvalidArg},
        {11, InvokeKind::Method, {Value::Long(70000)}, kOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kit.calls.clear();
        std::vector<Value> args = c.args;
        EXPECT_EQ(control.Invoke(c.id, c.kind, args, nullptr), c.result);
        EXPECT_TRUE(kit.calls.empty());
    }
    EXPECT_EQ(Answer(7, {Value::ShortRef(&s)}), Value::Short(0)) << "still usable";
    DispId id = 0;
    // Names are matched without regard to case: the container's spelling is "LockDevice".
    EXPECT_EQ(control.IdOfName("lockdevice", id), kOk);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(control.IdOfName("CopyMovePhotos", id), kOk);
    EXPECT_EQ(id, 60);
    EXPECT_EQ(control.IdOfName("Unknown", id), kUnknownName);
}
