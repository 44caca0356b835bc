/*
 * Runs an image application on fakes that share its log string, so a test can check the order in
 * which filters, tools and the tile memory manager are shut down. The base class calls the Create
 * hooks, which plant the fakes in its own pointers; the fakes then write to the log as they are
 * used and deleted. Work images are counted when made and when deleted, so the two counts can be
 * compared at the end.
 */
#pragma once
// A picture-editing application for tests, with a fake picture editor, filter
// registry and tool manager that write what happens to them into one log.
#include "gqxfilterregistry.h"
#include "gqximageapplication.h"
#include "gqxtoolmanager.h"
#include "imageeditorservices.h"

#include "imaging/tiles/gqxtmmimage.h"
#include "imaging/tiles/tmmtiles.h"
#include "platform/docview/childframe.h"
#include "platform/docview/document.h"
#include "platform/docview/view.h"
#include "platform/resourcetables/toolbarresource.h"

#include <string>

// What the tile memory manager was doing when something happened.
inline std::string TmmState() { return TmmGetStats().started ? "(tmm running)" : ""; }

struct FakeFilterRegistry : GQXFilterRegistry {
    // Keeps a reference to the caller's string, so the registry must be deleted while that string
    // still exists.
    explicit FakeFilterRegistry(std::string& log) : log(log) {}
    ~FakeFilterRegistry() override { log += "registry deleted;"; }
    GQXImageFilter* Find(unsigned commandId, bool* alternate, unsigned* nameId) override
    {
        // Knows the single command 32900; for other ids both outputs are left untouched.
        if (commandId != 32900)
            return nullptr;
        *alternate = true;
        *nameId = 4711;
        // Only a recognisable non-null value: no filter object stands behind it, so it may be
        // compared but not called through.
        return reinterpret_cast<GQXImageFilter*>(this);
    }
    void DeleteFilters() override { log += "filters" + TmmState() + ";"; }
    void FreeNodes() override { log += "nodes;"; }
    std::string& log;
};

struct FakeToolManager : GQXToolManager {
    explicit FakeToolManager(std::string& log) : log(log) {}
    ~FakeToolManager() override { log += "tools" + TmmState() + ";"; }
    bool RegisterTools() override { return true; }
    std::string& log;
};

struct FakeEditor : ImageEditorServices {
    // Installs itself for the whole program, and the destructor clears that again, so only one
    // editor should live at a time.
    FakeEditor() { SetImageEditorServices(this); }
    ~FakeEditor() override
    {
        // Unregisters first, so the services no longer point here while the pending image is being
        // deleted.
        SetImageEditorServices(nullptr);
        delete pending;
    }
    int FreeMemory(int) override { return 0; }
    void SetPendingImage(GQXImage* image) override { pending = image; }
    platform::Document* NewDocument() override
    {
        ++documents;
        return new platform::Document;
    }
    platform::ChildFrame* NewFrame() override { return new platform::ChildFrame; }
    platform::View* NewView() override { return new platform::View; }

    GQXImage* pending = nullptr;
    int documents = 0;
};

// A work image that says when it is deleted.
struct TrackedImage : GQXTmmImage {
    // The counter is held by reference and must outlive the image.
    explicit TrackedImage(int& deleted) : deleted(deleted) {}
    ~TrackedImage() override { ++deleted; }
    int& deleted;
};

class TestImageApplication : public GQXImageApplication {
public:
    TestImageApplication() : GQXImageApplication(argc_, argv_)
    {
        SetAppName("ImageAppTest");
        platform::RegisterToolBarResource(kMainFrameResource, {{kCmdFileNew, "new"}});
    }

    bool NeedsOle() override { return false; }
    bool ShowMainWindowOnStart() override { return false; }
    bool CreateFilters() override
    {
        filters_ = new FakeFilterRegistry(log);
        return true;
    }
    bool CreateToolManager() override
    {
        toolManager_ = new FakeToolManager(log);
        return true;
    }
    void DeleteRecentFilters() override
    {
        // Logged before the base class deletes them, while the count still tells whether there
        // were any.
        if (GetRecentFilterCount() > 0)
            log += "recent filters" + TmmState() + ";";
        GQXImageApplication::DeleteRecentFilters();
    }
    void HideSplash(bool byUser) override { log += byUser ? "hide(user);" : "hide(timer);"; }
    GQXImage* CreateImage() override
    {
        // A refused image is not counted, so imagesMade holds only images that really exist or
        // existed.
        if (failImages)
            return nullptr;
        ++imagesMade;
        return new TrackedImage(imagesDeleted);
    }

    std::string log;
    bool failImages = false;
    int imagesMade = 0;
    int imagesDeleted = 0;
    // Declared after imagesDeleted and therefore destroyed before it: the editor's destructor may
    // delete a pending TrackedImage, which still increments that counter.
    FakeEditor editor;

private:
    static inline int argc_ = 1;
    static inline char name_[] = "imageapptest";
    static inline char* argv_[] = {name_, nullptr};
};
