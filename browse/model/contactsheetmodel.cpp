/*
 * Holds a folder's items as four lists of plain pointers (catalog order, display order, selection,
 * thumbnail requests) to objects the catalog owns. Open and Refresh empty the lists, let the
 * catalog scan, then Reload copies its items, sorts them and has the views lay themselves out.
 * Since the lists own nothing, they must let go of an item before it is deleted. Requests for
 * loading that arrive during a scan wait in deferred_ and run afterwards. Thumbnails are made one
 * per idle step, and files that failed are remembered by path, size and time.
 */
#include "contactsheetmodel.h"

#include "browseshell.h"
#include "ccatalogmanager.h"
#include "contactsheetsorter.h"
#include "displayorder.h"
#include "thumbnailcache.h"
#include "thumbnailuicontext.h"

#include "framework/progress/gqxprogress.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/gqximagedocfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <algorithm>

namespace {

// Takes out the first match only; the result tells the caller whether a count has to follow.
template <typename T> bool Erase(std::vector<T*>& list, const T* item)
{
    auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end())
        return false;
    list.erase(at);
    return true;
}

std::string FormatString(unsigned id, int value)
{
    GQString text;
    text.Format(id, value);
    return text.CStr();
}

} // namespace

ContactSheetModel::ContactSheetModel() = default;

// In a destructor virtual calls stop at this class, so EmptyLists reaches the empty
// ClearPendingItems here and not a derived sheet's override.
ContactSheetModel::~ContactSheetModel()
{
    // The lists only point at the catalog's items: let go of them first.
    EmptyLists();
    catalog_.reset();
    CurrentBrowseShell().SetStatusText(kStatusPane, "");
}

ContactSheetModel::Item* ContactSheetModel::GetItem(int index) const
{
    return index >= 0 && std::size_t(index) < display_.size() ? display_[std::size_t(index)] : nullptr;
}

int ContactSheetModel::IndexInDisplay(const Item* item) const
{
    auto at = std::find(display_.begin(), display_.end(), item);
    return at == display_.end() ? -1 : int(at - display_.begin());
}

