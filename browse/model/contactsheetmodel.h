#pragma once
// The contents of a contact sheet without its windows: the items of one
// folder (owned by a catalog), in catalog order and in display order, the
// selection, the sort kind, and the thumbnails made one at a time when the
// program is idle. The sheet's document derives from it and tells its views
// through the view hooks below; tests use it directly.
#include "framework/text/gqstring.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class CCatalogManager;
class GQXDocumentFile;

class ContactSheetModel {
public:
    using Item = GQXDocumentFile;

    static constexpr unsigned kSortReverse = 0x8000;
    static constexpr int kStatusPane = 1;
    // The box thumbnails are made to fit.
    static constexpr int16_t kThumbnailBox = 160;
    static constexpr uint16_t kThumbnailFailed = 0xFFFF;
    // The details table's picture column: no text.
    static constexpr int kPictureColumn = 18;

    ContactSheetModel();
    ContactSheetModel(const ContactSheetModel&) = delete;
    ContactSheetModel& operator=(const ContactSheetModel&) = delete;
    // Deletes the catalog and so every item; clears the status text.
    virtual ~ContactSheetModel();

    // Queries.
    int ItemCount() const { return itemCount_; }
    Item* GetItem(int index) const;
    int IndexInDisplay(const Item* item) const;
    bool IsSelected(const Item* item) const;
    int GetSelectedCount() const { return selectedCount_; }
    int GetFolderPath(GQString& path) const;
    const GQString& FolderPath() const { return folder_; }
    const std::vector<Item*>& AllItems() const { return all_; }
    const std::vector<Item*>& DisplayItems() const { return display_; }
    const std::vector<Item*>& Selection() const { return selection_; }
    const std::vector<Item*>& ThumbnailRequests() const { return requests_; }
    CCatalogManager* Catalog() const { return catalog_.get(); }
    // 1 here; the application sheets read their setting.
    virtual int GetViewMode() { return 1; }
    // The document shows the view of mode (1 and 2 thumbnails, 4 details).
    virtual void SetViewMode(int mode) { viewMode_ = mode; }
    int StoredViewMode() const { return viewMode_; }
    virtual unsigned GetSortKind() { return sortKind_; }

    // Loading. Open answers 1 whatever the catalog found.
    int Open(const GQString& path, bool withSubfolders);
    // Scans the shown folder again (without subfolders).
    virtual void Refresh();
    void Reload();
    // Deletes every item; counts 0, title empty.
    void Clear();
    // Deletes every item; the next Reload sets the counts.
    void ResetContents();
    // The catalog owns item from now on; it takes its sorted place.
    void AddItem(Item* item);
    // Deletes item after every list and view has let go of it.
    void RemoveItem(Item* item);
    virtual void CreateCatalogManager();

    // Selection.
    void SelectNone();
    void AddToSelection(Item* item);
    void Select(Item* item);
    void Deselect(Item* item);
    void SelectAll();

    // Presentation.
    void Sort();
    virtual void SetSortKind(unsigned kind);
    virtual void UpdateStatusText();
    // Moves the display item at from: before to (from < to: to index to - 1).
    void MoveItem(int from, int to);
    // The text of details column id for item; true when there is one.
    static bool FormatColumnText(int id, Item* item, GQString& out);

    // Editing and deleting.
    virtual void EditItem(Item* item);
    virtual void EditSelectedItems();
    // Asks first; the number of files moved to the Trash.
    int DeleteSelected();

    // Thumbnails. A view asks for item's thumbnail; false when it cannot be
    // made (it failed before and the file has not changed since).
    bool RequestThumbnail(Item* item);
    // One thumbnail step; true when requests remain.
    bool OnIdleStep();
    // 0 when item has a thumbnail afterwards.
    virtual uint16_t MakeThumbnail(Item* item);
    bool HasFailed(const Item* item) const;
    void ClearThumbnailRequests() { requests_.clear(); }

    // What the sheet's views do; the document overrides them.
    virtual void RecalcActiveLayout() {}
    virtual void UpdateLayout() {}
    virtual void RedrawItem(Item* item) {}
    virtual void InvalidateActiveView() {}
    virtual void ClearPendingItems() {}
    // item is about to be deleted: no view may hold it any longer.
    virtual void ForgetItem(Item* item) {}
    // The frame and the document take the folder as their title.
    virtual void SetTitles(const std::string& title) {}

protected:
    void SetCatalog(std::unique_ptr<CCatalogManager> catalog);
    void StoreSortKind(unsigned kind) { sortKind_ = kind; }
    void StoreViewMode(int mode) { viewMode_ = mode; }

private:
    using FileStamp = std::tuple<std::string, uint32_t, std::time_t>;
    static bool Stamp(const Item* item, FileStamp& stamp);
    void RebuildLists();
    // Takes item out of every list (counts follow), views first.
    void Detach(Item* item);
    void EmptyLists();
    void Scan(const GQString& folder, bool withSubfolders);
    void RunDeferred();

    std::unique_ptr<CCatalogManager> catalog_;
    // An Open (open true) or Refresh asked for while the catalog scans, run once it is done.
    struct Deferred {
        bool open;
        GQString path;
        bool withSubfolders;
    };
    bool scanning_ = false;
    std::optional<Deferred> deferred_;
    GQString folder_;
    int itemCount_ = 0;
    unsigned sortKind_ = 0;
    int viewMode_ = 0;
    std::vector<Item*> all_;
    std::vector<Item*> display_;
    std::vector<Item*> selection_;
    std::vector<Item*> requests_;
    int selectedCount_ = 0;
    // Files whose thumbnail could not be made, as they were then.
    std::set<FileStamp> failed_;
};
