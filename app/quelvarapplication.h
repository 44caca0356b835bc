#pragma once
// Quelvar's application object: the main program's start-up and shut-down
// hooks, the main window with its browsers and order pane, the browser,
// refresh and help-page commands, the low-disk warning while idle, and the
// services the contact sheets ask of the program (BrowseShell).
#include "app/frames/helpmenu.h"
#include "app/orders/gqxquelvarconfig.h"
#include "app/uplink/nvqcommclient.h"
#include "browse/model/browseshell.h"
#include "editor/document/editorservices.h"
#include "framework/app/gqximageapplication.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GQXCameraCtrl;
class GQXCameraProxy;
class GQXContactSheetDocument;
class GQXQuelvarCameraBrowseFrame;
class GQXQuelvarAppFrameWindow;
class GQXQuelvarOrderContactSheet;
class GQXQuelvarDiskBrowseFrame;
namespace platform {
class View;
class DocTemplate;
class Document;
}

class QuelvarBrowseShell;

class QuelvarApplication : public GQXImageApplication {
public:
    // Filters kept in the list of recently used ones.
    static constexpr int16_t kRecentFilterCount = 4;
    static constexpr unsigned kCmdDiskBrowser = 33745;
    static constexpr unsigned kCmdCameraBrowser = 33746;
    static constexpr unsigned kCmdRefresh = 668;
    static constexpr unsigned kCmdHelpPricing = helpmenu::kPricing;
    static constexpr unsigned kCmdHelpTools = helpmenu::kTools;
    static constexpr unsigned kCmdHelpGettingStarted = helpmenu::kGettingStarted;
    static constexpr unsigned kCmdHelpOrdering = helpmenu::kOrdering;
    static constexpr unsigned kCmdHelpWebsite = helpmenu::kWebsite;
    static constexpr unsigned kCmdHelpGetStarted = 33777;
    // Below this many free bytes on a watched disk the user is warned, once a run.
    static constexpr uint64_t kLowDiskBytes = 15'000'000;
    // The low-disk probe runs on the first idle pass, then on every sixth.
    static constexpr int kProbeEvery = 6;

    QuelvarApplication(int& argc, char** argv);
    ~QuelvarApplication() override;

    static QuelvarApplication* Instance();

    bool InitInstance() override;
    // Loads the customer's settings, which are saved again at exit.
    bool InitHook() override;
    bool ExitHook() override;
    // Registers the picture formats, makes the registry the framework's
    // document-file services and lets the settings set the JPEG quality.
    bool RegisterFormats() override;
    std::string GetRegistryCompany() override { return "Zentova"; }
    // The editor's template, then the help pages' (".htm", help windows of their own).
    bool CreateDocTemplates() override;
    // A name whose last four characters hold "htm" (case matters) opens as a
    // help page; any other name as a picture.
    platform::Document* OpenDocumentFile(const std::string& name) override;
    // Every filter of the editor under its command, in the order of lookup.
    bool CreateFilters() override;
    // The editing tools.
    bool CreateToolManager() override;
    platform::MainFrame* CreateMainFrame() override;
    // 98/100 of the work area, centred on it.
    void GetDefaultPlacement(platform::WindowPlacement& placement, unsigned showCommand) override;
    // The framework's pass, the browsers' and the order's idle work, and the low-disk probe.
    bool OnIdle(long count) override;

    // The customer's settings, loaded at start-up; null before.
    GQXQuelvarConfig* Config() const { return config_.get(); }
    // Starts Uplinker unless it runs and binds it; false when it never showed.
    virtual bool StartUploadProgram();
    // Where Uplinker is looked for and started from: the program's own folder.
    virtual std::string UploadProgramFolder() const;
    // Uplinker's automation object; null when it could not be bound.
    NVQCommClient* UploadLink() const { return link_.get(); }
    GQXQuelvarAppFrameWindow* MainWindow() const;

    // The disk browser: made on first use, maximised in the MDI area, shown.
    void OnDiskBrowser();
    GQXQuelvarDiskBrowseFrame* DiskBrowseFrame() const { return diskFrame_; }
    void ClearDiskBrowseFrame() { diskFrame_ = nullptr; }
    GQXContactSheetDocument* GetDiskBrowserDocument() const;
    // Rescans the visible browser, with the wait cursor.
    void OnRefresh();

    // The order sheet, set when the order pane is made: the view that takes
    // the commands nothing else handles, and what pictures are added to.
    void SetOrderView(platform::View* view, BrowseOrderSheet* sheet);
    platform::View* GetOrderView() const { return orderView_; }
    // The program's order sheet in the order pane; null before start-up made it.
    GQXQuelvarOrderContactSheet* OrderContactSheet() const;
    // Asks every modified picture to be saved; false when the user cancelled.
    bool SaveAllPictureDocuments();

    // A help page by its command: which file, in a window of which size.
    struct HelpPage {
        std::string path;
        int width = 0;
        int height = 0;
    };
    // The page of command id (empty path when the command has none).
    HelpPage HelpPageFor(unsigned id) const;
    // Opens the command's page when its file exists; the last page asked for stays readable.
    void OnHelpPage(unsigned id);
    const HelpPage& LastHelpPage() const { return lastHelpPage_; }

