/*
 * Runs the program from start-up to exit and routes its commands. The constructor binds command
 * ids to methods, InitInstance ends the start-up when CheckSingleInstance says so, and InitHook
 * loads the settings, makes the camera control, opens the disk browser, binds the upload link and
 * builds the order sheet on settings and link. ExitHook takes these down, users before what they
 * use. In between, OnIdle hands idle time to the open sheets and at intervals checks the free disk
 * space. Settings, link and frames are shared members that can be null, so methods test them
 * before use.
 */
#include "quelvarapplication.h"

#include "quelvarbrowseshell.h"

#include "editor/document/editorfilters.h"
#include "editor/filters/editorfilterregistry.h"

#include "gqxorderviewcontainer.h"
#include "gqxquelvarappframewindow.h"
#include "gqxquelvarcamerabrowseframe.h"
#include "gqxquelvardiskbrowseframe.h"
#include "quelvarordertoolbar.h"

#include "app/dialogs/quelvarpreferences.h"
#include "app/dialogs/quelvarpropertysheet.h"
#include "app/help/gqhtmlframe.h"
#include "app/ordersheet/gqxquelvarordercontactsheet.h"
#include "app/uplink/uploadprogram.h"
#include "browse/camera/gqxcameractrl.h"
#include "browse/disk/gqxquelvardiskcontactsheetdocument.h"
#include "editor/tools/quelvartoolmanager.h"
#include "framework/app/gqxwaitcursor.h"
#include "framework/settings/gqxbasicconfig.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "imagefiles/dialogs/imagefiledialogs.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxbmpimagedocfile.h"
#include "imagefiles/gqxexifimagedocfiles.h"
#include "imagefiles/gqxjpegimagedocfile.h"
#include "imagefiles/gqxnvqimagedocfile.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/doctemplate.h"
#include "platform/docview/view.h"
#include "platform/files/filenames.h"
#include "platform/files/folders.h"
#include "platform/files/volumes.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QMdiArea>

#include <filesystem>
#include <new>

namespace {

constexpr char kPromotionMarker[] = "nvquploader";

std::string Loaded(unsigned id)
{
    // A null result becomes the empty string, since a std::string must not be built from a null
    // pointer.
    const char* text = platform::LoadResourceString(id);
    return text ? text : "";
}

} // namespace

QuelvarApplication::QuelvarApplication(int& argc, char** argv)
    : GQXImageApplication(argc, argv), freeSpace_([](const std::string& folder) { return platform::FreeDiskBytes(folder); })
{
    shell_ = std::make_unique<QuelvarBrowseShell>(*this);
    SetBrowseShell(shell_.get());
    OnCommand(kCmdDiskBrowser, [this] { OnDiskBrowser(); });
    OnUpdateCommand(kCmdDiskBrowser, [this](platform::CommandUpdate& update) {
        update.Enable(true);
        update.SetCheck(diskFrame_ && diskFrame_->isVisible() ? 1 : 0);
    });
    OnCommand(kCmdRefresh, [this] { OnRefresh(); });
    OnCommand(kCmdPreferences, [this] { OnPreferences(); });
    OnCommand(kCmdAbout, [this] { ShowAboutBox(); });
    // Scanning.
    OnCommand(kCmdTwainAcquire, [this] { OnTwainAcquire(); });
    OnUpdateCommand(kCmdTwainAcquire, [](platform::CommandUpdate& update) { update.Enable(true); });
    OnUpdateCommand(kCmdAbout, [](platform::CommandUpdate& update) { update.Enable(true); });
    RegisterCameraCommands();
    // The id is captured by value: each handler keeps its own command after the loop has moved on.
    for (unsigned id : {kCmdHelpPricing, kCmdHelpTools, kCmdHelpGettingStarted, kCmdHelpOrdering, kCmdHelpWebsite})
        OnCommand(id, [this, id] { OnHelpPage(id); });
}

QuelvarApplication::~QuelvarApplication()
{
    // The base keeps a plain pointer to the shell, which dies with this object's members. It is
    // withdrawn here, but only while it is still ours, so a shell set by someone else stays in
    // place.
    if (&CurrentBrowseShell() == shell_.get())
        SetBrowseShell(nullptr);
}