bool ContactSheetModel::IsSelected(const Item* item) const
{
    return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

int ContactSheetModel::GetFolderPath(GQString& path) const
{
    path = folder_;
    return 0;
}

// The previous catalog is destroyed here, so the lists must no longer point at its items.
void ContactSheetModel::SetCatalog(std::unique_ptr<CCatalogManager> catalog)
{
    catalog_ = std::move(catalog);
}

// Leaves no catalog: with this version Open scans nothing and AddItem deletes what it is given. An
// override installs one through SetCatalog.
void ContactSheetModel::CreateCatalogManager()
{
    EmptyLists();
    catalog_.reset();
}

int ContactSheetModel::Open(const GQString& path, bool withSubfolders)
{
    if (scanning_) {
        // The latest Open wins: it replaces a waiting Open or Refresh. A Refresh, in contrast,
        // takes the place only when it is free.
        deferred_ = Deferred {true, path, withSubfolders};
        return 1;
    }
    ResetContents();
    CreateCatalogManager();
    // For example /a/b// becomes /a/b, while / stays as it is.
    std::string folder = path.CStr();
    // A trailing separator goes, unless it is the whole path (the root).
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (catalog_)
        Scan(GQString(folder.c_str()), withSubfolders);
    folder_ = folder.c_str();
    // Overrides may read these from a setting, so both are applied before Reload sorts and lays
    // out.
    SetViewMode(GetViewMode());
    SetSortKind(GetSortKind());
    Reload();
    RunDeferred();
    return 1;
}

// Keeps the catalog object, unlike Open, and rescans folder_. The selection is lost because the
// items are made anew.
void ContactSheetModel::Refresh()
{
    if (!catalog_)
        return;
    if (scanning_) {
        if (!deferred_)
            deferred_ = Deferred {false, {}, false};
        return;
    }
    // The items are about to be deleted by the rescan.
    EmptyLists();
    Scan(folder_, false);
    Reload();
    RunDeferred();
}

void ContactSheetModel::Scan(const GQString& folder, bool withSubfolders)
{
    // A scan lets events through while it runs (its progress pumps them); an Open or Refresh
    // they ask for (the folder watch's, a timer's) waits until it is done: run inside it, it
    // would delete the catalog or the items the scan is listing and the views then draw.
    scanning_ = true;
    catalog_->Open(folder, withSubfolders);
    scanning_ = false;
}

void ContactSheetModel::RunDeferred()
{
    if (!deferred_)
        return;
    // Copied and cleared before running: Open takes the path by reference, and a request arriving
    // during its scan may fill deferred_ again. That one is run by the nested call's own
    // RunDeferred.
    const Deferred next = *deferred_;
    deferred_.reset();
    if (next.open)
        Open(next.path, next.withSubfolders);
    else
        ContactSheetModel::Refresh();  // what was asked, not an override's wider refresh
}

void ContactSheetModel::Reload()
{
    selection_.clear();
    selectedCount_ = 0;
    RebuildLists();
    UpdateLayout();
    RecalcActiveLayout();
    SetTitles(folder_.CStr());
}

void ContactSheetModel::RebuildLists()
{
    itemCount_ = catalog_ ? catalog_->GetCount() : 0;
    all_ = catalog_ ? catalog_->Items() : std::vector<Item*> {};
    // The starting order, which stays if Sort finds no sorter for the kind or cannot build its
    // keys.
    display_ = all_;
    Sort();
    UpdateStatusText();
}

// Deletes no item; call it before the catalog does. failed_ is kept, since it describes files and
// not items, so a file that failed is not tried again after a rescan.
void ContactSheetModel::EmptyLists()
{
    ClearPendingItems();
    all_.clear();
    display_.clear();
    selection_.clear();
    requests_.clear();
    // A rescan's progress lets the views repaint before Reload: they must see no items.
    itemCount_ = 0;
    selectedCount_ = 0;
}

void ContactSheetModel::ResetContents()
{
    EmptyLists();
    if (catalog_)
        catalog_->DeleteAll();
}

// The catalog and folder_ stay, so a later Refresh lists the same folder again.
void ContactSheetModel::Clear()
{
    EmptyLists();
    if (catalog_)
        catalog_->DeleteAll();
    itemCount_ = 0;
    selectedCount_ = 0;
    SetTitles("");
}

// Takes ownership in both outcomes: without a catalog, even after trying to create one, the item
// is deleted. Otherwise the whole list is sorted again, and the selection is kept.
void ContactSheetModel::AddItem(Item* item)
{
    if (!catalog_)
        CreateCatalogManager();
    if (!catalog_) {
        delete item;
        return;
    }
    catalog_->Add(item);
    RebuildLists();
    RecalcActiveLayout();
}

// Views let go first, while item is still alive. After Remove the catalog no longer owns it, and
// RemoveItem deletes it.
void ContactSheetModel::Detach(Item* item)
{
    ForgetItem(item);
    Erase(requests_, item);
    Erase(all_, item);
    Erase(display_, item);
    if (Erase(selection_, item))
        --selectedCount_;
    if (catalog_)
        catalog_->Remove(item);
    itemCount_ = int(all_.size());
}

// Does no layout, so that DeleteSelected can do it once after its loop.
void ContactSheetModel::RemoveItem(Item* item)
{
    if (!item)
        return;
    Detach(item);
    delete item;
}

void ContactSheetModel::SelectNone()
{
    while (!selection_.empty()) {
        Item* item = selection_.front();
        // Taken out before the redraw, so that IsSelected already answers false when the view
        // draws it.
        selection_.erase(selection_.begin());
        RedrawItem(item);
    }
    selectedCount_ = 0;
    UpdateStatusText();
}

// Does not check for duplicates: the item must not be selected yet. Select makes that check.
void ContactSheetModel::AddToSelection(Item* item)
{
    selection_.push_back(item);
    ++selectedCount_;
    RedrawItem(item);
    UpdateStatusText();
}

void ContactSheetModel::Select(Item* item)
{
    if (IsSelected(item))
        return;
    AddToSelection(item);
    UpdateStatusText();
}

void ContactSheetModel::Deselect(Item* item)
{
    if (!Erase(selection_, item))
        return;
    --selectedCount_;
    RedrawItem(item);
    UpdateStatusText();
}

void ContactSheetModel::SelectAll()
{
    selection_.clear();
    selectedCount_ = 0;
    for (Item* item : all_)
        Select(item);
}

// The sorter's indexes refer to all_: with A, B, C there and the order 2, 0, 1, display_ becomes
// C, A, B. When nothing can be sorted, display_ keeps its present order.
void ContactSheetModel::Sort()
{
    unsigned kind = GetSortKind();
    if (itemCount_ == 0)
        return;
    std::unique_ptr<GQXContactSheetSorter> sorter = GQXContactSheetSorter::Create(kind);
    if (!sorter || !sorter->Prepare(all_))
        return;
    std::vector<int> order = DisplayOrder(*sorter, kind);
    display_.clear();
    for (int i : order)
        display_.push_back(all_[std::size_t(i)]);
}

void ContactSheetModel::SetSortKind(unsigned kind)
{
    if (kind == sortKind_)
        return;
    sortKind_ = kind;
    Sort();
    InvalidateActiveView();
}

void ContactSheetModel::UpdateStatusText()
{
    CurrentBrowseShell().SetStatusText(kStatusPane, FormatString(quelvarstrings::kFolderStatus, itemCount_));
}

// Changes display_ only, so the next successful Sort undoes it. With A B C D, moving 0 to 3 gives
// target 2 and B C A D; moving 3 to 1 gives A D B C. A target past the end is cut to the last
// place.
void ContactSheetModel::MoveItem(int from, int to)
{
    if (from < 0 || to < 0 || std::size_t(from) >= display_.size())
        return;
    int target = from < to ? to - 1 : to;
    target = std::min(target, int(display_.size()) - 1);
    if (target != from) {
        Item* item = display_[std::size_t(from)];
        display_.erase(display_.begin() + from);
        display_.insert(display_.begin() + target, item);
    }
    UpdateLayout();
}

// The editor gets a clone, so the catalog can delete its own item while the copy is open. Nothing
// opens when Clone gives null.
void ContactSheetModel::EditItem(Item* item)
{
    if (std::unique_ptr<GQXDocumentFile> copy {item->Clone()})
        CurrentBrowseShell().OpenForEditing(std::move(copy), item->GetFormatId() & 0xFFFF0000u);
}

void ContactSheetModel::EditSelectedItems()
{
    if (selectedCount_ == 0)
        return;
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, selectedCount_);
    // A copy, because selection_ may change while files open and would upset the loop.
    std::vector<Item*> chosen = selection_;
    bool cancelled = false;
    for (Item* item : chosen) {
        GQString name, text;
        item->GetFileName(name);
        text.Format(quelvarstrings::kOpeningFile, name.CStr());
        progress.SetText(text.CStr());
        if (std::unique_ptr<GQXDocumentFile> copy {item->Clone()})
            CurrentBrowseShell().OpenForEditing(std::move(copy), item->GetFormatId() & 0xFFFF0000u);
        progress.Step();
        if (progress.IsCancelled()) {
            cancelled = true;
            break;
        }
    }
    if (!cancelled)
        progress.Finish();
}

