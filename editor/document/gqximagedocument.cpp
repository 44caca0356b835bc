/*
 * Runs every edit of an open picture against the newest display list of the undo chain. A command
 * enters through OnCmdMsg, and ApplyFilter finds its filter and hands it to RunFilter, which may
 * push a copied state, reads from the older image, writes into the newer one and steps back on
 * failure. The first image item in a list is the base picture and the last one is what edits act
 * on; when they differ, the last one floats. Image pointers therefore go stale: after a push, a
 * lift or a merge they must be fetched again. Saving merges the floating piece first and empties
 * the chain around the current state afterwards.
 */
#include "gqximagedocument.h"

#include "filterids.h"
#include "gqxdisplaylist.h"
#include "gqxdisplaylistitem.h"
#include "gqximagefilter.h"
#include "gqximageview.h"
#include "gqxmaskselect.h"
#include "orderpicturehook.h"

#include "framework/app/gqximageapplication.h"
#include "framework/app/gqximagetool.h"
#include "framework/app/gqxtoolmanager.h"
#include "framework/app/gqxview.h"
#include "framework/progress/gqxprogress.h"
#include "framework/progress/gqxuicontext.h"
#include "imagefiles/dialogs/gqxsaveasdialog.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imagefiles/gqxpropertyset.h"
#include "imagefiles/propertyids.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/image/imagecopy.h"
#include "imaging/views/gqxcompositeimage.h"
#include "imaging/views/gqxframedimage.h"
#include "platform/docview/commandupdate.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/memory.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <memory>
#include <new>

namespace {

// Owned by this variable until InitNewDocument moves it into a display item; until then a
// replacement deletes it.
GQXImage* pendingImage = nullptr;
// Shared by the documents of the process, so two untitled pictures get different numbers, starting
// at 1.
int16_t untitledCounter = 1;

// Rows that Invert handles per pass, which bounds its buffer: a picture 1000 pixels wide needs
// 1000 * 3 * 8 = 24000 bytes, whatever its height.
constexpr int kInvertBand = 8;

GQXImageApplication* App() { return GQXImageApplication::Instance(); }

// The owner value is what makes the downcast valid, so it is tested first; a missing item or one
// of another owner gives null.
GQXImage* ImageOf(GQXDisplayListItem* item)
{
    return item && item->Owner() == kImageItemOwner ? static_cast<GQXImageDisplayItem*>(item)->Image() : nullptr;
}

// Edits after which the stored picture is upright as it is.
bool TurnsPixels(unsigned commandId)
{
    return commandId == filterid::kRotateLeft || commandId == filterid::kRotateRight ||
           commandId == filterid::kFlipHorizontal || commandId == filterid::kFlipVertical;
}

} // namespace

GQXImageDocument::GQXImageDocument() : GQMUndoController(true)
{
    // The first state must exist before any command runs, because the handlers below use
    // CurrentList() without testing it.
    AddState(new GQXDisplayList);
    // File Close as every document has it; Save and Save As are the editor's own (below).
    EnableFileCommands();
    OnCommand(kCmdSave, [this] { OnSave(); });
    OnUpdateCommand(kCmdSave, [this](platform::CommandUpdate& u) { u.Enable(IsModified()); });
    OnCommand(kCmdSaveAs, [this] { SaveAs(); });
    OnUpdateCommand(kCmdSaveAs, [this](platform::CommandUpdate& u) { u.Enable(!IsOrderPicture()); });
    OnCommand(kCmdUndo, [this] { Undo(); });
    OnUpdateCommand(kCmdUndo, [this](platform::CommandUpdate& u) { u.Enable(CanUndo()); });
    OnCommand(kCmdRedo, [this] { Redo(); });
    OnUpdateCommand(kCmdRedo, [this](platform::CommandUpdate& u) { u.Enable(CanRedo()); });
    // The push makes a copy current, so the items deleted here belong to the new state and undo
    // can still bring back the old ones.
    OnCommand(kCmdErase, [this] {
        if (!PushUndoState())
            return;
        GQXDisplayList* list = CurrentList();
        // Goes from the end down, so that removing an item does not shift those still to be
        // visited.
        for (int i = list->Count() - 1; i >= 0; --i) {
            GQXDisplayListItem* item = list->ItemAt(i);
            if (item && item->IsMarked()) {
                list->Remove(item);
                delete item;
            }
        }
    });
    OnUpdateCommand(kCmdErase, [this](platform::CommandUpdate& u) {
        bool marked = false;
        for (int i = 0; i < CurrentList()->Count(); ++i)
            marked |= CurrentList()->ItemAt(i) && CurrentList()->ItemAt(i)->IsMarked();
        u.Enable(marked);
    });
    OnCommand(kCmdInvert, [this] { Invert(); });
    OnCommand(kCmdLastFilter, [this] { ApplyRecentFilter(1); });
    OnUpdateCommand(kCmdLastFilter, [this](platform::CommandUpdate& u) { UpdateRecentFilterUI(1, u); });
    for (int n = 1; n <= 4; ++n) {
        // n is captured by value, as the handlers outlive the loop; n = 4 gives 33410 + 3 = 33413.
        const unsigned id = kCmdRecentFilter1 + unsigned(n - 1);
        OnCommand(id, [this, n] { ApplyRecentFilter(n); });
        OnUpdateCommand(id, [this, n](platform::CommandUpdate& u) { UpdateRecentFilterUI(n, u); });
    }
}