QuelvarApplication* QuelvarApplication::Instance() { return dynamic_cast<QuelvarApplication*>(platform::Application::Instance()); }

GQXQuelvarAppFrameWindow* QuelvarApplication::MainWindow() const
{
    return dynamic_cast<GQXQuelvarAppFrameWindow*>(GetMainFrame());
}

platform::MainFrame* QuelvarApplication::CreateMainFrame()
{
    auto* frame = new GQXQuelvarAppFrameWindow(platform::CacheFolder());
    // Until LoadFrame succeeds nobody else owns the frame, so a failure deletes it here and
    // reports null.
    if (!frame->LoadFrame(kMainFrameResource)) {
        delete frame;
        return nullptr;
    }
    RegisterMainMenu();
    frame->SetFrameMenu(kMainFrameResource);
    return frame;
}

void QuelvarApplication::GetDefaultPlacement(platform::WindowPlacement& placement, unsigned showCommand)
{
    placement = platform::WindowPlacement();
    placement.showCommand = showCommand;
    const QRect work = platform::WorkArea();
    // Multiplying first matters: 98 / 100 alone is 0 in integers. A work area of 1920 by 1040
    // gives 1881 by 1019, and halving the remainders 39 and 21 puts the corner at (19, 10).
    const int width = work.width() * 98 / 100;
    const int height = work.height() * 98 / 100;
    placement.normal = QRect((work.width() - width) / 2, (work.height() - height) / 2, width, height);
}

bool QuelvarApplication::InitInstance()
{
    // Tested before the framework's start-up, so a run that ends here has neither loaded nor saved
    // the settings.
    if (CheckSingleInstance())
        return false;
    return GQXApplication::InitInstance();
}

bool QuelvarApplication::InitHook()
{
    config_ = std::make_unique<GQXQuelvarConfig>();
    config_->Load();
    // Every value the program keeps is in the store from the start: what was
    // absent now holds its default, for Uplinker and the other programs too.
    config_->Save();
    // The result is kept rather than acted on at once, so that the camera control is made even
    // when the framework's part failed; the failure ends the start-up just below.
    const bool made = GQXImageApplication::InitHook();
    CreateCameraControl(); // whatever the rest gave; the program runs without a camera when it fails
    if (!made || !CreateRecentFilters(kRecentFilterCount))
        return false;
    OnDiskBrowser();
    if (!StartUploadProgram())
        return false;
    // After the link, which the order's send road and My Orders hold for the run.
    CreateOrderSheet();
    ShowStartPages();
    return true;
}

void QuelvarApplication::ShowStartPages()
{
    // While starting up, the pricing command shows the promotion's page.
    inStartUp_ = true;
    if (config_ && config_->showPricingAtStartup != 0)
        OnHelpPage(kCmdHelpGetStarted);
    if (IsPromotionActive())
        OnHelpPage(kCmdHelpPricing);
    inStartUp_ = false;
}

void QuelvarApplication::CreateOrderSheet()
{
    GQXQuelvarAppFrameWindow* main = MainWindow();
    if (!main || !config_)
        return;
    // Filled in before the sheet is made, because the sheet is constructed from these settings.
    // The default then also goes into the store with the save at exit.
    if (config_->orderFolder.IsEmpty())
        config_->orderFolder = GQXQuelvarConfig::DefaultOrderFolder();
    auto* sheet = new GQXQuelvarOrderContactSheet(*config_, link_.get(), main->OrderContainer());
    // These callbacks use the settings and the link's owner through this object, and the sheet
    // through its own pointer. They are stored in the sheet, so they go when it goes.
    sheet->runUserInformation = [this, sheet] {
        return RunUserInformation(*config_, sheet->IsSending(), IsPromotionActive(), GetMainFrame());
    };
    sheet->runUploadPreferences = [this] {
        QuelvarPreferences preferences(*config_, QuelvarPreferences::kUploadPage, GetMainFrame());
        return preferences.Run([](int) {});
    };
    // Without such a button on the tool bar the callback stays unset.
    if (GQTransBitmapButton* button = main->OrderContainer()->ToolBar()->Button(GQXQuelvarOrderContactSheet::kCmdMyOrders))
        sheet->onMyOrdersFlash = [button](bool waiting) { button->OnSetBlink(waiting ? 1 : 0); };
    // Held in a QPointer, which turns null by itself if the sheet is deleted elsewhere, so
    // ExitHook cannot delete it twice.
    orderContactSheet_ = sheet;
    SetOrderView(sheet, sheet);
}

