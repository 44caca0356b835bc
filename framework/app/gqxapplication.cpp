/*
 * Drives a program from start-up through idling to exit, and routes documents to templates by
 * type. A file named on the command line goes through OpenDocumentFile, OpenByContent and
 * OpenWithProgress to its template, while the open dialog's file goes from OnFileOpen to the
 * template directly. Both routes park the document file in one shared slot, from which the new
 * document takes it over. Templates must therefore be registered before anything is opened. The
 * clipboard owner is replaced through SetClipboardOwner, which also deletes the previous one.
 */
#include "gqxapplication.h"

#include "documentfileservices.h"
#include "gqcprogressdlg.h"
#include "gqmidleeventhandler.h"
#include "gqxappframewindow.h"
#include "gqxapplicationaboutdlg.h"
#include "gqxclipboard.h"
#include "gqxprintdialog.h"
#include "gqxprogress.h"
#include "gqxuicontext.h"
#include "windowposvalue.h"

#include "platform/docview/childframe.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/doctemplate.h"
#include "platform/docview/document.h"
#include "platform/docview/mainframe.h"
#include "platform/docview/view.h"
#include "platform/files/fileio.h"
#include "platform/files/folders.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/clock.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/singleinstance.h"
#include "resources/quelvarstrings.h"

#include <QDBusConnection>
#include <QWidget>

#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace {

const unsigned kBusFailedString = 100;
// Document types select a template by their high 16 bits.
constexpr uint32_t kTypeSelector = 0xFFFF0000u;

} // namespace

GQXApplication::GQXApplication(int& argc, char** argv) : platform::Application(argc, argv)
{
    // The factory is global to the UI contexts, so the destructor clears it again.
    GQXBasicUIContext::SetDialogFactory([] { return new GQCProgressDlg; });
    OnCommand(kCmdFileNew, [this] { HideSplash(true); });
    OnCommand(kCmdFileOpen, [this] { OnFileOpen(); });
    OnCommand(kCmdAppAbout, [this] { ShowAboutBox(); });
    OnCommand(kCmdFilePrintSetup, [this] { DoPrintSetup(); });
    OnUpdateCommand(kCmdFilePrintSetup, [this](platform::CommandUpdate& u) { u.Enable(HasDefaultPrinter()); });
    OnCommand(kCmdAppExit, [this] {
        if (GetMainFrame())
            GetMainFrame()->close();
        else
            quit();
    });
    // Back and Forward stay disabled wherever the help view does not handle them.
    for (unsigned id : {kCmdHelpBack, kCmdHelpForward}) {
        OnCommand(id, [] {});
        OnUpdateCommand(id, [](platform::CommandUpdate& u) { u.Enable(false); });
    }
}

GQXApplication::~GQXApplication()
{
    // After ExitInstance the pointer is already null and this does nothing; it matters when the
    // object is destroyed without that call.
    delete clipboardOwner_;
    GQXBasicUIContext::SetDialogFactory(nullptr);
}

// Null when there is no application object or when it is not a GQXApplication.
GQXApplication* GQXApplication::Instance() { return dynamic_cast<GQXApplication*>(platform::Application::Instance()); }

// Accepts one or two dashes and any letter case, so "--embedding" counts as "-Embedding". Unknown
// switches are ignored, and only the first argument without a dash becomes the file name.
void GQXApplication::ParseCommandLine(CommandLineInfo& info)
{
    const QStringList args = arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith('-')) {
            QString flag = a.mid(a.startsWith("--") ? 2 : 1);
            if (flag.compare("Embedding", Qt::CaseInsensitive) == 0)
                info.runEmbedded = true;
            else if (flag.compare("Automation", Qt::CaseInsensitive) == 0)
                info.runAutomation = true;
        } else if (info.fileName.empty()) {
            info.fileName = a.toStdString();
        }
    }
    if (!info.fileName.empty())
        info.shellCommand = CommandLineInfo::FileOpen;
}