int ContactSheetModel::DeleteSelected()
{
    int n = selectedCount_;
    if (n == 0)
        return 0;
    GQString caption;
    caption.LoadString(quelvarstrings::kDeleteFilesTitle);
    std::string question = FormatString(quelvarstrings::kDeleteFilesQuestion, n);
    if (platform::ShowMessageText(quelvarstrings::kDeleteFilesQuestion, question, {std::to_string(n)},
                                  platform::MessageButtons::YesNo, caption.CStr()) != platform::MessageAnswer::Yes)
        return 0;
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, n);
    int deleted = 0;
    // RemoveItem takes items out of selection_ during the loop, so it runs over a copy.
    std::vector<Item*> chosen = selection_;
    for (Item* item : chosen) {
        GQString name;
        if (item->GetFileName(name) == 0 && !name.IsEmpty()) {
            GQString text;
            text.Format(quelvarstrings::kDeletingFile, name.CStr());
            progress.SetText(text.CStr());
        }
        // An item whose file could not be deleted stays listed and selected and is not counted: of
        // 5 chosen with 1 failure, the answer is 4.
        if (item->Delete() == 0) {
            RemoveItem(item);
            ++deleted;
        }
        progress.Step();
        if (progress.IsCancelled())
            break;
    }
    if (deleted > 0)
        UpdateLayout();
    return deleted;
}

