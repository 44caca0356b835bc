#pragma once
// What the contact sheets ask of the application around them: the status
// bar, editing, the properties dialog, the refresh of the visible browser,
// the order sheet, the settings, the disk browser and printing. The program installs
// its own; tests install a fake. Without one, nothing is shown or opened.
#include "framework/text/gqstring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GQXBasicConfig;
class GQXCameraCtrl;
class GQXDocumentFile;
class GQXPrintDialog;
class ContactSheetModel;

// The order sheet that pictures are added to.
class BrowseOrderSheet {
public:
    virtual ~BrowseOrderSheet() = default;
    virtual int ItemCount() const = 0;
    // True when the picture was added; copy makes a working copy of the file.
    virtual bool AddPicture(const GQString& path, bool copy) = 0;
    // The order sheet's window takes the refresh command.
    virtual void Refresh() = 0;
    // The next free picture path of the order working folder: "PIC", two
    // digits and the extension of name; empty when there is none.
    virtual std::string MakePictureName(const std::string& name) { return {}; }
};

class BrowseShell {
public:
    virtual ~BrowseShell() = default;

    // An empty text clears the pane.
    virtual void SetStatusText(int pane, const std::string& text) {}
    // Opens file (a copy the shell now owns) in a new editor window; false when it did not open.
    virtual bool OpenForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family) { return false; }
    // Opens file as a new, never saved picture that is saved to savePath:
    // the editor keeps the document file, whose file then names savePath.
    virtual bool OpenNewForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family, const std::string& savePath);
    // The picture properties dialog, modal.
    virtual void ShowProperties(GQXDocumentFile& item) {}
    // The refresh command: the visible browser scans its folder again.
    virtual void RefreshVisibleBrowser() {}
    virtual BrowseOrderSheet* GetOrderSheet() { return nullptr; }
    virtual bool IsPromotionActive() const { return false; }
    // The column ids of the "Disk Details" setting.
    virtual std::vector<int32_t> DiskDetailsColumns() const { return {}; }
    // The settings; null while there are none.
    virtual GQXBasicConfig* Settings() { return nullptr; }
    // The disk browser's sheet, or null.
    virtual ContactSheetModel* GetDiskDocument() { return nullptr; }
    // A new print dialog for one print command (the caller deletes it), or null.
    virtual GQXPrintDialog* CreatePrintDialog() { return nullptr; }
    // Whether a printer is set up (File Print is offered only then).
    virtual bool IsPrinterConfigured() const { return false; }

    // The camera. The control the camera-type setting names, or null.
    virtual GQXCameraCtrl* GetCameraProxy() { return nullptr; }
    // Set after every connection; false tells the user that the camera is not connected (16011).
    virtual bool IsCameraConnected() const { return cameraConnected_; }
    virtual void SetCameraConnected(bool connected);
    virtual void HideSplash() {}
    // The report of a failed camera call: shows nothing.
    virtual void ReportCameraError(int code) {}
    // A copy of a picture file just written from the camera, where the settings ask for one.
    virtual void BackupCameraDownload(const std::string& path) {}
    // The day's folder inside "Camera Downloads" of the data folder, made when missing;
    // with a trailing '/', empty when it cannot be made.
    virtual std::string GetCameraDownloadFolder();
    // The column ids of the "Camera Details" setting.
    virtual std::vector<int32_t> CameraDetailsColumns() const;

private:
    bool cameraConnected_ = false;
};

// The installed shell (a default one that does nothing when none is).
BrowseShell& CurrentBrowseShell();
// Installs shell (not owned; null restores the default); returns the one before.
BrowseShell* SetBrowseShell(BrowseShell* shell);
