#pragma once
// Quelvar's application object: the main program's start-up and shut-down hooks.
#include "gqxapplication.h"

class QuelvarApplication : public GQXApplication {
public:
    QuelvarApplication(int& argc, char** argv);

    bool InitInstance() override;
    bool RegisterFormats() override { return true; }
    std::string GetRegistryCompany() override { return "Zentova"; }
    bool CreateDocTemplates() override { return true; }
    platform::MainFrame* CreateMainFrame() override;
};