// Only the path is required; a size or time that cannot be read stays 0. A change in any of the
// three makes a different stamp.
bool ContactSheetModel::Stamp(const Item* item, FileStamp& stamp)
{
    GQString path;
    uint32_t size = 0;
    std::time_t modified = 0;
    if (item->GetPath(path) != 0)
        return false;
    item->GetFileSize(size);
    item->GetModificationTime(modified);
    stamp = FileStamp {path.CStr(), size, modified};
    return true;
}

bool ContactSheetModel::HasFailed(const Item* item) const
{
    FileStamp stamp;
    // The empty test comes first to spare asking for the file's details while nothing has failed.
    return !failed_.empty() && Stamp(item, stamp) && failed_.count(stamp) != 0;
}

bool ContactSheetModel::RequestThumbnail(Item* item)
{
    if (!item || HasFailed(item))
        return false;
    // A repeated request keeps its first place in the queue.
    if (std::find(requests_.begin(), requests_.end(), item) == requests_.end())
        requests_.push_back(item);
    return true;
}

bool ContactSheetModel::OnIdleStep()
{
    if (requests_.empty() || !requests_.front())
        return !requests_.empty();
    Item* item = requests_.front();
    if (MakeThumbnail(item) != 0) {
        // It would fail again the same way: remember the file as it is, so
        // that the requests behind it are served and the cell keeps its
        // placeholder until the file changes.
        FileStamp stamp;
        if (Stamp(item, stamp))
            failed_.insert(stamp);
    }
    // Removed after failure as well as success, and by value, so the position does not matter.
    Erase(requests_, item);
    return !requests_.empty();
}

// Tries the cheapest source first: the thumbnail the item can load itself, then the shared cache,
// then decoding the picture. Camera pictures have only the first.
uint16_t ContactSheetModel::MakeThumbnail(Item* item)
{
    ContactSheetThumbnailGeneratorUIContext context;
    if (item->LoadThumbnail() == 0)
        return 0;
    if (item->GetFormatId() == FileTypeCameraPicture)
        return kThumbnailFailed;
    auto* picture = dynamic_cast<GQXImageDocFile*>(item);
    if (!picture)
        return kThumbnailFailed;
    FileStamp stamp;
    // Taken before decoding: if the file changes meanwhile, the thumbnail is stored under the old
    // stamp and not found for the new file. Without a stamp the cache is passed over.
    bool stamped = Stamp(item, stamp);
    ThumbnailCache& cache = ThumbnailCache::Shared();
    if (stamped)
        if (GQXImage* kept = cache.Find(std::get<0>(stamp), std::get<1>(stamp), std::get<2>(stamp))) {
            item->SetLoadedImage(kept);
            return 0;
        }
    int result = 0;
    GQXMemoryImage* thumbnail = picture->DecodeThumbnail(kThumbnailBox, kThumbnailBox, &context, result);
    // 0 would mean success to OnIdleStep, so a decode that gives neither image nor error code
    // answers kThumbnailFailed.
    if (!thumbnail)
        return result != 0 ? uint16_t(result) : kThumbnailFailed;
    if (stamped)
        cache.Store(std::get<0>(stamp), std::get<1>(stamp), std::get<2>(stamp), *thumbnail);
    item->SetLoadedImage(thumbnail);
    return 0;
}
