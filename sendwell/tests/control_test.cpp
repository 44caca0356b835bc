// libsendwell.so as a container uses it: registered in the settings store,
// created by class id, driven through Invoke, against the service peer.
#include "platform/control/loader.h"
#include "platform/control/module.h"
#include "platform/system/registry.h"
#include "platform/testing/testhome.h"
#include "tools/servicepeer/servicepeer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <filesystem>
#include <random>

using namespace platform::control;

namespace {

const char* const kClassId = "{F553BB33-EE48-11D0-828E-0000C0166779}";
const char* const kProgId = "SENDWELL.SendwellCtrl.1";

// Calls an entry point of the library by name. The handle is not closed, and RTLD_NODELETE keeps
// the code mapped in any case. A library that will not load, or lacks the name, answers
// kErrorInLibrary, so one comparison with kOk covers every failure.
HResult CallEntry(const char* name, const char* path = SENDWELL_LIBRARY)
{
    void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    auto entry = library ? reinterpret_cast<RegisterEntry>(::dlsym(library, name)) : nullptr;
    return entry ? entry() : kErrorInLibrary;
}

// Comparing the optional with a text also fails when the value is missing.
std::optional<std::string> Classes(const std::string& key, const std::string& name = "")
{
    return platform::registry::GetString(platform::registry::Hive::CurrentUser, "Software\\Classes\\" + key, name);
}

// Checks the answer code itself and hands back the result, which stays a default Value when the
// control refuses the call.
Value Call(Control& control, DispId id, std::vector<Value> args, InvokeKind kind = InvokeKind::Method,
           HResult expected = kOk)
{
    Value result;
    EXPECT_EQ(control.Invoke(id, kind, args, &result), expected) << "dispatch id " << id;
    return result;
}

// Member order matters: QApplication keeps references to argc and argv for its whole life, so they
// are declared before it and destroyed after it. name holds eight letters and the NUL.
struct App {
    int argc = 1;
    char name[9] = "sendwell";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

std::string Screenshot(const char* name) { return std::string(ZV_SCREENSHOT_DIR) + "/" + name; }

// Seeded with the length, so a size gives the same bytes in each run and a failure can be
// repeated.
std::string RandomBytes(std::size_t n)
{
    std::mt19937 gen(static_cast<unsigned>(n));
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

} // namespace

TEST(SendwellControl, RegisteredLoadedByClassIdDrivenThroughInvokeAndGoneOnceUnregistered)
{
    ASSERT_EQ(CallEntry("DllRegisterServer"), kOk);
    std::string clsid = std::string("CLSID\\") + kClassId;
    char resolved[PATH_MAX];
    ASSERT_TRUE(::realpath(SENDWELL_LIBRARY, resolved));
    EXPECT_EQ(Classes(clsid), "Sendwell Control");
    EXPECT_EQ(Classes(clsid + "\\InprocServer32"), std::string(resolved));
    // 0x20191, the module's miscStatus, in decimal.
    EXPECT_EQ(Classes(clsid + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(Classes(std::string(kProgId) + "\\CLSID"), kClassId);
    EXPECT_EQ(Classes("TypeLib\\{F553BB30-EE48-11D0-828E-0000C0166779}\\1.0"), "Sendwell OLE Control module");
    EXPECT_EQ(Classes("Interface\\{F553BB31-EE48-11D0-828E-0000C0166779}"), "_DSendwell");
    EXPECT_EQ(Classes("SENDWELL.SendwellPropPage.1\\CLSID"), "{F553BB34-EE48-11D0-828E-0000C0166779}");
    EXPECT_EQ(Classes("CLSID\\{F553BB34-EE48-11D0-828E-0000C0166779}"), "Sendwell Property Page");

    std::unique_ptr<Control> control;
    ASSERT_EQ(CreateControl(kClassId, control), kOk);

    // LastError: read only.
    EXPECT_EQ(Call(*control, 1, {}, InvokeKind::Get), Value::Text(""));
    Call(*control, 1, {Value::Text("x")}, InvokeKind::Put, kSetNotSupported);
    // TimeOut: -1 at first, then what was stored.
    EXPECT_EQ(Call(*control, 2, {}, InvokeKind::Get), Value::Long(-1));
    Call(*control, 2, {Value::Long(30)}, InvokeKind::Put);
    EXPECT_EQ(Call(*control, 2, {}, InvokeKind::Get), Value::Long(30));

    // CalculateCRC by both of its names.
    for (const char* name : {"CalculateCRC", "CaclulateCRC", "calculatecrc"}) {
        // Set back for each name, so that the 4 found for the name before cannot pass for an
        // answer. The third spelling shows that case does not count.
        DispId id = 0;
        EXPECT_EQ(control->IdOfName(name, id), kOk);
        EXPECT_EQ(id, 4) << name;
    }
    // A count of 100 is cut to the nine characters, a count of 4 gives the CRC of 1234, and 0 or
    // less gives 0.
    struct {
        const char* text;
        int32_t count;
        uint32_t crc;
    } crcs[] = {{"123456789", 9, 0xCBF43926u}, {"123456789", 0, 0},   {"123456789", -5, 0},
                {"123456789", 100, 0xCBF43926u}, {"1234", 4, 0x9BE3E0A3u}, {"123456789", 4, 0x9BE3E0A3u}};
    for (auto& c : crcs)
        EXPECT_EQ(Call(*control, 4, {Value::Text(c.text), Value::Long(c.count)}),
                  Value::Long(static_cast<int32_t>(c.crc)))
            << c.text << " " << c.count;
    // A short count is widened; wrong calls are dispatch errors.
    EXPECT_EQ(Call(*control, 4, {Value::Text("123456789"), Value::Short(9)}), Value::Long(static_cast<int32_t>(0xCBF43926u)));
    // The refusals in turn: too few arguments, a number where text belongs, too few again, an id
    // without a member, and a property called as a method.
    Call(*control, 4, {Value::Text("1")}, InvokeKind::Method, kBadParamCount);
    Call(*control, 4, {Value::Long(1), Value::Long(1)}, InvokeKind::Method, kTypeMismatch);
    Call(*control, 3, {Value::Text("a"), Value::Text("b")}, InvokeKind::Method, kBadParamCount);
    Call(*control, 5, {}, InvokeKind::Method, kMemberNotFound);
    Call(*control, 2, {}, InvokeKind::Method, kMemberNotFound);

    control.reset();
    ASSERT_EQ(CallEntry("DllUnregisterServer"), kOk);
    EXPECT_EQ(CreateControl(kClassId, control), kClassNotRegistered);
    EXPECT_EQ(CreateControl(kProgId, control), kBadClassString);
}

TEST(SendwellControl, AboutBoxAndDrawingOffscreen)
{
    // Made first, since without a QApplication AboutBox returns at once and CreateWindow could
    // make no widget.
    App app;
    ASSERT_EQ(CallEntry("DllRegisterServer"), kOk);
    std::unique_ptr<Control> control;
    ASSERT_EQ(CreateControl(kProgId, control), kOk);
    QDir().mkpath(ZV_SCREENSHOT_DIR);

    QString title, version;
    bool saved = false;
    // AboutBox blocks in the dialog's own event loop, so the checks are queued beforehand and run
    // inside it. The click on ok has to come last: it ends the dialog, and with it the widgets
    // read here.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        if (auto* label = box->findChild<QLabel*>("version"))
            version = label->text();
        saved = box->grab().save(QString::fromStdString(Screenshot("sendwell-about.png")));
        box->findChild<QPushButton*>("ok")->click();
    });
    Call(*control, kDispIdAboutBox, {});
    EXPECT_EQ(title, "About Sendwell Control");
    EXPECT_EQ(version, "Sendwell Control, Version 1.0");
    EXPECT_TRUE(saved);

    std::unique_ptr<QWidget> window(control->CreateWindow(nullptr));
    ASSERT_TRUE(window);
    // A known size makes the points below exact: 120 × 80 has its middle at 60, 40, and the
    // ellipse meets the left side at 0, 40 and the top at 60, 0.
    window->resize(120, 80);
    QImage image = window->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));           // the corner is outside the ellipse
    EXPECT_EQ(image.pixelColor(60, 40), QColor(Qt::white));         // the middle inside it
    EXPECT_NE(image.pixelColor(0, 40).lightness(), 255);            // the ellipse touches the left side
    EXPECT_NE(image.pixelColor(60, 0).lightness(), 255);            // and the top
    EXPECT_TRUE(image.save(QString::fromStdString(Screenshot("sendwell-control.png"))));
}