// Deletes whatever SetPropertySet stored last, so a set given to the document must be on the heap
// and have no other owner.
GQXImageDocument::~GQXImageDocument() { delete properties_; }

void GQXImageDocument::SetPendingImage(GQXImage* image)
{
    // Passing the image that is already pending must not delete it; passing null discards the
    // pending one.
    if (pendingImage != image)
        delete pendingImage;
    pendingImage = image;
}

GQXImage* GQXImageDocument::GetPendingImage() { return pendingImage; }

// ---- reading, new documents, writing

bool GQXImageDocument::LoadDocument()
{
    auto* file = dynamic_cast<GQXDocumentFile*>(GetDocumentFile());
    auto* imageDoc = dynamic_cast<GQMImageDoc*>(file);
    // The header has to be read before the image can be created and filled from the file. Both
    // interfaces are needed: one for header and properties, the other for the pixels.
    if (!file || !imageDoc || file->ReadHeader() != 0)
        return false;
    std::unique_ptr<GQXImage> image(CreateImage());
    if (!image)
        return false;
    if (imageDoc->CreateImage(image.get()) != 0 || imageDoc->ReadImage(image.get(), GQXUIContext::GetCurrent()) != 0)
        return false;
    auto* item = new (std::nothrow) GQXImageDisplayItem(image.get());
    if (!item)
        return false;
    // The item now owns the image, so from here deleting the item is enough to clean up.
    image.release();
    if (!CurrentList()->Append(item)) {
        delete item;
        return false;
    }
    SetPendingImage(nullptr);
    delete properties_;
    // The file keeps its own set and the document works on a copy. A file without properties gives
    // an empty set, so later edits have somewhere to store the orientation.
    properties_ = file->GetPropertySet() ? new (std::nothrow) GQXPropertySet(*file->GetPropertySet())
                                         : new (std::nothrow) GQXPropertySet;
    if (!properties_)
        return false;
    // Kept for SaveToFile, which compares them with the size being written.
    openedWidth_ = int16_t(imageDoc->GetWidth());
    openedHeight_ = int16_t(imageDoc->GetHeight());
    return true;
}

bool GQXImageDocument::InitNewDocument()
{
    if (!pendingImage)
        return false;
    auto* item = new (std::nothrow) GQXImageDisplayItem(pendingImage);
    if (!item)
        return false;
    // Cleared as soon as the item owns the image; otherwise the next SetPendingImage would delete
    // a picture in use.
    pendingImage = nullptr;
    if (!CurrentList()->Append(item)) {
        delete item;
        return false;
    }
    // The picture exists in no file yet, and Save is enabled only for a modified document.
    SetModified(true);
    return true;
}

std::unique_ptr<FrameworkSaveAsDialog> GQXImageDocument::CreateSaveAsDialog()
{
    return std::unique_ptr<FrameworkSaveAsDialog>(new (std::nothrow) GQXSaveAsDialog(FileTypePictureMask));
}

int16_t GQXImageDocument::GetNextUntitledNumber() { return untitledCounter++; }

const std::string& GQXImageDocument::GetTypeName() const
{
    static const std::string stem = "Image";
    return stem;
}

GQXImage* GQXImageDocument::CreateImage() { return App() ? App()->CreateImage() : nullptr; }

