/*
 * Overrides the start-up hooks of the image application so that a test gets the editor's parts
 * with fixed settings. The constructor sets the name, a toolbar and the machine figures; InitHook
 * runs the base class's start-up and adds the recent filters only if that succeeds. The remaining
 * hooks supply file types, filter registry and tool manager.
 */
#pragma once
// The picture editor inside an image application, for tests: the editor's
// services and filters, JPEG files, four recent filters, no window shown.
#include "editorfilterregistry.h"
#include "editorfilters.h"
#include "editorservices.h"
#include "quelvartoolmanager.h"

#include "framework/app/gqximageapplication.h"
#include "framework/app/tilememorystartup.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/imagefileservices.h"
#include "platform/resourcetables/toolbarresource.h"

#include <cstdint>
#include <string>

class EditorTestApplication : public GQXImageApplication {
public:
    EditorTestApplication() : GQXImageApplication(argc_, argv_)
    {
        SetAppName("EditorTest");
        platform::RegisterToolBarResource(kMainFrameResource, {{kCmdFileNew, "new"}});
        // Both answers are constants, so they do not vary with the host: the first is 256 * 2^20 =
        // 268,435,456. The value is widened to 64 bits before the shift.
        SetMachineSource({[] { return uint64_t(256) << 20; }, [](const std::string&) { return uint64_t(100) << 20; }});
    }

    bool NeedsOle() override { return false; }
    bool ShowMainWindowOnStart() override { return false; }
    bool InitHook() override { return GQXImageApplication::InitHook() && CreateRecentFilters(4); }
    bool RegisterFormats() override
    {
        RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG, "JPEG Images (*.jpg)", ".jpg",
                         "JPEG File Format");
        InstallImageFileServices();
        return true;
    }
    bool CreateFilters() override
    {
        auto* registry = new EditorFilterRegistry;
        // Stored before registration, so the registry stays reachable through filters_ when
        // registering fails.
        filters_ = registry;
        return RegisterEditorFilters(*registry);
    }

    bool CreateToolManager() override
    {
        auto* manager = new QuelvarToolManager;
        toolManager_ = manager;
        return manager->RegisterTools();
    }

    EditorServices editor;

private:
    // Static because the base class's constructor takes these before an ordinary member of this
    // class would be initialised.
    static inline int argc_ = 1;
    static inline char name_[] = "editortest";
    static inline char* argv_[] = {name_, nullptr};
};
