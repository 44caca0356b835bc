#pragma once
// Quelvar's application object: the main program's start-up and shut-down hooks.
#include "editorservices.h"
#include "gqximageapplication.h"
#include "gqxquelvarconfig.h"
#include "nvqcommclient.h"

#include <memory>

class QuelvarApplication : public GQXImageApplication {
public:
    // Filters kept in the list of recently used ones.
    static constexpr int16_t kRecentFilterCount = 4;

    QuelvarApplication(int& argc, char** argv);

    bool InitInstance() override;
    // Loads the customer's settings, which are saved again at exit.
    bool InitHook() override;
    bool ExitHook() override;
    // Registers the picture formats, makes the registry the framework's
    // document-file services and lets the settings set the JPEG quality.
    bool RegisterFormats() override;
    std::string GetRegistryCompany() override { return "Zentova"; }
    // The editor's template.
    bool CreateDocTemplates() override { return GQXImageApplication::CreateDocTemplates(); }
    // Every filter of the editor under its command, in the order of lookup.
    bool CreateFilters() override;
    // The editing tools.
    bool CreateToolManager() override;

    // The customer's settings, loaded at start-up; null before.
    GQXQuelvarConfig* Config() const { return config_.get(); }
    // Starts Uplinker unless it runs and binds it; false when it never showed.
    virtual bool StartUploadProgram();
    // Uplinker's automation object; null when it could not be bound.
    NVQCommClient* UploadLink() const { return link_.get(); }

private:
    std::unique_ptr<GQXQuelvarConfig> config_;
    std::unique_ptr<NVQCommClient> link_;
    EditorServices editor_;
};
