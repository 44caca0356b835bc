#pragma once
// The camera window tests' base: a Qt application, tile memory, Quelvar's
// strings, scripted message boxes, a recording camera control, and a shell
// that hands out that camera and keeps what the sheets open for editing.
#include "browsefixtures.h"
#include "camerafixtures.h"

#include "framework/tests/displaytesting.h"
#include "platform/testing/scriptedmessages.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace cameratest {

struct CameraShell : browsetest::RecordingShell {
    GQXCameraCtrl* camera = nullptr;
    struct Opened {
        std::string readFrom, bytes, saveTo;
        uint32_t family;
    };
    std::vector<Opened> opened;
    GQXCameraCtrl* GetCameraProxy() override { return camera; }
    std::vector<int32_t> CameraDetailsColumns() const override { return {10, 3}; }
    bool OpenNewForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family, const std::string& saveTo) override
    {
        std::string path;
        file->GetPath(path);
        opened.push_back({path, zvtest::ReadFile(path), saveTo, family});
        return true;
    }
};

struct CameraWindowTest : ::testing::Test, RecordingCamera {
    int argc = 1;
    char name[8] = "camera";
    char* argv[2] = {name, nullptr};
    QApplication app {argc, argv};
    displaytest::TileMemory tiles;
    browsetest::QuelvarStrings strings;
    CameraShell shell;
    zvtest::ScriptedMessages messages;

    void SetUp() override
    {
        browsetest::RegisterPictureTypes();
        shell.camera = &camera;
    }
    std::vector<unsigned> MessageIds() const
    {
        std::vector<unsigned> ids;
        for (const auto& m : messages.shown)
            ids.push_back(m.id);
        return ids;
    }
};

} // namespace cameratest