bool GQXApplication::InitInstance()
{
    unsigned rememberedShow = showCommand_;
    ParseCommandLine(commandLine_);

    programFolder_ = platform::ProgramFolder();

    // Done before the first message and the title lookup, so both take their text from the
    // replacement table.
    if (const platform::StringTable* table = LoadResourceLibrary())
        platform::SetCurrentStringTable(table);

    // The settings key has to be in place before LoadProfileSettings and RestoreWindowPosition
    // read stored values.
    SetRegistryKey(GetRegistryCompany());

    if (!PreInitCheck())
        return false;

    if (NeedsOle() && !QDBusConnection::sessionBus().isConnected()) {
        platform::ShowMessage(kBusFailedString);
        return false;
    }

    LoadProfileSettings();

    if (!CreateDocTemplates()) {
        HideSplash(true);
        return false;
    }
    platform::MainFrame* frame = CreateMainFrame();
    if (!frame) {
        HideSplash(true);
        return false;
    }
    // Must precede the placement code: RestoreWindowPosition finds its window through
    // GetMainWindowHandle, which returns this frame.
    SetMainFrame(frame);

    // A program started for embedding or automation keeps its frame hidden and runs no shell
    // command, but still gets its title and InitHook.
    bool embedded = commandLine_.runEmbedded || commandLine_.runAutomation;
    if (!embedded && ShowMainWindowOnStart()) {
        frame->setAcceptDrops(true);
        if (showCommand_ != rememberedShow || showCommand_ == platform::kShowMinNoActive)
            platform::ShowWindow(frame, showCommand_);
        else
            RestoreWindowPosition(showCommand_);
    }

    const char* title = platform::LoadResourceString(kAppNameString);
    title_ = title ? title : "";
    if (frame->windowTitle().isEmpty())
        frame->setWindowTitle(QString::fromStdString(title_));

    // Runs before the shell command, so the formats are registered by the time a document is
    // opened.
    if (!InitHook())
        return false;
    if (embedded)
        return true;

    // Without a file name the program starts with no document, so FileNew becomes FileNothing. The
    // change is made on a copy; CommandLine() still reports what was parsed.
    CommandLineInfo shell = commandLine_;
    if (shell.shellCommand == CommandLineInfo::FileNew)
        shell.shellCommand = CommandLineInfo::FileNothing;
    return ProcessShellCommand(shell);
}

bool GQXApplication::ProcessShellCommand(const CommandLineInfo& info)
{
    switch (info.shellCommand) {
    case CommandLineInfo::FileNew:
        return RouteCommand(kCmdFileNew);
    case CommandLineInfo::FileOpen:
        return OpenDocumentFile(info.fileName) != nullptr;
    case CommandLineInfo::FileNothing:
        break;
    }
    return true;
}

bool GQXApplication::CheckSingleInstance()
{
    // The claim lives as long as instance_, which is why it is a member: while held, it also
    // delivers the activation requests of later starts. A failed claim is dropped at once and true
    // tells the caller to end.
    instance_ = std::make_unique<platform::SingleInstance>(QString::fromStdString(AppName()));
    if (!instance_->Claim()) {
        instance_.reset();
        return true;
    }
    QObject::connect(instance_.get(), &platform::SingleInstance::activateRequested, this,
                     [this] { BringMainWindowToFront(); });
    return false;
}