GQXQuelvarOrderContactSheet* QuelvarApplication::OrderContactSheet() const { return orderContactSheet_; }

bool QuelvarApplication::ExitHook()
{
    // The order sheet holds the settings and the link: it goes first.
    if (GQXQuelvarAppFrameWindow* main = MainWindow(); main && main->OrderContainer()->OrderSheet() == orderView_)
        main->OrderContainer()->SetOrderSheet(nullptr);
    delete orderContactSheet_.data();
    orderView_ = nullptr;
    orderSheet_ = nullptr;
    link_.reset();
    DestroyCameraControl();
    // Saved once the sheet and the camera are gone, so anything they changed on the way out is
    // included. The pointer is null when InitHook never got as far as loading.
    if (config_)
        config_->Save();
    config_.reset();
    return GQXImageApplication::ExitHook();
}

bool QuelvarApplication::StartUploadProgram()
{
    return uploadprogram::StartUploadProgram(UploadProgramFolder(), link_);
}

std::string QuelvarApplication::UploadProgramFolder() const { return platform::ProgramFolder(); }

bool QuelvarApplication::RegisterFormats()
{
    // The order is the factory's tie-break between types of one extension:
    // JPEG, TIFF, BMP, Exif JPEG, NVQ, each as its format is built.
    bool registered = RegisterFileType(GQXJPEGImageDocFile::CreateGQXJPEGImageDocFile, FileTypeJPEG,
                                       "JPEG Images (*.jpg)", ".jpg", "JPEG File Format") != 0;
    // The call stands left of && so that it runs even after an earlier failure: one format that
    // cannot be registered does not keep the later ones out, yet the result still ends up false.
    registered = RegisterFileType(GQXTiffImageDocFile::CreateGQXTiffImageDocFile, FileTypeTIFF,
                                  "TIFF Images (*.tif)", ".tif", "TIFF File Format") != 0 && registered;
    registered = RegisterFileType(GQXBMPImageDocFile::CreateGQXBMPImageDocFile, FileTypeBMP, "BMP Images (*.bmp)",
                                  ".bmp", "BMP File Format") != 0 && registered;
    registered = RegisterFileType(GQXExifJPEGImageDocFile::CreateGQXExifJPEGImageDocFile, FileTypeExifJPEG,
                                  "Exif(JPEG) Images (*.jpg)", ".jpg", "EXIF File Format") != 0 && registered;
    registered = RegisterFileType(GQXNVQImageDocFile::CreateGQXNVQImageDocFile, FileTypeNVQ, "NVQ Images (*.nvq)",
                                  ".nvq", "NVQ File Format") != 0 && registered;
    InstallImageFileDialogs();
    GQXBasicConfig::SetJPEGQualityHook(GQXJPEGImageDocFile::SetDefaultQuality);
    return registered;
}

bool QuelvarApplication::CreateFilters()
{
    auto* registry = new (std::nothrow) EditorFilterRegistry;
    if (!registry)
        return false;
    // Handed over before the filters are registered, so the registry stays reachable even when
    // registration reports failure.
    filters_ = registry;
    return RegisterEditorFilters(*registry);
}

bool QuelvarApplication::CreateToolManager()
{
    auto* manager = new (std::nothrow) QuelvarToolManager;
    if (!manager)
        return false;
    toolManager_ = manager;
    return manager->RegisterTools();
}