int GQXImageDocument::SaveToFile(FrameworkDocumentFile& target)
{
    // A tool's unfinished gesture has to end before the merge below changes the items it works on.
    CancelToolOnView();
    auto* file = dynamic_cast<GQXDocumentFile*>(&target);
    auto* imageDoc = dynamic_cast<GQMImageDoc*>(&target);
    // The upper half of the format id must be 1: 0x10003 passes, 0x20003 is refused.
    if (!file || !imageDoc || (file->GetFormatId() & 0xFFFF0000) != 0x10000)
        return GQXDocument::kResultImageError;
    if (IsFloating()) {
        // The floating piece must be in the picture the file gets.
        if (int r = MergeFloatingSelection())
            return r;
        RefreshSelectionOutline(GetBaseImage());
    }
    GQXImage* base = GetBaseImage();
    if (!base)
        return GQXDocument::kResultImageError;
    file->SetLoadedImage(imageDoc->MakeDefaultThumbnail(base, 0));
    // Starts as the picture's own mode, which GetWritableMode can replace with one the format is
    // able to store.
    uint32_t mode = base->Mode();
    imageDoc->GetWritableMode(base->Mode(), mode);
    // The writer reads through a converting view, so the open picture keeps its own mode. The
    // header is taken from the view too, so that it matches the pixels written.
    GQXModeChangedImage view;
    if (int r = view.Attach(base, ColourMode(mode), base->Palette(), DitherThreshold))
        return r;
    imageDoc->SetHeaderFromImage(&view);
    if (properties_) {
        // A picture of another size is no longer the camera's own.
        if (view.Width() != openedWidth_ || view.Height() != openedHeight_)
            properties_->Remove(properties_->Find(kCameraTypeProperty));
        file->SetPropertySet(new (std::nothrow) GQXPropertySet(*properties_));
    }
    std::string path;
    file->GetPath(path);
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, 1);
    progress.SetText(platform::FormatResourceString(quelvarstrings::kSavingFile, {path}).c_str());
    const int r = imageDoc->WriteImage(&view, GQXUIContext::GetCurrent());
    if (r != 0)
        return r;
    // Reached only after a successful write; a failed one keeps the modified flag and the undo
    // chain.
    SetModified(false);
    DropRedoStates();
    DropUndoStates();
    if (OrderPictureHook* hook = GetOrderPictureHook(); hook && hook->IsInOrderFolder(path))
        hook->ResetPictureCrop(*file);
    return 0;
}

void GQXImageDocument::OnSave()
{
    // With no file to overwrite, a name has to be chosen first.
    if (GetNewNumber() != 0 || !GetDocumentFile()) {
        SaveAs();
        return;
    }
    if (platform::ShowMessage(quelvarstrings::kOverwriteOpenFile, {}, platform::MessageButtons::OkCancel) ==
        platform::MessageAnswer::Cancel)
        return;
    Save();
}

bool GQXImageDocument::IsOrderPicture() const
{
    OrderPictureHook* hook = GetOrderPictureHook();
    // Without a hook no picture counts as an order picture, which leaves Save As enabled.
    return hook && hook->IsInOrderFolder(GetPathName());
}

// ---- tools

bool GQXImageDocument::SelectToolCommand(unsigned commandId)
{
    GQXToolManager* manager = GQXToolManager::GetInstance();
    GQXImageTool* tool = manager ? manager->FindByCommand(int(commandId)) : nullptr;
    if (!tool)
        return false;
    manager->SelectTool(tool);
    return true;
}

bool GQXImageDocument::UpdateToolUI(unsigned commandId, platform::CommandUpdate& update)
{
    GQXToolManager* manager = GQXToolManager::GetInstance();
    GQXImageTool* tool = manager ? manager->FindByCommand(int(commandId)) : nullptr;
    if (!tool)
        return false;
    update.Enable(tool->IsEnabled(GetCurrentImage()));
    update.SetCheck(manager->GetCurrentTool() == tool ? 1 : 0);
    return true;
}

void GQXImageDocument::CancelToolOnView()
{
    if (GQXToolManager* manager = GQXToolManager::GetInstance())
        manager->CancelOnView(dynamic_cast<GQXImageView*>(GetView()));
}

void GQXImageDocument::SelectSelectionTool()
{
    GQXToolManager* manager = GQXToolManager::GetInstance();
    if (!manager)
        return;
    GQXImageTool* current = manager->GetCurrentTool();
    // Any selection tool will do, so the one the user has chosen is not replaced by the rectangle.
    if (current && current->GetCategory() == kToolCategorySelection)
        return;
    if (GQXImageTool* rectangle = manager->FindByTypeWord(kToolCategorySelection))
        manager->SelectTool(rectangle);
}

