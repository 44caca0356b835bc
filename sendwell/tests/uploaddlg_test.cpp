#include "fakeclock.h"
#include "servicepeer.h"
#include "testhome.h"
#include "uploaddlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <random>

TEST(UploadWindow, BarAndEstimateMoveOnlyWhenTheWholePercentGrows)
{
    int argc = 1;
    char name[] = "sendwell";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    zvtest::ServicePeer peer;
    ASSERT_TRUE(peer.Ready());
    zvtest::FakeClock clock;

    // 150 pieces: many of them do not grow the whole percent.
    const std::size_t size = 150 * UploadWork::kPieceBytes + 1001;
    std::string data(size, '\0');
    std::mt19937 gen(9);
    for (char& c : data)
        c = static_cast<char>(gen());
    std::string path = zvtest::TestHome() + "order.zip";
    ASSERT_TRUE(zvtest::WriteFile(path, data));

    CUploadDlg dialog(path, "127.0.0.1:" + std::to_string(peer.HttpPort()), "ann@example.com", -1);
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
        clock.Advance(3000);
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
    // The estimate of each step, read when the bar moves next: the clock went
    // on 3 seconds at every earlier move.
    ASSERT_EQ(estimates.size(), values.size());
    EXPECT_EQ(estimates[0], "99 hrs 59 min 59 sec");
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        double elapsed = 3.0 * static_cast<double>(k);
        long left = static_cast<long>(elapsed / values[k] * (100 - values[k]));
        EXPECT_EQ(estimates[k + 1].toStdString(), FormatTimeLeft(left)) << values[k];
    }
    EXPECT_EQ(dialog.TimeField()->text(), "00 hr 00 min 00 sec");
    EXPECT_TRUE(dialog.ErrorText().empty());
}