// Gives each upload test its own service peer and a control registered and created anew. Members
// are destroyed in reverse order, so the control goes before the peer it talked to, and both
// before the application that its dialogs need.
class SendwellUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ready());
        ASSERT_EQ(CallEntry("DllRegisterServer"), kOk);
        ASSERT_EQ(CreateControl(kClassId, control), kOk);
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(peer.HttpPort()); }

    // Runs UploadFile through Invoke and fetches LastError straight after, since the next upload
    // clears it. An empty host stands for the peer.
    bool Upload(const std::string& path, const std::string& email, std::string& lastError, std::string host = "")
    {
        Value ok = Call(*control, 3, {Value::Text(path), Value::Text(host.empty() ? Host() : host), Value::Text(email)});
        lastError = Call(*control, 1, {}, InvokeKind::Get).AsText();
        return ok == Value::Bool(true);
    }

    App app;
    zvtest::ServicePeer peer;
    std::unique_ptr<Control> control;
};

TEST_F(SendwellUpload, FilesComeBackWholeThroughThePeersCipherWithTheirMarker)
{
    const std::string email = "ann+photos@example.com";
    // An empty file, whole cipher blocks (1000 = 125 × 8), one byte over, and a megabyte.
    for (std::size_t size : {std::size_t{0}, std::size_t{1000}, std::size_t{1001}, std::size_t{1} << 20}) {
        std::string path = zvtest::TestHome() + "picture" + std::to_string(size) + ".jpg";
        std::string data = RandomBytes(size);
        ASSERT_TRUE(zvtest::WriteFile(path, data));
        std::string lastError;
        ASSERT_TRUE(Upload(path, email, lastError)) << size << ": " << lastError;
        EXPECT_EQ(lastError, "");
        std::string base = peer.IssuedUploads().back();
        EXPECT_EQ(peer.IssuedEmail(base), email); // the '+' arrived as itself
        std::string stored = peer.StoredUpload(base, ".ztu");
        ASSERT_EQ(stored.size(), size);
        EXPECT_EQ(peer.DecipheredUpload(base), data) << size;
        // The empty file has no block to encipher, and its two empty substrings would compare
        // equal.
        if (size >= 8) {
            EXPECT_NE(stored.substr(0, 8), data.substr(0, 8)) << size;
        }
        if (size % 8) {
            EXPECT_EQ(stored.back(), data.back()) << size << ": the tail goes plain";
        }
        EXPECT_EQ(peer.StoredUpload(base, ".dun"), path + ":" + email);
    }
    // The plus sign must travel as %2B, since a bare one can be read as a blank in a query, while
    // the @ stays as it is.
    EXPECT_NE(peer.RequestLog().find("HTTP GET /scripts/UpAuth.dll?GetAuth?P1=ann%2Bphotos@example.com"),
              std::string::npos)
        << peer.RequestLog();
}

