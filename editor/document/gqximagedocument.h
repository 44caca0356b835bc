#pragma once
// The document of one picture open in an editor window. The picture is a
// chain of display lists, one per undo state: every filter run, tool edit,
// undo and redo moves along it, and a save keeps only the current state.
// Menu commands run the registered filters (or, with the editor's tools,
// choose a tool) before the document's own command table sees them.
#include "gqmundocontroller.h"

#include "framework/app/gqxdocument.h"
#include "framework/text/gqrect.h"

#include <cstdint>
#include <string>

namespace platform {
class CommandUpdate;
class View;
} // namespace platform
class GQXDisplayList;
class GQXDisplayListItem;
class GQXImageDisplayItem;
class GQXImageFilter;
class GQXPropertySet;

class GQXImageDocument : public GQXDocument, public GQMUndoController {
public:
    static constexpr unsigned kCmdSave = 57603;
    static constexpr unsigned kCmdSaveAs = 57604;
    static constexpr unsigned kCmdErase = 57632;
    static constexpr unsigned kCmdUndo = 57643;
    static constexpr unsigned kCmdRedo = 57644;
    static constexpr unsigned kCmdInvert = 32877;
    static constexpr unsigned kCmdLastFilter = 33402;
    static constexpr unsigned kCmdRecentFilter1 = 33410; // to 33413: the four most recent
    static constexpr uint32_t kCameraTypeProperty = 0x160207;

    GQXImageDocument();
    ~GQXImageDocument() override;

    // The image the next new document takes as its picture (taken over).
    static void SetPendingImage(GQXImage* image);
    static GQXImage* GetPendingImage();

    // GQXDocument: reading, a new document from the pending image, writing.
    bool LoadDocument() override;
    bool InitNewDocument() override;
    int SaveToFile(FrameworkDocumentFile& file) override;
    std::unique_ptr<FrameworkSaveAsDialog> CreateSaveAsDialog() override;
    int16_t GetNextUntitledNumber() override;
    const std::string& GetTypeName() const override;
    GQXImage* CreateImage() override;

    // Filters and tools first, then the document's own commands.
    bool OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update) override;

    // Runs the filter of the command: false when none handles it. The run's
    // result is kept (LastFilterResult); a failed run leaves the picture,
    // the chain and the modified flag as they were.
    virtual bool ApplyFilter(unsigned commandId, const void* parameters, bool record, bool fromTool);
    virtual bool UpdateFilterUI(unsigned commandId, platform::CommandUpdate& update);
    // n = 1 is the most recent.
    virtual void ApplyRecentFilter(int n);
    virtual void UpdateRecentFilterUI(int n, platform::CommandUpdate& update);
    // Makes the tool of the command current: false when no tool has it.
    virtual bool SelectToolCommand(unsigned commandId);
    // Enables the tool's command and checks it while the tool is current: false when no tool has it.
    virtual bool UpdateToolUI(unsigned commandId, platform::CommandUpdate& update);
    // Ends the current tool's gesture on the first view (before the picture changes under it).
    void CancelToolOnView();
    virtual GQXPropertySet* GetPropertySet() const { return properties_; }
    // Stores the pointer only.
    virtual void SetPropertySet(GQXPropertySet* set) { properties_ = set; }
    // An edit journal: the document keeps none.
    virtual void RecordJournal(GQXImage* source, unsigned commandId, GQXImageFilter* filter) {}
    virtual void* GetJournal() { return nullptr; }
    int LastFilterResult() const { return lastFilterResult_; }

    // For filters and tools.
    platform::View* GetView() const;
    GQXDisplayList* CurrentList() const;
    GQXImage* GetBaseImage() const;
    GQXImageDisplayItem* GetTopImageItem() const;
    GQXImage* GetCurrentImage() const;
    GQXImage* GetPreviousImage() const;
    bool IsFloating() const;
    // 1, or 0 when memory runs out (nothing is added then).
    int PushUndoState();
    // Back to the state before a pushed one, which is dropped (an edit after the push failed).
    void DropPushedState();
    void UndoStep();
    void RedoStep();
    void Undo();
    void Redo();
    int AddItem(GQXDisplayListItem* item, bool modified);
    int RemoveItem(GQXDisplayListItem* item);
    void RefitViews();
    GQXImageDisplayItem* FindImageItem(const GQXImage* image) const;
    void GetImageRect(GQRect& rect, const GQXImage* image) const;
    void SetImageRect(const GQXImage* image, const GQRect& rect);
    void MoveImage(const GQXImage* image, int dx, int dy);
    void RefreshSelectionOutline(const GQXImage* image);
    // Lifts the selection (all of the picture without one) into a floating
    // item: 1, or 0 with nothing changed.
    int FloatSelection(bool clearSource);
    // Lays the floating piece into the picture: 0 (also when nothing floats), else the failing code.
    int MergeFloatingSelection();
    // The Invert command: false when nothing changed.
    bool Invert();

    int16_t OpenedWidth() const { return openedWidth_; }
    int16_t OpenedHeight() const { return openedHeight_; }

private:
    // The steps of one filter run after the filter was found; its result.
    int RunFilter(GQXImageFilter& filter, unsigned commandId, unsigned nameId, const void* parameters, bool record,
                  bool fromTool);
    void RecordRun(GQXImageFilter& filter, unsigned commandId, unsigned nameId, GQXImage* source);
    void Step(bool back);
    void SetOrientationUpright();
    // Makes the rectangle selection tool current unless a selection tool is.
    void SelectSelectionTool();
    // A rectangle of the size centred on what the first view shows.
    GQRect PlaceOnView(int16_t width, int16_t height) const;
    void OnSave();
    bool IsOrderPicture() const;

    int16_t openedHeight_ = 0;
    int16_t openedWidth_ = 0;
    GQXPropertySet* properties_ = nullptr;
    int lastFilterResult_ = 0;
};