void GQXApplication::BringMainWindowToFront()
{
    QWidget* w = GetMainWindowHandle();
    if (!w)
        return;
    // show() alone would leave a minimized window minimized.
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

QWidget* GQXApplication::GetMainWindowHandle() { return GetMainFrame(); }

bool GQXApplication::InitHook()
{
    if (!RegisterFormats())
        return false;
    // Whatever another program left on the clipboard stays there.
    SetClipboardOwner(nullptr, true);
    return true;
}

// Replacing owner A by B with keepContents false releases and deletes A, empties the clipboard,
// then stores B. Passing A again skips the deletion but still empties the clipboard. The pointer
// is null during the emptying, so code that runs then finds no owner.
void GQXApplication::SetClipboardOwner(GQXClipboard* owner, bool keepContents)
{
    // A clipboard object copying again hands itself over: it must survive.
    if (clipboardOwner_ && clipboardOwner_ != owner) {
        clipboardOwner_->ReleaseData();
        delete clipboardOwner_;
    }
    clipboardOwner_ = nullptr;
    if (!keepContents)
        EmptyAppClipboard();
    clipboardOwner_ = owner;
}

bool GQXApplication::OnIdle(long count)
{
    if (idleTimerOn_) {
        // Unsigned 32-bit, as tick counts are: survives the counter's wrap.
        uint32_t now = static_cast<uint32_t>(platform::CurrentClock().TickMs());
        // A start of 4294967000 and a now of 4704 give 296 + 4704 = 5000, so the time is up
        // despite the wrap. The timer is not switched off here: HideSplash(false) is called on
        // each further pass until EnableIdleTimer(false).
        if (now - idleTimerStart_ >= kIdleTimerIntervalMs)
            HideSplash(false);
        else
            platform::Application::RequestIdleRhythm(); // the splash goes on time alone
    }
    GQMIdleEventHandler::DispatchIdle();
    platform::Application::OnIdle(count);
    return true;
}

int GQXApplication::ExitInstance()
{
    // The owner goes before ExitHook runs, so the hook finds no clipboard owner. The
    // single-instance claim is kept until the hook has finished.
    SetClipboardOwner(nullptr, false);
    ExitHook();
    instance_.reset();
    return platform::Application::ExitInstance();
}

void GQXApplication::RestoreWindowPosition(unsigned showCommand)
{
    platform::WindowPlacement placement;
    QSize saved;
    std::string value = GetProfileString("Settings", "WindowPos", "*");
    QSize screen = platform::ScreenSize();
    // "*" stands for a missing entry. A placement saved on a 1920x1080 screen is dropped on a
    // 1280x1024 one, since the width no longer fits; on an equal or larger screen it is used after
    // AdjustPlacement.
    if (value != "*" && ParseWindowPos(value, saved, placement) && screen.width() >= saved.width() &&
        screen.height() >= saved.height())
        AdjustPlacement(placement);
    else
        GetDefaultPlacement(placement, showCommand);
    if (QWidget* w = GetMainWindowHandle()) {
        platform::SetWindowPlacement(w, placement);
        platform::ShowWindow(w, placement.showCommand);
    }
}

void GQXApplication::GetDefaultPlacement(platform::WindowPlacement& placement, unsigned showCommand)
{
    // Starts from a fresh placement because a rejected saved value may already have filled in some
    // fields.
    placement = platform::WindowPlacement();
    placement.showCommand = showCommand;
    QRect work = platform::WorkArea();
    int w = work.width();
    int h = work.height();
    int right = w * 9 / 10;
    int bottom = h * 9 / 10;
    // right and bottom serve as width and height here: a 1920x1080 work area gives 1728x972 at
    // (96, 54), which leaves equal margins on opposite sides.
    placement.normal = QRect((w - right) / 2, (h - bottom) / 2, right, bottom);
}

void GQXApplication::RegisterDocTemplate(platform::DocTemplate* docTemplate, uint32_t documentType)
{
    documentTypes_.push_back({docTemplate, documentType});
    AddDocTemplate(docTemplate);
}

platform::DocTemplate* GQXApplication::FindDocTemplate(uint32_t documentType) const
{
    // 0x00030001 and 0x00030007 select the same template, 0x00040001 another. If two templates
    // share the high bits, the one registered first wins.
    for (const DocumentTypeRecord& r : documentTypes_)
        if ((r.documentType & kTypeSelector) == (documentType & kTypeSelector))
            return r.docTemplate;
    return nullptr;
}

platform::Document* GQXApplication::FindOpenDocument(const std::string& path, uint32_t documentType) const
{
    platform::DocTemplate* t = FindDocTemplate(documentType);
    if (!t)
        return nullptr;
    for (platform::Document* d : t->GetDocuments())
        if (d->GetPathName() == path)
            return d;
    return nullptr;
}

void GQXApplication::UpdateAllDocuments()
{
    // Walks a copy of each document list, so a document closed or added during an update does not
    // invalidate the loop.
    for (const DocumentTypeRecord& r : documentTypes_)
        for (platform::Document* d : std::vector<platform::Document*>(r.docTemplate->GetDocuments()))
            d->UpdateAllViews(nullptr);
}

// The file is passed by reference because ownership moves only on success. Every early return,
// including the one for a document that is already open, leaves it with the caller.
platform::Document* GQXApplication::OpenWithProgress(std::unique_ptr<FrameworkDocumentFile>& file,
                                                     uint32_t documentType)
{
    GQXProgress progress(GQXUIContext::GetCurrent());
    progress.SetRange(0, 2);
    HideSplash(true);
    if (!file || file->ReadHeader() != 0)
        return nullptr;
    std::string path;
    // A file without a path cannot match an open document, so the search is skipped for it.
    if (file->HasFile() && file->GetPath(path) == 0 && !path.empty()) {
        if (platform::Document* open = FindOpenDocument(path, documentType)) {
            platform::View* view = open->GetFirstView();
            if (platform::ChildFrame* f = view ? view->GetParentFrame() : nullptr)
                f->ActivateFrame(-1);
            return open;
        }
    }
    platform::DocTemplate* t = FindDocTemplate(documentType);
    if (!t)
        return nullptr;
    path.clear();
    file->GetPath(path);
    // The template call takes only a path, so the document file travels through the application's
    // slot and must be there before OpenDocumentFile runs.
    SetOpeningDocumentFile(std::move(file));
    progress.SetPos(1);
    platform::Document* document = t->OpenDocumentFile(path.c_str(), true);
    // A document that did not take the file over leaves it with the caller.
    if (GetOpeningDocumentFile())
        file = TakeOpeningDocumentFile();
    if (document)
        progress.Finish();
    return document;
}

platform::Document* GQXApplication::OpenByContent(const std::string& path)
{
    DocumentFileServices* services = GetDocumentFileServices();
    if (!services)
        return nullptr;
    std::unique_ptr<FrameworkDocumentFile> file = services->CreateDocumentFile(path, kTypeSelector, true, true);
    if (!file)
        return nullptr;
    // The format id of the document file picks the template. A file that OpenWithProgress leaves
    // behind is destroyed when this method returns.
    uint32_t type = file->GetFormatId() & kTypeSelector;
    return OpenWithProgress(file, type);
}

platform::Document* GQXApplication::NewDocumentOfType(uint32_t documentType)
{
    platform::DocTemplate* t = FindDocTemplate(documentType);
    // Null instead of a path is what sets a new document apart from an opened one.
    return t ? t->OpenDocumentFile(nullptr, true) : nullptr;
}

platform::Document* GQXApplication::OpenDocumentFile(const std::string& name)
{
    HideSplash(true);
    // An empty name or one with a leading blank is refused without a message.
    if (name.empty() || name[0] == ' ')
        return nullptr;
    // Folders, pipes and devices are refused here; a pipe would otherwise hold the open.
    int probe = platform::OpenRegularFile(name, O_RDONLY);
    if (probe < 0) {
        platform::ShowMessage(quelvarstrings::kCannotOpenFile, {name});
        return nullptr;
    }
    // The descriptor served only as a test; OpenByContent has the file opened anew from its name.
    platform::CloseFile(probe);
    return OpenByContent(name);
}

void GQXApplication::OnFileOpen()
{
    HideSplash(true);
    DocumentFileServices* services = GetDocumentFileServices();
    if (!services)
        return;
    std::unique_ptr<FrameworkDocumentFile> file = services->RunOpenDialog(kTypeSelector);
    if (!file)
        return;
    // The format id and the path must be read before the file is moved into the slot, which leaves
    // this pointer null.
    platform::DocTemplate* t = FindDocTemplate(file->GetFormatId());
    if (!t)
        return;
    std::string path;
    file->GetPath(path);
    SetOpeningDocumentFile(std::move(file));
    t->OpenDocumentFile(path.c_str(), true);
    // A document file nobody took over is dropped here.
    TakeOpeningDocumentFile();
}

void GQXApplication::SetCurrentFolder(const std::string& filePath)
{
    if (filePath.empty())
        return;
    std::error_code ec;
    // A relative name is resolved against the process's folder, so this comes before the chdir:
    // "docs/a.txt" in /work gives /work/docs. On failure both folders stay as they were.
    std::filesystem::path full = std::filesystem::absolute(filePath, ec);
    if (ec)
        return;
    std::string folder = full.parent_path().string();
    currentFolder_ = folder;
    // The dialogs start in the process's current folder too.
    (void)!::chdir(folder.c_str());
}

void GQXApplication::SetStatusText(int pane, const std::string& text)
{
    // Without a main frame, or with one of another class, the text is silently dropped.
    if (auto* frame = dynamic_cast<GQXAppFrameWindow*>(GetMainFrame()))
        frame->SetPaneText(pane, text);
}

void GQXApplication::SetStatusTextById(int pane, unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    // An id with no string clears the pane instead of leaving the old text.
    SetStatusText(pane, text ? text : "");
}

GQXPrintDialog* GQXApplication::CreatePrintDialog() { return new GQXPrintDialog; }

void GQXApplication::ShowAboutBox()
{
    GQXApplicationAboutDlg dialog(GetMainWindowHandle());
    dialog.exec();
}
