#pragma once
// What the dialog tests share: a Qt application, the five picture types
// registered in the program's order, a way to act in a modal file dialog
// once it shows, pictures on disk, and screenshots.
#include "bmpfixtures.h"
#include "fakepicturefile.h"
#include "filetyperegistry.h"
#include "gqxbmpimagedocfile.h"
#include "gqxexifimagedocfiles.h"
#include "gqxjpegimagedocfile.h"
#include "gqxnvqimagedocfile.h"
#include "gqxtiffimagedocfile.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/testing/answermodal.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testhome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <chrono>
#include <functional>
#include <thread>

const platform::StringTable& quelvar_strings();

namespace dialogtest {

struct DialogTest : ::testing::Test {
    int argc = 1;
    char name[8] = "dialogs";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    zvtest::ScriptedMessages messages;
    std::string folder = zvtest::TestHome() + "pictures/";

    void SetUp() override
    {
        platform::SetCurrentStringTable(&quelvar_strings());
        RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                         "JPEG File Format");
        RegisterFileType(GQXTiffImageDocFile::CreateGQXTiffImageDocFile, FileTypeTIFF, "TIFF Images (*.tif)", ".tif", "TIFF File Format");
        RegisterFileType(GQXBMPImageDocFile::CreateGQXBMPImageDocFile, FileTypeBMP, "BMP Images (*.bmp)", ".bmp",
                         "BMP File Format");
        RegisterFileType(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile, FileTypeExifJPEG, "Exif(JPEG) Images (*.jpg)", ".jpg", "EXIF File Format");
        RegisterFileType(GQXNVQImageDocFile::CreateGQXNVQImageDocFile, FileTypeNVQ, "NVQ Images (*.nvq)", ".nvq",
                         "NVQ File Format");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        // A short double-click time keeps the preview timer short.
        QApplication::setDoubleClickInterval(100);
    }

    // Calls user with the file dialog once it shows; run starts the dialog.
    template <class Run>
    auto WithDialog(std::function<void(QFileDialog&)> user, Run run)
    {
        zvtest::AnswerNextModal<QFileDialog>([user](QFileDialog* dialog) {
            QApplication::processEvents();
            user(*dialog);
        });
        return run();
    }

    // Lets the event loop run until done() or about five seconds passed.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // Makes path the dialog's current file, as a click in its list does.
    static bool Select(QFileDialog& dialog, const std::string& path)
    {
        auto* model = dialog.findChild<QFileSystemModel*>();
        auto* list = dialog.findChild<QListView*>("listView");
        if (!model || !list)
            return false;
        QModelIndex index;
        if (!WaitUntil([&] {
                index = model->index(QString::fromStdString(path));
                return index.isValid();
            }))
            return false;
        list->setCurrentIndex(index);
        QApplication::processEvents();
        return true;
    }

    static QLineEdit* NameBox(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>("fileNameEdit"); }

    // Chooses the type at index in the type box with the keyboard, as a user does.
    static void ChooseType(QFileDialog& dialog, int index)
    {
        auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        if (index > 0) {
            combo->setCurrentIndex(index - 1);
            QTest::keyClick(combo, Qt::Key_Down);
        } else {
            combo->setCurrentIndex(1);
            QTest::keyClick(combo, Qt::Key_Up);
        }
        QApplication::processEvents();
    }

    std::string WriteBmp(const std::string& name, int width, int height)
    {
        std::vector<uint8_t> pixels(std::size_t(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels[(std::size_t(y) * width + x) * 3];
                p[0] = uint8_t(255 * x / width);
                p[1] = uint8_t(200 * y / height);
                p[2] = 160;
            }
        GQXMemoryImage image;
        image.Create(ModeRGB, int16_t(width), int16_t(height), nullptr);
        GQRect all = image.Bounds();
        image.WriteRect(pixels.data(), width * 3, &all, ChannelsRGB, 1, 0);
        std::string path = folder + name;
        auto doc = bmptest::DocFor(path);
        EXPECT_EQ(doc->WriteImage(&image, nullptr), 0);
        return path;
    }

    static void Screenshot(QWidget& widget, const std::string& name)
    {
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        EXPECT_TRUE(widget.grab().save(QString(ZV_SCREENSHOT_DIR) + "/" + QString::fromStdString(name)));
    }
};

} // namespace dialogtest