GQRect GQXImageDocument::PlaceOnView(int16_t width, int16_t height) const
{
    GQRect placed{0, 0, width, height};
    auto* view = dynamic_cast<GQXImageView*>(GetView());
    if (!view)
        return placed;
    GQRect shown;
    view->ClientRectToImage(view->ClientRect(), shown);
    // With 0,0 to 500,300 shown, a 100 x 50 piece is centred at 200,125. If AlignTo returns 0, the
    // piece is moved by the corner of the view's visible rectangle instead.
    if (placed.AlignTo(shown, 2, 2) == 0)
        placed.Offset(view->VisibleRect().left, view->VisibleRect().top);
    return placed;
}

// ---- command routing

bool GQXImageDocument::OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update)
{
    switch (phase) {
    case platform::CommandPhase::Execute:
        // ApplyFilter returns true even if the run failed or was cancelled, so such a command
        // stops here and is not offered to the tools or the document's own table.
        if (ApplyFilter(id, nullptr, true, false) || SelectToolCommand(id))
            return true;
        break;
    case platform::CommandPhase::Update:
        if (update && (UpdateFilterUI(id, *update) || UpdateToolUI(id, *update)))
            return true;
        break;
    case platform::CommandPhase::Probe: {
        GQXImageFilter* filter = App() ? App()->FindFilter(id, nullptr, nullptr) : nullptr;
        // A filter reserved for tools does not count as a handler, just as ApplyFilter refuses it
        // when it comes from a menu.
        if (filter && !(filter->Flags2() & kFilterToolOnly))
            return true;
        break;
    }
    }
    return GQXDocument::OnCmdMsg(id, phase, update);
}

bool GQXImageDocument::UpdateFilterUI(unsigned commandId, platform::CommandUpdate& update)
{
    GQXImageFilter* filter = App() ? App()->FindFilter(commandId, nullptr, nullptr) : nullptr;
    if (!filter)
        return false;
    update.Enable(filter->IsEnabled(GetCurrentImage(), IsFloating()));
    return true;
}

void GQXImageDocument::UpdateRecentFilterUI(int n, platform::CommandUpdate& update)
{
    GQXImageApplication* app = App();
    const int count = app ? app->GetRecentFilterCount() : 0;
    uint32_t commandId = 0;
    uint32_t nameId = 0;
    // The list is kept with the newest entry last: of 3 entries, n = 1 reads index 2 and n = 3
    // reads index 0. Without an application count is 0, so the first test already stops the use of
    // app.
    if (n > count || !app->GetRecentFilter(count - n, &commandId, &nameId, nullptr)) {
        update.Enable(false);
        return;
    }
    // The last-filter command keeps its own menu text; the numbered ones become, for n = 2, "&2. "
    // and the filter's name.
    if (update.Id() != kCmdLastFilter) {
        const char* name = platform::LoadResourceString(nameId);
        update.SetText("&" + std::to_string(n) + ". " + (name ? name : ""));
    }
    GQXImageFilter* filter = app->FindFilter(commandId, nullptr, nullptr);
    update.Enable(filter && filter->IsEnabled(GetCurrentImage(), IsFloating()));
}

void GQXImageDocument::ApplyRecentFilter(int n)
{
    GQXImageApplication* app = App();
    const int count = app ? app->GetRecentFilterCount() : 0;
    uint32_t commandId = 0;
    void* parameters = nullptr;
    // n = 0 would give index count, one past the end, hence the lower bound.
    if (n < 1 || n > count || !app->GetRecentFilter(count - n, &commandId, nullptr, &parameters))
        return;
    // Run with record off, so that repeating a filter adds no second entry; the existing one is
    // touched instead. If the entry has no stored parameters, RunFilter shows the dialog again.
    ApplyFilter(commandId, parameters, false, false);
    app->TouchRecentFilter(count - n);
}

// ---- filter runs

