#pragma once
// Quelvar's application object: the main program's start-up and shut-down hooks.
#include "gqximageapplication.h"

class QuelvarApplication : public GQXImageApplication {
public:
    // Filters kept in the list of recently used ones.
    static constexpr int16_t kRecentFilterCount = 4;

    QuelvarApplication(int& argc, char** argv);

    bool InitInstance() override;
    bool InitHook() override;
    // Registers the picture formats, makes the registry the framework's
    // document-file services and lets the settings set the JPEG quality.
    bool RegisterFormats() override;
    std::string GetRegistryCompany() override { return "Zentova"; }
    bool CreateDocTemplates() override { return true; }
};
