#pragma once
// What the scanning tests share: a QApplication with Quelvar's strings, tile
// memory, a shell whose order sheet keeps a copy of every file added, the
// message boxes shown, and waiting on the event loop within the test's time.
#include "app/orders/gqxquelvarconfig.h"
#include "browse/tests/browsefixtures.h"
#include "framework/files/gqxdiskfile.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqximagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/tests/tmmtesting.h"
#include "imaging/tiles/gqxtmmimage.h"
#include "platform/testing/scriptedmessages.h"
#include "platform/testing/testdeadline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace scantest {

// Keeps what was added, as the order folder's copy would.
struct CopyingOrder : BrowseOrderSheet {
    // With a working folder set, pictures may join under its "PIC01" name.
    std::string MakePictureName(const std::string& name) override
    {
        return folder.empty() ? std::string() : folder + "PIC01" + std::filesystem::path(name).extension().string();
    }
    int ItemCount() const override { return existing + int(added.size()); }
    bool AddPicture(const GQString& path, bool copy) override
    {
        std::ifstream in(path.CStr(), std::ios::binary);
        if (!in || !accepts)
            return false;
        added.push_back({path.CStr(), std::string(std::istreambuf_iterator<char>(in), {}), copy});
        return true;
    }
    void Refresh() override { ++refreshes; }

    struct Added {
        std::string path;
        std::string bytes;
        bool copied;
    };
    int existing = 0;
    bool accepts = true;
    std::string folder; // the order's working folder, with '/'; empty: none named
    std::vector<Added> added;
    int refreshes = 0;
};

class ScanShell : public browsetest::RecordingShell {
public:
    ScanShell()
    {
        order = &sheet;
        config.cameraDownloadBackup = 1;
    }
    GQXBasicConfig* Settings() override { return &config; }

    GQXQuelvarConfig config;
    CopyingOrder sheet;
};

class ScanTest : public ::testing::Test {
protected:
    ScanTest() { EXPECT_EQ(tmmtest::Start(32768, 262144), 0); }

    // Runs the event loop until done answers true; false when the test's time ran out first.
    static bool WaitFor(const std::function<bool()>& done, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void Screenshot(QWidget* window, const char* name)
    {
        QApplication::processEvents();
        QDir().mkpath(ZV_SCREENSHOT_DIR);
        EXPECT_TRUE(window->grab().save(QString(ZV_SCREENSHOT_DIR) + "/" + name));
    }
    std::vector<unsigned> MessageIds() const
    {
        std::vector<unsigned> ids;
        for (const auto& m : messages.shown)
            ids.push_back(m.id);
        return ids;
    }

    int argc = 1;
    char name[16] = "scan";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    browsetest::QuelvarStrings strings;
    tmmtest::Stopper stopTmm;
    ScanShell shell;
    zvtest::ScriptedMessages messages;
};

// Every byte of a picture's colour channels, rows packed.
inline std::vector<uint8_t> PixelsOf(GQXImage& image)
{
    const int32_t rowBytes = image.RequestRowBytes(image.Width(), image.ColourChannels());
    std::vector<uint8_t> pixels(std::size_t(rowBytes) * std::size_t(image.Height()));
    GQRect all = image.Bounds();
    EXPECT_EQ(image.ReadRect(pixels.data(), rowBytes, &all, image.ColourChannels(), 1), 0);
    return pixels;
}

// The picture of a file written by a picture document file (made by make); null when it cannot be read.
inline std::unique_ptr<GQXMemoryImage> ReadPictureFile(GQXDocumentFile* (*make)(), const std::string& path)
{
    std::unique_ptr<GQXDocumentFile> document(make());
    auto* reader = dynamic_cast<GQXImageDocFile*>(document.get());
    GQXDiskFile file {GQPathString(path.c_str())};
    reader->SetFile(&file);
    auto picture = std::make_unique<GQXMemoryImage>();
    if (reader->ReadHeader(nullptr) != 0 || reader->ImageDoc()->CreateImage(picture.get()) != 0 ||
        reader->ReadImage(picture.get(), nullptr) != 0)
        return nullptr;
    return picture;
}

} // namespace scantest
