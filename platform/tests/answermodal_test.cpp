#include "platform/testing/answermodal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

struct App {
    int argc = 1;
    char name[8] = "answers";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

// A modal dialog titled title, shown after delay, run with exec() as the code under test would.
int ExecLater(QDialog& dialog, const char* title, std::chrono::milliseconds delay)
{
    dialog.setWindowTitle(title);
    int result = -1;
    QEventLoop wait;
    QTimer::singleShot(delay, [&] {
        result = dialog.exec();
        wait.quit();
    });
    wait.exec();
    return result;
}

} // namespace

// A dialog that shows late is still answered; one that does not show, one
// that shows as another type, and one the answer leaves open fail the test
// with the dialog's title and are closed, so the test goes on to its end.
TEST(AnswerNextModal, WaitsForItsDialogAndFailsRatherThanHangs)
{
    App app;
    struct Case {
        const char* name;
        std::chrono::milliseconds showAfter; // negative: no dialog shows
        bool fileDialog;                     // else a plain dialog titled "Other"
        bool answerCloses;
        std::chrono::milliseconds deadline;
        const char* failure; // null: none
        int result;
    } cases[] = {
        {"late dialog answered", 600ms, true, true, 5s, nullptr, QDialog::Accepted},
        {"answer leaves it open", 0ms, true, false, 300ms, "the dialog \"Pick\" was answered but did not close",
         QDialog::Rejected},
        {"another dialog shows", 0ms, false, true, 300ms, "\"Other\" (QDialog) was showing instead",
         QDialog::Rejected},
        {"no dialog", -1ms, true, true, 300ms, "no QFileDialog showed before the deadline", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&] {
            zvtest::AnswerNextModal<QFileDialog>(
                [&](QFileDialog* dialog) {
                    if (c.answerCloses)
                        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
                },
                zvtest::TestClock::now() + c.deadline);
            if (c.showAfter < 0ms) {
                QEventLoop idle;
                QTimer::singleShot(c.deadline + 200ms, &idle, &QEventLoop::quit);
                idle.exec();
                return -1;
            }
            QFileDialog file;
            file.setOption(QFileDialog::DontUseNativeDialog);
            QDialog other;
            return ExecLater(c.fileDialog ? static_cast<QDialog&>(file) : other, c.fileDialog ? "Pick" : "Other",
                             c.showAfter);
        };
        int result = 0;
        if (c.failure)
            EXPECT_NONFATAL_FAILURE(result = run(), c.failure);
        else
            result = run();
        EXPECT_EQ(result, c.result);
    }
}