bool GQXImageDocument::ApplyFilter(unsigned commandId, const void* parameters, bool record, bool fromTool)
{
    GQXImageApplication* app = App();
    if (!app)
        return false;
    bool alternate = false;
    unsigned nameId = 0;
    GQXImageFilter* filter = app->FindFilter(commandId, &alternate, &nameId);
    if (!filter)
        return false;
    if ((filter->Flags2() & kFilterToolOnly) && !fromTool)
        return false;
    // A command found as an alternate counts as handled but runs nothing, and the last result
    // stays as it was.
    if (alternate)
        return true;
    // A tool-only filter is started by the tool itself, whose gesture must survive the run.
    if (!(filter->Flags2() & kFilterToolOnly))
        CancelToolOnView();
    // Steps inside a run, such as FloatSelection, set the flag before the filter itself can fail,
    // so the old value is put back afterwards.
    const bool wasModified = IsModified();
    lastFilterResult_ = RunFilter(*filter, commandId, nameId, parameters, record, fromTool);
    if (lastFilterResult_ != 0)
        SetModified(wasModified);
    return true;
}

// Returns 0 on success, 1 without a source image, 3 when a state, copy or item could not be made,
// and otherwise the code of the failing merge or filter. Failures after the push go through fail,
// which takes the pushed state off again.
int GQXImageDocument::RunFilter(GQXImageFilter& filter, unsigned commandId, unsigned nameId, const void* parameters,
                                bool record, bool fromTool)
{
    // The flags are read twice: here for what the filter asks for, and after Run for what it
    // reports having done.
    filter.ResetFlags();
    const uint16_t first = filter.Flags();
    const uint16_t second = filter.Flags2();
    const bool pushed = (first & kFilterPushUndo) != 0;
    if (pushed && !PushUndoState())
        return 3;
    // Images of this run that no display item owns: deleted when it ends.
    std::unique_ptr<GQXImage> ownedSource;
    std::unique_ptr<GQXImage> ownedDestination;
    auto fail = [&](int r) {
        if (pushed)
            DropPushedState();
        return r;
    };
    // With a pushed state the filter reads the old image while it writes the copy, so it never
    // reads pixels it has already changed. Without one, source and destination start as the same
    // image.
    GQXImage* source = pushed ? GetPreviousImage() : GetCurrentImage();
    if (!source)
        return fail(1);
    GQXImage* destination = GetCurrentImage();
    if (parameters) {
        filter.SetParams(parameters);
        filter.SetShowDialog(0);
    } else {
        // Stored parameters replace the dialog, and a run from a tool shows none.
        filter.SetShowDialog(fromTool ? 0 : 1);
    }
    if (first & kFilterMergeFirst) {
        if (IsFloating()) {
            if (int r = MergeFloatingSelection())
                return fail(r);
            // The merge deleted the floating item, so the earlier destination pointer is no longer
            // valid; the base is now the current image.
            destination = GetCurrentImage();
            // The previous state's picture lacks the piece just merged: read the merged picture.
            ownedSource.reset(destination->Clone());
            if (!ownedSource)
                return fail(3);
            // With nothing floating, an active selection is simply dropped, so the filter gets the
            // whole picture.
            source = ownedSource.get();
        } else if (destination && destination->IsSelectionActive()) {
            GQXMaskSelect().Deselect(destination);
            RefreshSelectionOutline(destination);
        }
    }
    if ((first & kFilterLiftSelection) && destination && destination->IsSelectionActive() && !IsFloating()) {
        if (!FloatSelection(true))
            return fail(3);
        // The lifted piece is now the topmost item. The previous state has no item with its id, so
        // the source has to be a clone of the piece.
        destination = GetCurrentImage();
        ownedSource.reset(destination->Clone());
        if (!ownedSource)
            return fail(3);
        source = ownedSource.get();
    }
    // The run owns this image unless a display item takes it below; otherwise it is deleted on
    // return.
    if (second & kFilterNewDestination) {
        ownedDestination.reset(CreateImage());
        destination = ownedDestination.get();
    }
    filter.SetSource(source, nullptr);
    if (IsFloating())
        filter.SetFlags(kFilterSourceFloating);
    else
        filter.ClearFlags(kFilterSourceFloating);
    filter.SetDestination(destination, nullptr);
    filter.SetContext(GQXUIContext::GetCurrent());

    const int r = filter.Run();
    if (r != 0)
        return fail(r);
    const uint16_t done = filter.Flags();
    const uint16_t done2 = filter.Flags2();
    if (done2 & kFilterNewFloating) {
        auto* item = new (std::nothrow) GQXImageDisplayItem(destination);
        if (!item)
            return fail(3);
        // Released before Append, because deleting the item on failure also deletes its image, and
        // two owners would delete it twice.
        if (ownedDestination.get() == destination)
            ownedDestination.release();
        item->SetRect(PlaceOnView(destination->Width(), destination->Height()));
        if (!CurrentList()->Append(item)) {
            delete item;
            return fail(3);
        }
        SelectSelectionTool();
    }
    SetModified(true);
    if (done2 & kFilterSizeChanged) {
        if (IsFloating()) {
            GQRect old;
            GetImageRect(old, destination);
            GQRect turned{0, 0, destination->Width(), destination->Height()};
            // A turned piece keeps its centre: 100 x 40 at 10,20 becomes 40 x 100 at 40,-10, both
            // centred on 60,40.
            turned.AlignTo(old, 2, 2);
            SetImageRect(destination, turned);
        } else {
            RefitViews();
        }
    }
    // One bit says the filter is able to remove the piece, the other that this run did. After
    // this, destination may point to a deleted image; RefreshSelectionOutline below only compares
    // the address.
    if ((done2 & kFilterMayRemove) && (done2 & kFilterRemoveFloating)) {
        if (GQXImageDisplayItem* item = FindImageItem(destination)) {
            CurrentList()->Remove(item);
            delete item;
        }
    }
    if ((done & kFilterMayLeaveSelection) && (done & kFilterLeftSelection))
        RefreshSelectionOutline(destination);
    if (TurnsPixels(commandId))
        SetOrientationUpright();
    UpdateViews(0);
    if (record)
        RecordRun(filter, commandId, nameId, source);
    return 0;
}