void QuelvarApplication::OnDiskBrowser()
{
    platform::MainFrame* main = GetMainFrame();
    if (!main)
        return;
    // The frame is made once and Start reads the folder only then; later calls just bring it back
    // to the front. After ClearDiskBrowseFrame the next call makes a new one.
    if (!diskFrame_) {
        diskFrame_ = new GQXQuelvarDiskBrowseFrame;
        main->AddChildFrame(diskFrame_);
        diskFrame_->showMaximized();
        diskFrame_->Start(config_ ? config_->GetLastFolder().CStr() : platform::ProgramFolder() + "SAMPLES");
    }
    diskFrame_->showMaximized();
    main->MdiArea()->setActiveSubWindow(diskFrame_);
    // The two browsers take each other's place, and OnRefresh relies on visibility to tell which
    // one to reread.
    if (cameraFrame_)
        cameraFrame_->hide();
}

GQXContactSheetDocument* QuelvarApplication::GetDiskBrowserDocument() const
{
    return diskFrame_ ? diskFrame_->Document() : nullptr;
}

void QuelvarApplication::OnRefresh()
{
    GQXWaitCursor wait;
    // The disk browser comes first: the camera browser is refreshed only when the disk browser is
    // absent or hidden.
    if (diskFrame_ && diskFrame_->isVisible())
        diskFrame_->RefreshView();
    else if (cameraFrame_ && cameraFrame_->isVisible())
        cameraFrame_->RefreshView();
}

void QuelvarApplication::SetOrderView(platform::View* view, BrowseOrderSheet* sheet)
{
    // View and sheet can be one object seen through two interfaces, as CreateOrderSheet passes
    // them. Both are kept before the container is told, and they are kept even without a main
    // window.
    orderView_ = view;
    orderSheet_ = sheet;
    if (GQXQuelvarAppFrameWindow* main = MainWindow())
        main->OrderContainer()->SetOrderSheet(view);
}

bool QuelvarApplication::SaveAllPictureDocuments()
{
    platform::DocTemplate* editor = FindDocTemplate(kImageDocumentType);
    // Without an editor template no picture can be open through it, so there is nothing to ask and
    // the answer is true.
    return !editor || editor->SaveAllModified();
}

bool QuelvarApplication::OnIdle(long count)
{
    GQXImageApplication::OnIdle(count);
    if (GQXContactSheetDocument* disk = GetDiskBrowserDocument())
        disk->OnIdle();
    if (GQXContactSheetDocument* camera = GetCameraBrowserDocument())
        camera->OnIdle();
    if (auto* order = orderView_ ? dynamic_cast<GQXContactSheetDocument*>(orderView_->GetDocument()) : nullptr)
        order->OnIdle();
    // The bars' buttons follow the command chain, the My Orders button's flashing with them.
    if (GQXQuelvarAppFrameWindow* main = MainWindow())
        main->UpdateButtons();
    // probePass_ starts at 5, so the first pass probes and resets it to 0. The next five passes
    // count it up to 5 and the one after probes again: passes 1, 7, 13. Once the warning was
    // given, probing stops for the run.
    if (!lowDiskWarned_) {
        if (probePass_ < kProbeEvery - 1) {
            ++probePass_;
        } else {
            probePass_ = 0;
            ProbeFreeSpace();
        }
    }
    return true;
}

std::vector<std::string> QuelvarApplication::WatchedFolders()
{
    return {platform::DataFolder(), platform::CacheFolder(), platform::ProgramFolder()};
}

void QuelvarApplication::ProbeFreeSpace()
{
    for (const std::string& folder : WatchedFolders()) {
        if (freeSpace_(folder) < kLowDiskBytes) {
            // Set before the message is shown: a modal box can let idle passes run, and these must
            // not raise a second warning. Returning after the first low folder keeps it to one
            // message when several share a full disk.
            lowDiskWarned_ = true;
            platform::ShowMessage(quelvarstrings::kLowDisk, {}, platform::MessageButtons::Ok);
            return;
        }
    }
}

