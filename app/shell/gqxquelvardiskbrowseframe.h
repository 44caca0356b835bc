#pragma once
// The disk browser: the folder tree on the left, the disk thumbnail sheet on
// the right. It opens maximised in the main window's MDI area and stays so.
// The tree tells it which folder was chosen (OnTreeFolderChosen).
#include "gqxquelvarbrowseframe.h"

#include "browse/tree/gqxdisktreedoc.h"

#include <optional>
#include <string>

class GQXDriveView;
class GQXQuelvarDiskContactSheetDocument;

class GQXQuelvarDiskBrowseFrame : public GQXQuelvarBrowseFrame {
public:
    GQXQuelvarDiskBrowseFrame();
    ~GQXQuelvarDiskBrowseFrame() override;

    // Makes the document and the folder tree, sets the sheet's look from
    // "ThumbNail Size" (1: thumbnails, else details) and has the tree select
    // folder (which it reports once events run); called once the frame is in
    // the MDI area.
    void Start(const std::string& folder);
    // A folder chosen in the tree: shown unless it is the one shown already
    // and no reload is asked for (folders compared ignoring case). One
    // chosen while a folder is read (the reading's progress lets events
    // through) waits for the reading to end; the last such choice counts.
    void OnTreeFolderChosen(bool reload, const std::string& folder);
    // The Refresh command: the tree again (when there is one), then the folder.
    void RefreshView();

    GQXQuelvarDiskContactSheetDocument* DiskDocument() const;
    // The folder tree; null before Start.
    GQXDriveView* Tree() const { return tree_; }

protected:
    // Double-clicking the caption does not restore the frame.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Choice {
        bool reload = false;
        std::string folder;
    };
    // Reads the folder (or, with no folder, the shown one again), then what was chosen meanwhile.
    void Read(Choice choice);

    GQXDiskTreeDoc treeDocument_;
    bool reading_ = false;
    std::optional<Choice> pending_;
    GQXDriveView* tree_ = nullptr;
};