void GQXImageDocument::RecordRun(GQXImageFilter& filter, unsigned commandId, unsigned nameId, GQXImage* source)
{
    const uint16_t first = filter.Flags();
    if (first & kFilterNoRecord)
        return;
    if (first & kFilterRecent) {
        const uint16_t size = filter.ParamsSize();
        void* block = size ? platform::Allocate(size) : nullptr;
        // A filter without parameters is listed with a null block. If memory for the block runs
        // out, the entry is left out, but the run still counts as successful.
        if (!size || block) {
            if (block)
                filter.GetParams(block);
            // The block passes to the recent list with this call and is not released here.
            App()->AddRecentFilter(commandId, nameId, block);
        }
    }
    RecordJournal(source, commandId, &filter);
}

void GQXImageDocument::SetOrientationUpright()
{
    if (!properties_)
        return;
    // Orientation 1 means the stored rows are already upright. An older value left after a
    // rotation or flip would make viewers turn the picture once more.
    const uint16_t upright = 1;
    properties_->SetValue(PropId::kOrientation, PropertyShort, 1, &upright);
}

bool GQXImageDocument::Invert()
{
    if (!PushUndoState())
        return false;
    GQXImage* image = GetCurrentImage();
    GQXModeChangedImage rgb;
    uint8_t* band = nullptr;
    // The view gives three bytes per pixel whatever mode the picture has, and writing through it
    // converts back to that mode.
    int r = image ? rgb.Attach(image, ModeRGB, nullptr, DitherThreshold) : 1;
    const int32_t stride = int32_t(rgb.Width()) * 3;
    if (r == 0) {
        // The extra byte keeps the request above zero for an empty width.
        band = static_cast<uint8_t*>(platform::Allocate(std::size_t(stride) * kInvertBand + 1));
        r = band ? 0 : 3;
    }
    for (int top = 0; r == 0 && top < rgb.Height(); top += kInvertBand) {
        // The last band is cut at the bottom edge: a height of 20 gives rows 0 to 8, 8 to 16 and
        // 16 to 20.
        const GQRect rows{0, int16_t(top), rgb.Width(), int16_t(std::min(top + kInvertBand, int(rgb.Height())))};
        r = rgb.ReadRect(band, stride, &rows, ChannelsRGB, 1);
        for (int32_t i = 0; r == 0 && i < stride * rows.Height(); ++i)
            band[i] = uint8_t(255 - band[i]);
        if (r == 0)
            r = rgb.WriteRect(band, stride, &rows, ChannelsRGB, 1, 0);
    }
    platform::Release(band);
    if (r != 0) {
        // Bands already written before the failure disappear with the pushed state.
        DropPushedState();
        return false;
    }
    SetModified(true);
    UpdateViews(0);
    return true;
}

// ---- the chain and its items

platform::View* GQXImageDocument::GetView() const { return GetFirstView(); }

// The cast holds because the constructor and PushUndoState add nothing but display lists to the
// chain.
GQXDisplayList* GQXImageDocument::CurrentList() const { return static_cast<GQXDisplayList*>(Current()); }

