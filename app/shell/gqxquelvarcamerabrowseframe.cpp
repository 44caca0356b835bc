/*
 * Joins a camera browser's ready-made panes to the browse frame and passes start and refresh on to
 * it. A refresh empties the sheet first, then goes only as far as the camera answers.
 */
#include "gqxquelvarcamerabrowseframe.h"

#include "browse/camera/gqxcamerabrowser.h"
#include "browse/camera/gqxcameractrl.h"
#include "browse/camera/gqxcamview.h"
#include "browse/camera/gqxquelvarcameracontactsheet.h"
#include "browse/camera/gqxquelvarcameracontactsheetdocument.h"
#include "browse/model/browseshell.h"

GQXQuelvarCameraBrowseFrame::GQXQuelvarCameraBrowseFrame() : GQXQuelvarCameraBrowseFrame(new GQXCameraBrowser) {}

// The base is built before browser_, so its arguments come from the parameter; the public
// constructor delegates here so that one browser serves both.
GQXQuelvarCameraBrowseFrame::GQXQuelvarCameraBrowseFrame(GQXCameraBrowser* browser)
    : GQXQuelvarBrowseFrame(browser, browser->SheetDocument(), browser->Sheet()), browser_(browser)
{
}

void GQXQuelvarCameraBrowseFrame::Start()
{
    PlaceColumns();
    browser_->SheetDocument()->SetViewMode(GQXContactSheetDocument::kModeSmall);
    browser_->Start();
}

void GQXQuelvarCameraBrowseFrame::RefreshView()
{
    browser_->SheetDocument()->Clear();
    BrowseShell& shell = CurrentBrowseShell();
    GQXCameraCtrl* camera = shell.GetCameraProxy();
    if (!camera)
        return;
    // A nonzero result is reported and ends the refresh, with the sheet empty and the tree not
    // rebuilt.
    const int16_t result = camera->ResetDevice();
    if (result != 0) {
        shell.ReportCameraError(result);
        return;
    }
    shell.SetCameraConnected(true);
    std::string folder;
    browser_->Tree()->RefreshTree(folder);
}
