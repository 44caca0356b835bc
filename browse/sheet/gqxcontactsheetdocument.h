#pragma once
// The document behind every browsing window: a ContactSheetModel shown by a
// thumbnail grid and a details table, one of them visible at a time. It
// switches between them by view mode (1 and 2 the grid, 4 the table), takes
// the sheet's commands, and tells the visible view what changed. Nothing
// marks it modified, so it is never saved.
#include "browse/model/contactsheetmodel.h"
#include "framework/app/gqxdocument.h"

namespace platform {
class ChildFrame;
}
class GQXContactSheet;

class GQXContactSheetDocument : public GQXDocument, public ContactSheetModel {
public:
    enum Command : unsigned {
        kCmdSmallThumbnails = 601,
        kCmdLargeThumbnails = 602,
        kCmdDetails = 603,
        kCmdSortName = 604,
        kCmdSortSize = 605,
        kCmdSortModified = 606,
        kCmdSortType = 607,
        kCmdSortOldest = 632,
        kCmdSortCreated = 633,
        kCmdDelete = 660,
        kCmdRefresh = 668,
        kCmdSelectAll = 32788,
        kCmdSelectNone = 32789,
        kCmdEditSelected = 57601,
    };
    static constexpr int kModeLarge = 1;
    static constexpr int kModeSmall = 2;
    static constexpr int kModeDetails = 4;

    GQXContactSheetDocument();
    ~GQXContactSheetDocument() override;

    GQXContactSheet* GetGridView() const { return grid_; }
    GQXContactSheet* GetDetailsView() const { return details_; }
    void SetGridView(GQXContactSheet* view) { grid_ = view; }
    void SetDetailsView(GQXContactSheet* view) { details_ = view; }
    // A view of the sheet is being destroyed.
    void ViewDestroyed(GQXContactSheet* view);
    // The details view in mode 4, else the grid.
    GQXContactSheet* GetActiveView() const;
    // The frame the sheet's caption goes to.
    virtual platform::ChildFrame* GetFrame() const;

    // GQXDocument: a sheet is filled by Open, never loaded or saved.
    bool LoadDocument() override { return false; }
    bool InitNewDocument() override { return true; }
    int16_t GetNextUntitledNumber() override;
    const std::string& GetTypeName() const override;
    // Open (57601) is the application's File Open too: the sheet takes it
    // only while something is selected to edit.
    bool OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update) override;

    // Shows the view of mode (ignored while a switch runs).
    void SetViewMode(int mode) override;
    // One idle step of thumbnail making; while requests remain, the next
    // idle pass follows promptly.
    virtual void OnIdle();

    // What the views are told.
    void RecalcActiveLayout() override;
    void UpdateLayout() override;
    void RedrawItem(Item* item) override;
    void InvalidateActiveView() override;
    void ClearPendingItems() override;
    void ForgetItem(Item* item) override;
    void SetTitles(const std::string& title) override;

private:
    void AddViewCommand(unsigned id, int mode);
    void AddSortCommand(unsigned id, unsigned kind);
    bool IsAllSelected() const;

    GQXContactSheet* grid_ = nullptr;
    GQXContactSheet* details_ = nullptr;
    bool switching_ = false;
};
