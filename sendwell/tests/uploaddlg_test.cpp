// The upload window: its work runs on a thread of its own, so these tests
// drive it as a user would while the transfer goes on beside them.
#include "sendwelltexts.h"
#include "uploaddlg.h"
#include "uploadwork.h"

#include "platform/system/clock.h"
#include "platform/testing/testhome.h"
#include "tools/servicepeer/servicepeer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <random>

namespace {

// Wall time that moves on 3 seconds at every look, whichever thread looks.
class SteppingClock final : public platform::Clock {
public:
    SteppingClock() { platform::SetClock(this); }
    ~SteppingClock() override { platform::SetClock(nullptr); }
    uint64_t TickMs() override { return 0; }
    std::time_t Now() override { return now_.fetch_add(3); }
    void SleepMs(unsigned) override {}

private:
    std::atomic<std::time_t> now_{1000000000};
};

class UploadWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.Ready()); }

    std::string Host() const { return "127.0.0.1:" + std::to_string(peer.HttpPort()); }

    // A file of random bytes under the test home.
    static std::string File(const char* name, std::size_t size)
    {
        std::string data(size, '\0');
        std::mt19937 gen(static_cast<unsigned>(size));
        for (char& c : data)
            c = static_cast<char>(gen());
        std::string path = zvtest::TestHome() + name;
        EXPECT_TRUE(zvtest::WriteFile(path, data));
        return path;
    }

    // Nothing of the last authorisation's upload stays on the server.
    void ExpectNothingStored() const
    {
        std::vector<std::string> issued = peer.IssuedUploads();
        ASSERT_FALSE(issued.empty());
        EXPECT_FALSE(peer.HasUpload(issued.back(), ".ztu"));
        EXPECT_FALSE(peer.HasUpload(issued.back(), ".dun"));
    }

    int argc = 1;
    char name[9] = "sendwell";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    zvtest::ServicePeer peer;
};

} // namespace

TEST_F(UploadWindow, BarAndEstimateMoveOnlyWhenTheWholePercentGrows)
{
    SteppingClock clock;
    // 150 pieces: many of them do not grow the whole percent.
    const std::size_t size = 150 * UploadWork::kPieceBytes + 1001;
    std::string path = File("order.zip", size);

    CUploadDlg dialog(path, Host(), "ann@example.com", -1);
    EXPECT_EQ(dialog.windowTitle(), "Uploading to Norvale Prismark");
    EXPECT_EQ(dialog.TimeField()->text(), "99 hrs 59 min 59 sec");
    EXPECT_EQ(dialog.CancelButton()->text(), "&Cancel");

    std::vector<int> values;
    std::vector<QString> estimates;
    bool shot = false;
    QDir().mkpath(ZV_SCREENSHOT_DIR);
    QObject::connect(dialog.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
        values.push_back(value);
        // The estimate shown for the step before.
        estimates.push_back(dialog.TimeField()->text());
        if (value >= 40 && !shot)
            shot = dialog.grab().save(ZV_SCREENSHOT_DIR "/sendwell-upload.png");
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted) << dialog.ErrorText();
    EXPECT_TRUE(shot);

    std::vector<int> expected;
    int last = 0;
    for (std::size_t piece = 1; piece <= 151; ++piece) {
        int percent = static_cast<int>(std::min<uint64_t>(piece * UploadWork::kPieceBytes, size) * 100 / size);
        if (percent > last)
            expected.push_back(last = percent);
    }
    EXPECT_EQ(values, expected);
    // The clock was read at the start and at each growth, 3 seconds apart;
    // each estimate is read when the bar moves next.
    ASSERT_EQ(estimates.size(), values.size());
    EXPECT_EQ(estimates[0], "99 hrs 59 min 59 sec");
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        double elapsed = 3.0 * static_cast<double>(k + 1);
        long left = static_cast<long>(elapsed / values[k] * (100 - values[k]));
        EXPECT_EQ(estimates[k + 1].toStdString(), FormatTimeLeft(left)) << values[k];
    }
    EXPECT_EQ(dialog.TimeField()->text(), "00 hr 00 min 00 sec");
    EXPECT_TRUE(dialog.ErrorText().empty());
}

TEST_F(UploadWindow, CancelByButtonEscOrCloseBoxStopsTheWorkAndLeavesNothing)
{
    std::string path = File("big.bin", 8u << 20);
    struct {
        const char* what;
        const char* switches;
        // When to act: the window shown (the work still logging in), or the bar at 10.
        bool atOnce;
        std::function<void(CUploadDlg&)> act;
    } cases[] = {
        {"Cancel during the FTP login", R"({"faults": [{"on": "ftp-login", "kind": "delay:800"}]})", true,
         [](CUploadDlg& d) { d.CancelButton()->click(); }},
        // Held part-way, so the upload cannot end before the key arrives.
        {"Esc while sending", R"({"faults": [{"on": "ftp-data", "kind": "hold:4000000"}]})", false,
         [this](CUploadDlg& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &esc);
             EXPECT_TRUE(peer.SetSwitches("{}"));
         }},
        // The server stops reading, so the transfer cannot look at the flag
        // until it reads again: the window must stay till then.
        {"close box while the server holds the data", R"({"faults": [{"on": "ftp-data", "kind": "hold:4000000"}]})",
         false,
         [this](CUploadDlg& d) {
             d.close();
             EXPECT_TRUE(d.isVisible());
             EXPECT_TRUE(peer.SetSwitches("{}"));
         }},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(peer.SetSwitches(c.switches));
        CUploadDlg dialog(path, Host(), "a@b", -1);
        int highest = 0;
        bool acted = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            highest = std::max(highest, dialog.ProgressBar()->value());
            if (!acted && dialog.isVisible() && (c.atOnce || highest >= 10)) {
                acted = true;
                c.act(dialog);
            }
        });
        watcher.start(0);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << c.what;
        EXPECT_TRUE(acted) << c.what;
        EXPECT_EQ(dialog.ErrorText(), "Transfer aborted at user's request.") << c.what;
        EXPECT_TRUE(dialog.IsCancelRequested()) << c.what;
        if (c.atOnce) {
            EXPECT_EQ(highest, 0) << c.what << ": nothing was sent";
        }
        ExpectNothingStored();
    }
}

TEST_F(UploadWindow, AWindowNeverRunStopsItsWorkWhenItGoes)
{
    std::string path = File("big.bin", 8u << 20);
    {
        CUploadDlg dialog(path, Host(), "a@b", -1);
    }
    // The work stopped at its first piece at the latest and cleaned up after itself.
    std::vector<std::string> issued = peer.IssuedUploads();
    if (!issued.empty()) {
        EXPECT_FALSE(peer.HasUpload(issued.back(), ".ztu"));
        EXPECT_FALSE(peer.HasUpload(issued.back(), ".dun"));
    }
}

TEST_F(UploadWindow, WorkThatEndsBeforeTheWindowRunsStillEndsIt)
{
    std::string path = File("small.bin", 1000);
    CUploadDlg dialog(path, "127.0.0.1:1", "a@b", -1);
    // Another loop runs first and takes the work's end (nobody listens on port 1).
    QEventLoop other;
    QTimer::singleShot(1000, &other, &QEventLoop::quit);
    other.exec();
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    std::string name = "ERROR_INTERNET_CANNOT_CONNECT";
    EXPECT_EQ(dialog.ErrorText(), "HttpSend error " + name + std::string(40 - name.size(), ' ') + "\n");
}
