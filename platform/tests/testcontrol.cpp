// A small control library for the tests of platform/control: one control with
// a read-write number, a read-only text, and methods that take each kind of
// argument, plus a property page that is registered only.
#include "platform/control/dispatch.h"
#include "platform/control/module.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace platform::control;

enum : DispId { kCount = 1, kName = 2, kEcho = 3, kFill = 4, kTwice = 5 };

// Two names may share one id: "Twise" leads to the same method as "Twice".
const MemberName kMembers[] = {{kCount, "Count"}, {kName, "Name"},  {kEcho, "Echo"},
                               {kFill, "Fill"},   {kTwice, "Twice"}, {kTwice, "Twise"},
                               {kDispIdAboutBox, "AboutBox"}};

// Callers turn a name into an id with IdOfName and pass that id to Invoke, which leaves the work
// to Call.
class TestControl : public Control {
public:
    HResult IdOfName(std::string_view name, DispId& id) const override { return LookUpName(kMembers, name, id); }

    HResult Invoke(DispId id, InvokeKind kind, std::span<Value> args, Value* result) override
    {
        Value answer;
        HResult r = Call(id, kind, args, answer);
        // The caller's result is written only on success, so a failed call leaves it as it was; a
        // null result means the answer is not wanted.
        if (r == kOk && result)
            *result = std::move(answer);
        return r;
    }

private:
    // Each member checks the kind of call and its arguments before it touches anything, and passes
    // on the error of ExpectArguments unchanged.
    HResult Call(DispId id, InvokeKind kind, std::span<Value> args, Value& answer)
    {
        HResult r = kOk;
        switch (id) {
        case kCount:
            // r is set inside the conditions. A Get with wrong arguments stores its error in r,
            // matches no later branch because the kind differs, and so returns that error.
            if (kind == InvokeKind::Get && (r = ExpectArguments(args, {})) == kOk)
                answer = Value::Long(count_);
            else if (kind == InvokeKind::Put && (r = ExpectArguments(args, {ValueKind::Long})) == kOk)
                count_ = args[0].AsLong();
            else if (kind == InvokeKind::Method)
                r = kMemberNotFound;
            return r;
        case kName:
            // A write to the read-only text gets its own error, distinct from calling it as a
            // method.
            if (kind == InvokeKind::Put)
                return kSetNotSupported;
            if (kind != InvokeKind::Get)
                return kMemberNotFound;
            if ((r = ExpectArguments(args, {})) == kOk)
                answer = Value::Text("test");
            return r;
        case kEcho: // Text Echo(text, short times)
            if (kind != InvokeKind::Method)
                return kMemberNotFound;
            if ((r = ExpectArguments(args, {ValueKind::Text, ValueKind::Short})) == kOk) {
                std::string out;
                // Echo("ab", 3) gives "ababab"; zero or a negative count gives an empty text.
                for (int i = 0; i < args[1].AsShort(); ++i)
                    out += args[0].AsText();
                answer = Value::Text(out);
            }
            return r;
        case kFill: // short Fill(text buffer, byte buffer, out text)
            if (kind != InvokeKind::Method)
                return kMemberNotFound;
            if ((r = ExpectArguments(args, {ValueKind::TextBuffer, ValueKind::ByteBuffer, ValueKind::TextRef})) ==
                kOk) {
                TextBufferArg text = args[0].AsTextBuffer();
                // An empty buffer has no room even for the terminator, and size - 1 would become a
                // huge length. With size 4 the buffer gets "fil" and a null, with 10 the full
                // "filled" and a null.
                if (text.size) {
                    std::size_t n = std::min<std::size_t>(text.size - 1, 6);
                    std::memcpy(text.data, "filled", n);
                    text.data[n] = '\0';
                }
                ByteBufferArg bytes = args[1].AsByteBuffer();
                // Fills the byte buffer to its full size, since bytes need no terminator.
                std::fill_n(bytes.data, bytes.size, uint8_t{0xAB});
                *args[2].AsTextRef() = "out";
                answer = Value::Short(0);
            }
            return r;
        case kTwice: // void Twice(short* value)
            if (kind != InvokeKind::Method)
                return kMemberNotFound;
            // Doubles the caller's variable in place and wraps to 16 bits: 20000 becomes -25536.
            if ((r = ExpectArguments(args, {ValueKind::ShortRef})) == kOk)
                *args[0].AsShortRef() = static_cast<int16_t>(*args[0].AsShortRef() * 2);
            return r;
        case kDispIdAboutBox:
            return kind == InvokeKind::Method ? ExpectArguments(args, {}) : kMemberNotFound;
        default:
            return kMemberNotFound;
        }
    }

    // What Count answers until it is first set; each control has its own.
    int32_t count_ = -1;
};

const ModuleInfo& TestModule()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ModuleInfo module = ControlModule({
        .libraryId = "{7E57C0DE-0000-4000-8000-000000000000}",
        .libraryDoc = "Test control module",
        .dispatchId = "{7E57C0DE-0000-4000-8000-000000000001}",
        .dispatchName = "_DTest",
        .eventsId = "{7E57C0DE-0000-4000-8000-000000000002}",
        .eventsName = "_DTestEvents",
        .controlId = "{7E57C0DE-0000-4000-8000-000000000003}",
        .controlProgId = "ZVTEST.TestCtrl.1",
        .controlTypeName = "Test Control",
        .miscStatus = 0x20191,
        .create = [] { return std::make_unique<TestControl>(); },
        .pageId = "{7E57C0DE-0000-4000-8000-000000000004}",
        .pageProgId = "ZVTEST.TestPropPage.1",
        .pageTypeName = "Test Property Page",
    });
    return module;
}

} // namespace

ZV_CONTROL_ENTRIES(TestModule)
