#pragma once
// Peekview's program object: the test options, the NVQ document template, the
// main frame, the recent files, and the file commands of the program.
#include "peekviewoptions.h"

#include "platform/docview/application.h"

class CPeekviewApp : public platform::Application {
public:
    static constexpr unsigned kCmdAppAbout = 57664;
    static constexpr unsigned kRecentFiles = 4;

    CPeekviewApp(int& argc, char** argv);
    ~CPeekviewApp() override;

    static CPeekviewApp* Instance();

    bool InitInstance() override;
    int ExitInstance() override;

    void ShowAboutBox();
    // Options under Peekview's key of the settings store ("Options").
    void LoadOptions();
    void SaveOptions();

    PeekviewOptions options;

private:
    std::string startFile_;
};