GQXImage* GQXImageDocument::GetBaseImage() const
{
    GQXDisplayList* list = CurrentList();
    return list ? ImageOf(list->FindByOwner(nullptr, kImageItemOwner)) : nullptr;
}

GQXImageDisplayItem* GQXImageDocument::GetTopImageItem() const
{
    GQXDisplayList* list = CurrentList();
    if (!list)
        return nullptr;
    // Each search continues after the item given, so the walk ends at the last image item; a list
    // without images gives null.
    GQXDisplayListItem* top = list->FindByOwner(nullptr, kImageItemOwner);
    while (top)
        if (GQXDisplayListItem* next = list->FindByOwner(top, kImageItemOwner))
            top = next;
        else
            break;
    return static_cast<GQXImageDisplayItem*>(top);
}

GQXImage* GQXImageDocument::GetCurrentImage() const { return ImageOf(GetTopImageItem()); }

GQXImage* GQXImageDocument::GetPreviousImage() const
{
    GQXImageDisplayItem* top = GetTopImageItem();
    GQMUndoObject* previous = Current() ? Current()->Previous() : nullptr;
    if (!top || !previous)
        return nullptr;
    // Items are matched by id, since the copied list holds other objects. The result is null if
    // the current piece did not exist in the previous state, for example just after a lift.
    return ImageOf(static_cast<GQXDisplayList*>(previous)->FindById(top->Id()));
}

// With no image at all both sides are null, which counts as not floating.
bool GQXImageDocument::IsFloating() const { return GetCurrentImage() != GetBaseImage(); }

int GQXImageDocument::PushUndoState()
{
    GQXDisplayList* list = CurrentList();
    GQXDisplayList* copy = list ? GQXDisplayList::CopyOf(*list) : nullptr;
    if (!copy)
        return 0;
    // From here the copy is current, and images fetched before the call belong to the previous
    // state.
    return AddState(copy);
}

void GQXImageDocument::DropPushedState()
{
    // The step back turns the pushed state into a redo state, which the next call then discards;
    // the other order would leave it in the chain.
    UndoStep();
    DropRedoStates();
}

void GQXImageDocument::Step(bool back)
{
    // The view is refitted only when the picture it shows changes size.
    GQXImageDisplayItem* top = GetTopImageItem();
    GQXImage* image = GetCurrentImage();
    const uint32_t id = top ? top->Id() : 0;
    const int16_t width = image ? image->Width() : 0;
    const int16_t height = image ? image->Height() : 0;
    if (!(back ? StepBack() : StepForward()))
        return;
    // The size is compared for the same item id. If that item is missing after the step, as when a
    // paste is undone, the views are refitted as well.
    GQXImage* now = ImageOf(CurrentList()->FindById(id));
    if (!now || now->Width() != width || now->Height() != height)
        RefitViews();
    UpdateViews(0);
}

void GQXImageDocument::UndoStep() { Step(true); }

void GQXImageDocument::RedoStep() { Step(false); }

void GQXImageDocument::Undo()
{
    // Done here and not in UndoStep, which RunFilter also reaches on its failure path, where no
    // cancel or journal entry is wanted.
    CancelToolOnView();
    UndoStep();
    RecordJournal(GetCurrentImage(), kCmdUndo, nullptr);
}

void GQXImageDocument::Redo()
{
    CancelToolOnView();
    RedoStep();
    RecordJournal(GetCurrentImage(), kCmdRedo, nullptr);
}

int GQXImageDocument::AddItem(GQXDisplayListItem* item, bool modified)
{
    // On 0 the item is not in the list and still belongs to the caller.
    if (!CurrentList()->Append(item))
        return 0;
    if (modified)
        SetModified(true);
    UpdateViews(0);
    return 1;
}

int GQXImageDocument::RemoveItem(GQXDisplayListItem* item)
{
    // Takes the item out without deleting it; it then belongs to the caller.
    CurrentList()->Remove(item);
    UpdateViews(0);
    return 1;
}

void GQXImageDocument::RefitViews()
{
    for (platform::View* view : GetViews())
        if (auto* framed = dynamic_cast<GQXView*>(view))
            framed->FitFrameToView();
}

GQXImageDisplayItem* GQXImageDocument::FindImageItem(const GQXImage* image) const
{
    GQXDisplayList* list = CurrentList();
    for (GQXDisplayListItem* item = list ? list->FindByOwner(nullptr, kImageItemOwner) : nullptr; item;
         item = list->FindByOwner(item, kImageItemOwner))
        if (ImageOf(item) == image)
            return static_cast<GQXImageDisplayItem*>(item);
    return nullptr;
}

