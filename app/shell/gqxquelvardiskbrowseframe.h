#pragma once
// The disk browser: the folder tree on the left, the disk thumbnail sheet on
// the right. It opens maximised in the main window's MDI area and stays so.
// The tree tells it which folder was chosen (OnTreeFolderChosen).
#include "gqxquelvarbrowseframe.h"

#include <string>

class GQXQuelvarDiskContactSheetDocument;

class GQXQuelvarDiskBrowseFrame : public GQXQuelvarBrowseFrame {
public:
    GQXQuelvarDiskBrowseFrame();

    // Makes the document, sets its look from "ThumbNail Size" (1: thumbnails,
    // else details) and shows folder; called once the frame is in the MDI area.
    void Start(const std::string& folder);
    // A folder chosen in the tree: shown unless it is the one shown already
    // and no reload is asked for (folders compared ignoring case).
    void OnTreeFolderChosen(bool reload, const std::string& folder);
    // The Refresh command: the tree again (when there is one), then the folder.
    void RefreshView();

    GQXQuelvarDiskContactSheetDocument* DiskDocument() const;

protected:
    // Double-clicking the caption does not restore the frame.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
