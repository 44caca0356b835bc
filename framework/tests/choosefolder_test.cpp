/*
 * Drives ChooseFolder through its real dialog and checks the return code and the path it leaves
 * behind. ChooseFolder blocks until the dialog closes, so Run starts a timer first, and the
 * timer's callback plays the user from inside the dialog's own event loop. The tests pass that
 * part as a lambda, which has to close the dialog in the end or Run does not return.
 */
#include "choosefolder.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

const platform::StringTable& quelvar_strings();

namespace {

// argc, name and argv stand before app because members are built in order and QApplication refers
// to them for as long as it lives.
struct ChooseFolderTest : ::testing::Test {
    int argc = 1;
    char name[8] = "chooser";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    QString root = QString::fromStdString(zvtest::TestHome()) + "tree";

    void SetUp() override
    {
        platform::SetCurrentStringTable(&quelvar_strings());
        // Where file names are case-sensitive, pics and PICS are two folders, so mode 4 can refuse
        // PICS only by comparing the names without case.
        for (const char* folder : {"a/b", "c", "pics", "PICS"})
            ASSERT_TRUE(QDir().mkpath(root + "/" + folder));
    }

    // Runs ChooseFolder and, once its dialog shows, the user's part.
    int Run(std::string& path, int mode, std::function<void(QFileDialog&)> user)
    {
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [poll, user] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the user's part runs, because Type processes events and the timer
            // would otherwise start that part a second time.
            poll->stop();
            QApplication::processEvents();
            user(*dialog);
        });
        poll->start(10);
        const int rc = ChooseFolder(path, mode);
        delete poll;
        return rc;
    }

    static QPushButton* Ok(QFileDialog& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    }
    static void Type(QFileDialog& dialog, const QString& text)
    {
        // The line edit is found by the object name it has in Qt's own widget dialog; a native
        // dialog would have no such child.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(text);
        QApplication::processEvents();
    }
};

TEST_F(ChooseFolderTest, ModesGiveTheBareFolderOrItsPattern)
{
    struct Case {
        int mode;
        QString choose;
        std::string result;
    } cases[] = {
        {2, root + "/a/b", (root + "/a/b/*.*").toStdString()},
        {6, root + "/a/b", (root + "/a/b").toStdString()},
        {6, root + "/a/b/", (root + "/a/b").toStdString()},
        {2, "/", "/*.*"},
        {6, "/", "/"},
        {5, root + "/c", (root + "/c/*.*").toStdString()},
    };
    for (const Case& c : cases) {
        std::string path = (root + "/a").toStdString();
        bool okEnabled = false;
        QString title;
        const int rc = Run(path, c.mode, [&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            Type(dialog, c.choose);
            okEnabled = Ok(dialog)->isEnabled();
            Ok(dialog)->click();
        });
        EXPECT_EQ(rc, 1) << c.mode << " " << c.choose.toStdString();
        EXPECT_TRUE(okEnabled);
        EXPECT_EQ(path, c.result) << c.mode;
        EXPECT_EQ(title, "Choose a folder");
    }
}

TEST_F(ChooseFolderTest, Mode4RefusesTheStartFolderIgnoringCase)
{
    std::string path = (root + "/pics").toStdString();
    const int rc = Run(path, 4, [&](QFileDialog& dialog) {
        EXPECT_FALSE(Ok(dialog)->isEnabled()) << "the start folder is selected when it opens";
        Type(dialog, root + "/PICS");
        EXPECT_FALSE(Ok(dialog)->isEnabled()) << "the same name in another case";
        dialog.resize(640, 420);
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        dialog.grab().save(QString(ZV_SCREENSHOT_DIR) + "/choosefolder-mode4.png");
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(&dialog, "accept"); // Enter on the start folder does nothing either
        EXPECT_TRUE(dialog.isVisible());
        Type(dialog, root + "/c");
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        Type(dialog, root + "/pics/");
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        Type(dialog, root + "/a");
        Ok(dialog)->click();
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(path, (root + "/a/*.*").toStdString());
}

TEST_F(ChooseFolderTest, CancelKeepsTheStartText)
{
    // Another folder is typed before the cancel, so an unchanged path shows that the typed text
    // was dropped.
    for (int mode : {2, 4, 6}) {
        std::string path = (root + "/c").toStdString();
        const int rc = Run(path, mode, [&](QFileDialog& dialog) {
            Type(dialog, root + "/a");
            dialog.reject();
        });
        EXPECT_EQ(rc, 0) << mode;
        EXPECT_EQ(path, (root + "/c").toStdString()) << mode;
    }
}

} // namespace
