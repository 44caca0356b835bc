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
    bool RegisterFormats() override { return true; }
    std::string GetRegistryCompany() override { return "Zentova"; }
    bool CreateDocTemplates() override { return true; }
};