QuelvarApplication::HelpPage QuelvarApplication::HelpPageFor(unsigned id) const
{
    struct Row {
        unsigned command;
        unsigned page;
        int width, height;
    };
    // Command, page name and window size belong together in one row. A command without a row
    // leaves the page as constructed, with an empty path, which OnHelpPage takes as nothing to
    // open.
    static constexpr Row kPages[] = {
        {kCmdHelpGetStarted, quelvarstrings::kGetStartedPage, 275, 370},
        {kCmdHelpPricing, quelvarstrings::kPricingPage, 600, 450},
        {kCmdHelpTools, quelvarstrings::kToolsPage, 600, 450},
        {kCmdHelpGettingStarted, quelvarstrings::kGettingStartedPage, 600, 450},
        {kCmdHelpOrdering, quelvarstrings::kOrderingPage, 600, 450},
        {kCmdHelpWebsite, quelvarstrings::kWebsitePage, 600, 450},
    };
    HelpPage page;
    for (const Row& row : kPages) {
        if (row.command != id)
            continue;
        // Only the file name is swapped for the promotion; the window keeps the pricing row's 600
        // by 450.
        const unsigned name =
            id == kCmdHelpPricing && inStartUp_ && IsPromotionActive() ? quelvarstrings::kPromotionPage : row.page;
        const std::string data = platform::DataFolder();
        const std::string folderName = Loaded(quelvarstrings::kHelpFolder);
        // The name as found on disk is preferred; without a match the resource's own spelling is
        // used, and OnHelpPage's file test then decides. The data folder must end in a separator,
        // as the names are simply appended.
        const std::string folder = data + platform::FindNameInFolder(data, folderName).value_or(folderName) + "/";
        page.path = folder + platform::FindNameInFolder(folder, Loaded(name)).value_or(Loaded(name));
        page.width = row.width;
        page.height = row.height;
    }
    return page;
}

void QuelvarApplication::OnHelpPage(unsigned id)
{
    lastHelpPage_ = HelpPageFor(id);
    std::error_code error;
    // The error-code form does not throw: a missing or unreadable path counts as no file, and the
    // command quietly does nothing.
    if (lastHelpPage_.path.empty() || !std::filesystem::is_regular_file(lastHelpPage_.path, error))
        return;
    // Must precede the opening, because the size applies to the next help window created.
    GQHtmlFrame::SetNextWindowSize({lastHelpPage_.width, lastHelpPage_.height});
    OpenDocumentFile(lastHelpPage_.path);
}

bool QuelvarApplication::IsPromotionActive() const
{
    std::error_code error;
    // Without settings there is no promotion. If the marker cannot be looked up, exists answers
    // false and the marker counts as absent.
    return config_ && config_->ordersProcessed == 0 &&
           !std::filesystem::exists(platform::DataFolder() + kPromotionMarker, error);
}

std::vector<int32_t> QuelvarApplication::DiskDetailsColumns() const
{
    if (!config_)
        return {};
    const std::vector<int>& ids = config_->DiskColumnIds();
    return {ids.begin(), ids.end()};
}

void QuelvarApplication::SetStatusText(int pane, const std::string& text)
{
    if (GQXQuelvarAppFrameWindow* main = MainWindow())
        main->SetStatusPaneText(pane, text);
}

bool QuelvarApplication::OpenForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t)
{
    // The picture editor opens it once it is registered.
    std::unique_ptr<FrameworkDocumentFile> document = std::move(file);
    // A null file gives false without reaching the editor. The document is passed by reference, so
    // whatever is not taken over is freed on return.
    return document && OpenWithProgress(document, kImageDocumentType) != nullptr;
}

bool QuelvarApplication::BackupCameraDownload(const std::string& path)
{
    if (!config_ || config_->cameraDownloadBackup == 0)
        return true;
    const std::string folder = CurrentBrowseShell().GetCameraDownloadFolder();
    if (folder.empty())
        return true;
    const std::string name = std::filesystem::path(path).filename().string();
    std::string target = folder + name;
    // symlink_status does not follow links, so even a link to nowhere counts as a taken name. For
    // "a.jpg" the names tried are "a.jpg", "Copy of a.jpg", "Copy (2) of a.jpg" and so on until
    // one is free.
    for (int copy = 1; std::filesystem::symlink_status(target).type() != std::filesystem::file_type::not_found; ++copy)
        target = folder + (copy == 1 ? "Copy of " : "Copy (" + std::to_string(copy) + ") of ") + name;
    std::error_code error;
    // copy_options::none refuses an existing target, should one appear meanwhile.
    std::filesystem::copy_file(path, target, std::filesystem::copy_options::none, error);
    return true;
}