TEST_F(SendwellUpload, FailuresAnswerFalseWithTheirTexts)
{
    std::string path = zvtest::TestHome() + "file.bin";
    ASSERT_TRUE(zvtest::WriteFile(path, RandomBytes(300000)));
    std::string missing = zvtest::TestHome() + "missing.jpg";

    std::string lastError;
    EXPECT_FALSE(Upload(missing, "a@b", lastError));
    EXPECT_EQ(lastError, "Can't open " + missing + " for uploading!\nError is:\nNo such file or directory.");
    EXPECT_EQ(peer.RequestLog(), "") << "nothing was asked of the service";

    // Each case pairs a fault of the peer with a time-out and the LastError it must leave. The
    // four faults in the authorisation reply leave no text, so for them the answer false is the
    // only sign of failure.
    struct {
        const char* what;
        const char* switches;
        int32_t timeOut;
        std::string expected; // the text, or its start when it ends in '*'
    } cases[] = {
        {"marker once", R"({"faults": [{"on": "UpAuth", "kind": "marker-once"}]})", -1, ""},
        {"fewer fields", R"({"faults": [{"on": "UpAuth", "kind": "fields:6"}]})", -1, ""},
        {"changed key word", R"({"faults": [{"on": "UpAuth", "kind": "key-changed"}]})", -1, ""},
        {"wrong word count", R"({"faults": [{"on": "UpAuth", "kind": "key-words:33"}]})", -1, ""},
        {"refused login", R"({"faults": [{"on": "ftp-login", "kind": "refuse-login"}]})", -1,
         "DoUpload:: Unable to transfer file.\n530 Login refused"},
        {"cut connection", R"({"faults": [{"on": "ftp-data", "kind": "cut:70000"}]})", -1,
         "DoUpload:: Unable to transfer file.\n*"},
        {"time-out", R"({"faults": [{"on": "ftp-login", "kind": "delay:2500"}]})", 1,
         "DoUpload:: Unable to transfer file.\nThe operation timed out\nTransfer timed out."},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(peer.SetSwitches(c.switches));
        // Set for every case, as the control keeps it between uploads. The time-out case allows 1
        // second against the peer's delay of 2500 ms.
        Call(*control, 2, {Value::Long(c.timeOut)}, InvokeKind::Put);
        EXPECT_FALSE(Upload(path, "a@b", lastError)) << c.what;
        // back() on an empty string is undefined, so emptiness is tested first. With a trailing *
        // only the text before it is compared, and the rest of the message is left open.
        if (!c.expected.empty() && c.expected.back() == '*') {
            EXPECT_EQ(lastError.substr(0, c.expected.size() - 1), c.expected.substr(0, c.expected.size() - 1))
                << c.what << ": " << lastError;
        } else {
            EXPECT_EQ(lastError, c.expected) << c.what;
        }
    }
    // The last fault and time-out outlast the loop, so both are set back before the uploads that
    // follow.
    ASSERT_TRUE(peer.SetSwitches("{}"));
    Call(*control, 2, {Value::Long(-1)}, InvokeKind::Put);
    EXPECT_FALSE(Upload(path, "a@b", lastError, "127.0.0.1:1"));
    // The name is padded to 40 characters, here 29 and 11 blanks.
    std::string name = "ERROR_INTERNET_CANNOT_CONNECT";
    EXPECT_EQ(lastError, "HttpSend error " + name + std::string(40 - name.size(), ' ') + "\n");
    // And after all that, an upload goes through.
    EXPECT_TRUE(Upload(path, "a@b", lastError)) << lastError;
}

