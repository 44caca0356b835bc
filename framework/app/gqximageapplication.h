#pragma once
// The application base of programs that edit pictures: on top of the
// framework's application it starts the tile memory manager (budget from the
// machine's memory, spill file in the cache folder) and keeps the filter
// registry, the recently used filters, the tool manager and the zoom table.
// The picture editor's own classes come through ImageEditorServices.
#include "gqxapplication.h"
#include "gqxzoomconfig.h"

#include <cstdint>

class GQList;
class GQXFilterRegistry;
class GQXImageFilter;
class GQXToolManager;

class GQXImageApplication : public GQXApplication {
public:
    // The picture editor's documents.
    static constexpr uint32_t kImageDocumentType = 0x10000;
    static constexpr unsigned kImageTemplateResource = 3;
    static constexpr unsigned kMainFrameResource = 2;

    GQXImageApplication(int& argc, char** argv);
    ~GQXImageApplication() override;

    static GQXImageApplication* Instance();

    // A new, empty work image (tile memory), owned by the caller; null when memory runs out.
    virtual GQXImage* CreateImage();
    // Base: no registry; the program builds its filters here.
    virtual bool CreateFilters() { return true; }
    // Deletes every filter, the registry's nodes and the registry.
    virtual void DeleteFilters();
    // The registry's filter of the command id; null without registry.
    virtual GQXImageFilter* FindFilter(unsigned commandId, bool* alternate, unsigned* nameId);
    virtual GQXFilterRegistry* GetFilterRegistry() { return filters_; }
    // A list kept at most maximum entries long; false when it cannot be made.
    virtual bool CreateRecentFilters(int16_t maximum);
    virtual void DeleteRecentFilters();
    // Appends an entry (taking over parameters, a platform::Allocate block),
    // dropping the oldest when the list is full.
    virtual void AddRecentFilter(uint32_t commandId, uint32_t nameId, void* parameters);
    // Copies entry index (0 is the oldest) into the outputs given; false and
    // nothing written for an index outside the list.
    virtual bool GetRecentFilter(int index, uint32_t* commandId, uint32_t* nameId, void** parameters);
    virtual int GetRecentFilterCount();
    // Makes entry index the most recent.
    virtual void TouchRecentFilter(int index);
    // Base: no tool manager.
    virtual bool CreateToolManager() { return true; }
    virtual void DeleteToolManager();
    // Fills the zoom table with its 15 steps, 8/1 down to 1/8.
    virtual bool CreateZoomTable();
    // A new print dialog for a document of documentType (the caller deletes
    // it): picture documents (0x10000) get one, other types none.
    using GQXApplication::CreatePrintDialog;
    virtual GQXPrintDialog* CreatePrintDialog(uint32_t documentType);

    bool InitHook() override;
    bool ExitHook() override;
    std::string GetRegistryCompany() override { return "Norvale Prismark"; }
    bool CreateDocTemplates() override;
    platform::MainFrame* CreateMainFrame() override;
    bool RegisterFormats() override { return true; }
    // Hands image (taken over) to the picture editor as the next new document's content.
    bool NewImageDocument(GQXImage* image, int unused) override;

    // Pen and paper colours of the editor: black and white, as R, G, B.
    const uint8_t* GetForegroundColour() const { return foreground_; }
    const uint8_t* GetBackgroundColour() const { return background_; }
    GQXZoomConfig& ZoomTable() { return zoomTable_; }

protected:
    GQXFilterRegistry* filters_ = nullptr;
    GQXToolManager* toolManager_ = nullptr;

private:
    bool StartTileMemory();

    GQXZoomConfig zoomTable_;
    GQList* recentFilters_ = nullptr; // of GQXRecentFilterItem, oldest first; owns them
    int16_t recentFilterMaximum_ = 0;
    uint8_t foreground_[3] = {0, 0, 0};
    uint8_t background_[3] = {255, 255, 255};
};