    // Scanning (quelvarapplicationscan.cpp): command 33574 runs the scanner panel, modal, without parent.
    static constexpr unsigned kCmdTwainAcquire = 33574;
    void OnTwainAcquire();

    // The customer's dialogs (quelvarapplicationdialogs.cpp).
    static constexpr unsigned kCmdPreferences = 33125;
    static constexpr unsigned kCmdAbout = helpmenu::kAbout;
    static constexpr unsigned kHelpTemplateResource = 5;
    // The preferences sheet, on the Camera page when asked; the upload values
    // are written at once on OK and Uplinker is told.
    void OnPreferences(bool onCameraPage = false);
    // The About box with the program's version.
    void ShowAboutBox() override;
    // The program's version text: no version resource is built into the
    // program, so always the fallback "2.5".
    std::string GetVersionText() const;
    // The picture properties dialog of a sheet's picture.
    void ShowProperties(GQXDocumentFile& item);
    // Lets the user choose a folder to download into, starting at folder;
    // false when cancelled, or (kPictureNotWritten shown) when it cannot be written.
    bool ChooseDownloadFolder(std::string& folder);
    // The saved download folder, when there is one.
    bool GetSavedDownloadFolder(std::string& folder) const;

    // Free bytes on the disk of a folder; tests replace it.
    using FreeSpaceQuery = std::function<uint64_t(const std::string& folder)>;
    void SetFreeSpaceQuery(FreeSpaceQuery query) { freeSpace_ = std::move(query); }
    // The folders the low-disk probe watches: data, cache and program folders.
    static std::vector<std::string> WatchedFolders();

    // With "Camera Download Backup" set, copies a picture downloaded from the
    // camera into today's download folder (the browse shell's); a name taken there gets "Copy of "
    // (then "Copy (2) of ", ...) in front, so no backup is ever overwritten.
    // True whatever the copy did.
    bool BackupCameraDownload(const std::string& path) override;

    // What the contact sheets ask of the program (through QuelvarBrowseShell).
    void SetStatusText(int pane, const std::string& text);
    bool OpenForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family);
    BrowseOrderSheet* GetOrderSheet() const { return orderSheet_; }
    // The first order is a promotion until one was sent ("Orders Processed")
    // and while the promotion marker is absent.
    bool IsPromotionActive() const;
    std::vector<int32_t> DiskDetailsColumns() const;

    // --- The camera (quelvarapplicationcamera.cpp) ---
    // Makes the camera control of "Installed Camera OCX" (kCameraControlMissing
    // when it cannot be made), releasing the one made before; false only on that failure.
    bool CreateCameraControl();
    // Releases the camera and drops its control.
    void DestroyCameraControl();
    GQXCameraCtrl* GetCameraProxy() const;
    // Browse Camera: with no camera chosen, 41480 and the preferences; with
    // TWAIN, the TWAIN panel; else the camera browser, made on first use,
    // shown in place of the disk browser.
    void OnCameraBrowser();
    GQXQuelvarCameraBrowseFrame* CameraBrowseFrame() const { return cameraFrame_; }
    void ClearCameraBrowseFrame() { cameraFrame_ = nullptr; }
    GQXContactSheetDocument* GetCameraBrowserDocument() const;
    // Set when Browse Camera found no camera chosen: the preferences open on the camera page.
    bool PreferencesOnCameraPage() const { return preferencesOnCameraPage_; }

private:
    void RegisterCameraCommands();
    std::unique_ptr<GQXCameraProxy> cameraProxy_;
    GQXQuelvarCameraBrowseFrame* cameraFrame_ = nullptr;
    bool preferencesOnCameraPage_ = false;
    // --- end of the camera ---

    void ProbeFreeSpace();
    // The order sheet on "Order Folder", in the main window's order pane,
    // with the link and the dialogs of its send road.
    void CreateOrderSheet();
    // The getting-started page when the settings ask for it, and the
    // promotion's page while the promotion runs.
    void ShowStartPages();
    // The main window's menu, while no picture window is active.
    static void RegisterMainMenu();

    std::unique_ptr<GQXQuelvarConfig> config_;
    std::unique_ptr<QuelvarBrowseShell> shell_;
    std::unique_ptr<NVQCommClient> link_;
    EditorServices editor_;
    GQXQuelvarDiskBrowseFrame* diskFrame_ = nullptr;
    platform::View* orderView_ = nullptr;
    BrowseOrderSheet* orderSheet_ = nullptr;
    QPointer<GQXQuelvarOrderContactSheet> orderContactSheet_;
    bool inStartUp_ = false;
    bool lowDiskWarned_ = false;
    int probePass_ = kProbeEvery - 1;
    HelpPage lastHelpPage_;
    platform::DocTemplate* helpTemplate_ = nullptr;
    // Nothing in the program fills it; a chosen folder equal to it empties it.
    std::string savedDownloadFolder_;
    FreeSpaceQuery freeSpace_;
};