TEST_F(SendwellUpload, CancelDeletesTheRemoteFile)
{
    std::string path = zvtest::TestHome() + "big.bin";
    // 8,388,608 bytes against a hold at 4,000,000, so the upload waits a little under half-way.
    ASSERT_TRUE(zvtest::WriteFile(path, RandomBytes(8u << 20)));
    // Presses Cancel once the bar has moved, as a user would; the service holds
    // the upload part-way until then, so it cannot end before the press.
    ASSERT_TRUE(peer.SetSwitches(R"({"faults": [{"on": "ftp-data", "kind": "hold:4000000"}]})"));
    QTimer presser;
    int seen = 0;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        auto* bar = window ? window->findChild<QProgressBar*>("progress") : nullptr;
        // seen is counted up only once the bar stands at 10 or more, and only the first such tick
        // clicks; later ones find it above 0.
        if (bar && bar->value() >= 10 && !seen++) {
            window->findChild<QPushButton*>("cancel")->click();
            // Lifted after the press, so that the peer no longer holds the connection while the
            // upload is being stopped.
            EXPECT_TRUE(peer.SetSwitches("{}"));
        }
    });
    presser.start(0);
    std::string lastError;
    EXPECT_FALSE(Upload(path, "a@b", lastError));
    EXPECT_EQ(lastError, "Transfer aborted at user's request.");
    EXPECT_EQ(seen > 0, true);
    std::string base = peer.IssuedUploads().back();
    EXPECT_FALSE(peer.HasUpload(base, ".ztu"));
    EXPECT_FALSE(peer.HasUpload(base, ".dun"));
}

// libcurl and the libraries it brings are loaded with the transfer code, by
// the first upload, not when the control is made; without that code beside
// the control an upload fails with a text and asks nothing of the service.
TEST_F(SendwellUpload, TheTransferCodeLoadsOnlyWhenAnUploadRuns)
{
    // RTLD_NOLOAD only asks: it gives a handle if the library is already in the process and loads
    // nothing.
    auto curlLoaded = [] { return ::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
    // Needs a process in which nothing has loaded libcurl yet, so an upload run earlier in the
    // same process can make it fail.
    ASSERT_FALSE(curlLoaded());
    std::string path = zvtest::TestHome() + "small.bin";
    ASSERT_TRUE(zvtest::WriteFile(path, RandomBytes(5000)));
    std::string lastError;
    EXPECT_TRUE(Upload(path, "a@b", lastError)) << lastError;
    EXPECT_TRUE(curlLoaded());

    // The control alone in a folder of its own.
    std::string folder = zvtest::TestHome() + "alone/";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(SENDWELL_LIBRARY, folder + "libsendwell.so");
    // Registering the copy points the class id at it, so the next CreateControl loads the library
    // in the new folder and not the one used above.
    ASSERT_EQ(CallEntry("DllRegisterServer", (folder + "libsendwell.so").c_str()), kOk);
    std::unique_ptr<Control> alone;
    ASSERT_EQ(CreateControl(kClassId, alone), kOk);
    Value ok = Call(*alone, 3, {Value::Text(path), Value::Text(Host()), Value::Text("a@b")});
    EXPECT_EQ(ok, Value::Bool(false));
    lastError = Call(*alone, 1, {}, InvokeKind::Get).AsText();
    // Only the start is fixed; the system's own reason follows it. The folder in the text shows
    // that the copy looked beside itself.
    std::string start = "UploadFile:: Can't load " + folder + "libsendwellwork.so!\nError is:\n";
    EXPECT_EQ(lastError.substr(0, start.size()), start) << lastError;
    EXPECT_EQ(peer.IssuedUploads().size(), 1u) << "only the first upload asked the service";
}
