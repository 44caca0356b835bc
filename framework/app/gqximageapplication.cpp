/*
 * Starts and ends the picture-editing services of the application. InitHook brings up tile memory,
 * filters, tool manager and zoom table in that order, and ExitHook takes down the first three and
 * the recent-filter list. Documents, frames and views are made by the registered editor services,
 * which must be set before CreateDocTemplates runs. Recent filters are kept in a list ordered by
 * age, with index 0 the oldest.
 */
#include "gqximageapplication.h"

#include "errorbox.h"
#include "gqlist.h"
#include "gqxappframewindow.h"
#include "gqxfilterregistry.h"
#include "gqxrecentfilteritem.h"
#include "gqxtoolmanager.h"
#include "imageeditorservices.h"
#include "tilememorystartup.h"

#include "imaging/tiles/gqxtmmimage.h"
#include "imaging/tiles/tmmglue.h"
#include "platform/docview/doctemplate.h"
#include "platform/system/memory.h"

#include <iterator>
#include <new>

namespace {

// Not owned here: nothing in this code deletes it, so it must outlive the calls made through it.
ImageEditorServices* editor = nullptr;

constexpr GQXZoomStep kZoomSteps[] = {{8, 1}, {7, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1},
                                      {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};

GQXRecentFilterItem* RecentAt(GQList* list, int index) { return static_cast<GQXRecentFilterItem*>(list->GetAt(index)); }

} // namespace

void SetImageEditorServices(ImageEditorServices* services) { editor = services; }
ImageEditorServices* GetImageEditorServices() { return editor; }

GQXImageApplication::GQXImageApplication(int& argc, char** argv) : GQXApplication(argc, argv) {}

// An exit hook has run by now; what a failed start left behind goes here.
GQXImageApplication::~GQXImageApplication()
{
    // Each of these clears its pointer, so running them again after ExitHook does nothing. Called
    // from a destructor, they resolve to this class's versions, not to overrides in a derived
    // class.
    DeleteToolManager();
    DeleteFilters();
    DeleteRecentFilters();
}

GQXImageApplication* GQXImageApplication::Instance() { return dynamic_cast<GQXImageApplication*>(GQXApplication::Instance()); }

GQXImage* GQXImageApplication::CreateImage() { return new (std::nothrow) GQXTmmImage; }

bool GQXImageApplication::InitHook()
{
    // The chain stops at the first step that fails, and the later ones are not tried.
    return GQXApplication::InitHook() && StartTileMemory() && CreateFilters() && CreateToolManager() &&
           CreateZoomTable();
}

bool GQXImageApplication::StartTileMemory()
{
    // The callback looks at editor when it is called, so services registered after this start are
    // still used. Without any it reports 0.
    const int rc = ::StartTileMemory([](int reason) { return editor ? editor->FreeMemory(reason) : 0; });
    if (rc == kErrorNoSpillSpace) {
        // The splash is hidden first so that it does not cover the error box. Other failure codes
        // show no message here.
        HideSplash(true);
        ShowErrorBox(kErrorNoSpillSpace, kErrorNoSpillSpace);
    }
    return rc == 0;
}

bool GQXImageApplication::ExitHook()
{
    TmmStop();
    DeleteToolManager();
    DeleteFilters();
    DeleteRecentFilters();
    return false;
}

void GQXImageApplication::DeleteFilters()
{
    if (!filters_)
        return;
    // The filters are reached through the registry's nodes, so they go first, then the nodes, then
    // the registry itself.
    filters_->DeleteFilters();
    filters_->FreeNodes();
    delete filters_;
    filters_ = nullptr;
}

GQXImageFilter* GQXImageApplication::FindFilter(unsigned commandId, bool* alternate, unsigned* nameId)
{
    return filters_ ? filters_->Find(commandId, alternate, nameId) : nullptr;
}

bool GQXImageApplication::CreateRecentFilters(int16_t maximum)
{
    DeleteRecentFilters();
    recentFilterMaximum_ = maximum;
    recentFilters_ = new (std::nothrow) GQList(maximum, 10);
    return recentFilters_ != nullptr;
}

void GQXImageApplication::DeleteRecentFilters()
{
    if (!recentFilters_)
        return;
    // The list stores bare pointers, so the entries are deleted one by one before it is emptied.
    for (int i = 0; i < recentFilters_->Count(); ++i)
        delete RecentAt(recentFilters_, i);
    recentFilters_->RemoveAll();
    delete recentFilters_;
    recentFilters_ = nullptr;
}

void GQXImageApplication::AddRecentFilter(uint32_t commandId, uint32_t nameId, void* parameters)
{
    if (!recentFilters_) {
        // The caller has given the block away whatever happens, so the exits that have no item to
        // hold it release it here.
        platform::Release(parameters);
        return;
    }
    auto* item = new (std::nothrow) GQXRecentFilterItem(commandId, nameId, parameters);
    if (!item) {
        platform::Release(parameters);
        return;
    }
    // With a maximum of 5 and 5 entries, entry 0 is dropped and the new one becomes entry 4. The
    // second test keeps a maximum of 0 from fetching an entry of an empty list.
    if (recentFilters_->Count() >= recentFilterMaximum_ && recentFilters_->Count() > 0) {
        GQXRecentFilterItem* oldest = RecentAt(recentFilters_, 0);
        recentFilters_->Remove(oldest);
        delete oldest;
    }
    if (!recentFilters_->Append(item))
        delete item;
}

bool GQXImageApplication::GetRecentFilter(int index, uint32_t* commandId, uint32_t* nameId, void** parameters)
{
    if (index < 0 || index >= GetRecentFilterCount())
        return false;
    const GQXRecentFilterItem* item = RecentAt(recentFilters_, index);
    if (commandId)
        *commandId = item->CommandId();
    if (nameId)
        *nameId = item->NameId();
    if (parameters)
        *parameters = item->Parameters();
    return true;
}

int GQXImageApplication::GetRecentFilterCount() { return recentFilters_ ? recentFilters_->Count() : 0; }

void GQXImageApplication::TouchRecentFilter(int index)
{
    // A missing list counts as 0 entries, so this test also guards the pointer. Touching index 1
    // of A, B, C, D gives A, C, D, B.
    if (index >= 0 && index < GetRecentFilterCount())
        recentFilters_->Move(index, recentFilters_->Count() - 1);
}

void GQXImageApplication::DeleteToolManager()
{
    delete toolManager_;
    toolManager_ = nullptr;
}

bool GQXImageApplication::CreateZoomTable()
{
    GQXZoomConfig* table = GQXZoomConfig::GetInstance();
    if (!table || table->SetSteps(kZoomSteps, int(std::size(kZoomSteps))) != 0)
        return false;
    table->SetFlag(1, 1);
    table->SetFlag(2, 0);
    table->SetFlag(3, 1);
    return true;
}

bool GQXImageApplication::CreateDocTemplates()
{
    if (!editor)
        return false;
    // The factories capture this copy of the pointer, so a later SetImageEditorServices does not
    // affect a template already registered.
    ImageEditorServices* services = editor;
    auto* docTemplate = new (std::nothrow) platform::DocTemplate(
        kImageTemplateResource, [services] { return services->NewDocument(); },
        [services] { return services->NewFrame(); }, [services] { return services->NewView(); });
    if (!docTemplate)
        return false;
    RegisterDocTemplate(docTemplate, kImageDocumentType);
    return true;
}

platform::MainFrame* GQXImageApplication::CreateMainFrame()
{
    auto* frame = new GQXAppFrameWindow;
    if (!frame->LoadFrame(kMainFrameResource)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool GQXImageApplication::NewImageDocument(GQXImage* image, int)
{
    // The image must be pending before the document is created, since it becomes that document's
    // content. Without an editor nobody would take it, so it is deleted here.
    if (editor)
        editor->SetPendingImage(image);
    else
        delete image;
    return NewDocumentOfType(kImageDocumentType) != nullptr;
}

GQXPrintDialog* GQXImageApplication::CreatePrintDialog(uint32_t documentType)
{
    // Only the upper 16 bits name the kind of document: 0x10005 masks to 0x10000 and gets a
    // dialog, while 0x20005 gives 0x20000 and gets null.
    return (documentType & 0xFFFF0000u) == kImageDocumentType ? CreatePrintDialog() : nullptr;
}
