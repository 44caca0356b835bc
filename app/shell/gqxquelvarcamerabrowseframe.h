#pragma once
// The camera browser: the camera tree on the left, the camera sheet on the
// right (a GQXCameraBrowser); the tree's chosen folder opens in the sheet.
#include "gqxquelvarbrowseframe.h"

class GQXCameraBrowser;

class GQXQuelvarCameraBrowseFrame : public GQXQuelvarBrowseFrame {
public:
    GQXQuelvarCameraBrowseFrame();

    // Lays the columns out and has the tree connect to the camera and report
    // its first folder; called once the frame is in the MDI area.
    void Start();
    // The Refresh command: the sheet emptied, the camera reset and, when it
    // answers, marked connected and its tree built again.
    void RefreshView();

    GQXCameraBrowser* Browser() const { return browser_; }

private:
    explicit GQXQuelvarCameraBrowseFrame(GQXCameraBrowser* browser);

    GQXCameraBrowser* browser_;
};
