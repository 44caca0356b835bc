#pragma once
// What the program's object tests share: the engine fixture (settings, order
// folders, fake clock in UTC) with a real application object around it, a fake
// tray icon, and no bus name taken, so tests can run side by side.
#include "nvqcommdlg.h"
#include "uplinkerapp.h"

#include "framework/text/localedatesettings.h"
#include "platform/testing/faketrayicon.h"
#include "uplinker/tests/uploadenginetestbase.h"

#include <QImage>
#include <QWidget>

#include <sys/stat.h>

namespace zvtest {

class UplinkerAppTestBase : public UploadEngineTestBase {
protected:
    UplinkerAppTestBase()
    {
        SetLocaleDateSettingsOverride(&locale);
        FakeTrayIcon::Install();
        // A program folder of its own: no Quelvar in it unless a test puts one there.
        programFolder = TestHome() + "program/";
        ::mkdir(programFolder.c_str(), 0700);
        app = std::make_unique<CUplinkerApp>(argc, const_cast<char**>(argv));
        app->SetProgramFolder(programFolder);
        app->SetRegisterOnBus(false);
    }
    ~UplinkerAppTestBase() override
    {
        app.reset();
        FakeTrayIcon::Uninstall();
        SetLocaleDateSettingsOverride(nullptr);
    }

    // Starts the program up to its loop.
    void Start() { ASSERT_TRUE(app->Start()); }
    CNVQCommDlg& Comm() { return *app->CommDlg(); }
    FakeTrayIcon& Tray() { return *FakeTrayIcon::Last(); }
    unsigned Icon() { return app->Tray().GetIconId(); }
    std::string Tip() { return Tray().tip.toStdString(); }

    static void SaveScreenshot(QWidget& widget, const std::string& name)
    {
        std::string folder = ZV_SCREENSHOT_DIR;
        ::mkdir(folder.c_str(), 0755);
        widget.grab().save(QString::fromStdString(folder + "/" + name + ".png"));
    }

    inline static int argc = 1;
    inline static const char* argv[] = {"uplinker", nullptr};
    LocaleDateSettings locale;
    std::string programFolder;
    std::unique_ptr<CUplinkerApp> app;
};

} // namespace zvtest