void GQXImageDocument::GetImageRect(GQRect& rect, const GQXImage* image) const
{
    GQXImageDisplayItem* item = FindImageItem(image);
    // An image that is not in the current list gives an empty rectangle.
    rect = item ? item->Rect() : GQRect{};
}

void GQXImageDocument::SetImageRect(const GQXImage* image, const GQRect& rect)
{
    if (GQXImageDisplayItem* item = FindImageItem(image))
        item->SetRect(rect);
    SetModified(true);
    UpdateViews(0);
}

void GQXImageDocument::MoveImage(const GQXImage* image, int dx, int dy)
{
    if (GQXImageDisplayItem* item = FindImageItem(image)) {
        GQRect rect = item->Rect();
        rect.Offset(dx, dy);
        item->SetRect(rect);
    }
    SetModified(true);
    UpdateViews(0);
}

void GQXImageDocument::RefreshSelectionOutline(const GQXImage* image)
{
    if (GQXImageDisplayItem* item = FindImageItem(image))
        item->ResetFeedback();
    UpdateViews(0);
}

int GQXImageDocument::FloatSelection(bool clearSource)
{
    GQXImage* current = GetCurrentImage();
    if (!current)
        return 0;
    GQXMaskSelect select;
    // Without a selection everything is selected first, so the code below has one case to handle.
    if (!current->IsSelectionActive() && select.SelectAll(current) != 0)
        return 0;
    GQRect rect;
    current->GetSelectionBounds(&rect);
    // The whole picture: a clone shares its pixels until either is written
    // (an image that cannot be cloned is copied).
    std::unique_ptr<GQXImage> work(rect.Equals(current->Bounds()) ? current->Clone() : nullptr);
    if (!work) {
        GQXFramedImage framed;
        work.reset(CreateImage());
        // The frame limits the copy to the selection's bounds, so the piece is no larger than that
        // rectangle.
        if (!work || framed.Attach(current, &rect) != 0 || work->CopyFrom(&framed, nullptr) != 0)
            return 0;
        // The copy took the picture's bounds; its own are those of its mask.
        work->SetSelectionBoundsSet(false);
    }
    auto* item = new (std::nothrow) GQXImageDisplayItem(work.get());
    if (!item)
        return 0;
    GQXImage* piece = work.release();
    // Places the piece exactly over the pixels it was taken from.
    item->SetRect(rect);
    if (!CurrentList()->Append(item)) {
        delete item;
        return 0;
    }
    // The area is filled while the selection is still active, so this has to come before Deselect.
    // Without clearSource the original pixels stay under the piece.
    if (clearSource && App())
        current->FillRectColor(App()->GetBackgroundColour(), &rect, current->ColourChannels(), 1);
    select.Deselect(current);
    RefreshSelectionOutline(current);
    // The copy was made before the base was deselected, so the piece still has the mask that gives
    // it its shape.
    piece->SetSelectionActive(true);
    SetModified(true);
    UpdateViews(0);
    return 1;
}

int GQXImageDocument::MergeFloatingSelection()
{
    if (!IsFloating())
        return 0;
    GQXImage* base = GetBaseImage();
    GQXImage* top = GetCurrentImage();
    GQXImageDisplayItem* item = FindImageItem(top);
    const GQPoint position{item->Rect().left, item->Rect().top};
    GQXCompositeImage composite;
    // The composite shows the base with the piece laid at its position; nothing is written to the
    // base until the copy below.
    if (int r = composite.Attach(base, top, &position, -1))
        return r;
    GQRect region = base->Bounds();
    GQRect placed{position.x, position.y, int16_t(position.x + top->Width()), int16_t(position.y + top->Height())};
    // Only the overlap is copied: a 200 x 100 piece at 700,550 on an 800 x 600 picture changes
    // 700,550 to 800,600. A piece lying wholly outside changes no pixels and is just discarded.
    if (region.Intersect(placed))
        if (int r = CopyImageRect(base, &region, &composite, &region, composite.ColourChannels(), 1, nullptr, 1))
            return r;
    // Comes after the copy, so a failure above leaves the piece floating. Afterwards callers must
    // fetch the current image again.
    CurrentList()->Remove(item);
    delete item;
    return 0;
}
