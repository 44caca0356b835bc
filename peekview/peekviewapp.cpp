/*
 * Runs the program from start to exit. The constructor picks a start file from the command line
 * and binds the program-wide commands, InitInstance sets up the settings, the document template
 * and the main frame in that order, and ExitInstance stores the options. The options are one
 * shared object: LoadOptions fills it before the frame exists, and the frame's commands reach it
 * through Instance. The start file waits in startFile_ until the template and the frame are there
 * to take it.
 */
#include "peekviewapp.h"

#include "aboutdlg.h"
#include "nvqdoc.h"
#include "nvqview.h"
#include "peekviewmainframe.h"

#include "platform/docview/mainframe.h"
#include "resources/peekview/peekviewresources.h"

#include "platform/docview/childframe.h"
#include "platform/docview/doctemplate.h"
#include "platform/files/shellfiletype.h"

#include <QFileInfo>

using namespace peekview;

namespace {
constexpr const char* kOptionsSection = "Options";
constexpr const char* kMimeType = "application/x-nvq";
} // namespace

CPeekviewApp::CPeekviewApp(int& argc, char** argv) : platform::Application(argc, argv)
{
    // The first argument that does not begin with '-' becomes the start file and later ones are
    // passed over: "-x a.nvq b.nvq" gives a.nvq.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && startFile_.empty())
            startFile_ = argv[i];
    OnCommand(kCmdFileNew, [this] { OnFileNew(); });
    OnCommand(kCmdFileOpen, [this] { OnFileOpen(); });
    OnCommand(kCmdFilePrintSetup, [this] { DoPrintSetup(); });
    // Exit closes the main frame instead of quitting outright, so the window's own close handling
    // runs first.
    OnCommand(kCmdAppExit, [this] {
        if (GetMainFrame())
            GetMainFrame()->close();
    });
    OnCommand(kCmdAppAbout, [this] { ShowAboutBox(); });
    EnableRecentFileCommands();
}

CPeekviewApp::~CPeekviewApp() = default;

// The cast gives null when no application exists or when it is of another type, so callers must
// check the result.
CPeekviewApp* CPeekviewApp::Instance() { return dynamic_cast<CPeekviewApp*>(platform::Application::Instance()); }

bool CPeekviewApp::InitInstance()
{
    SetRegistryKey("Zentova");
    LoadStdProfileSettings(kRecentFiles);
    LoadOptions();
    // The template gets factories, not objects: no document, child frame or view is made by this
    // call.
    AddDocTemplate(new platform::DocTemplate(
        kDocumentResource, [] { return new CNvqDoc; }, [] { return new platform::ChildFrame; },
        [] { return new CNvqView; }));
    // The frame is registered before it loads, so it is already the main frame if LoadFrame fails
    // and the start is given up.
    auto* frame = new CMainFrame;
    SetMainFrame(frame);
    if (!frame->LoadFrame(kMainFrameResource))
        return false;
    // Files may be dropped on the frame; the desktop opens ".nvq" files with this program.
    frame->setAcceptDrops(true);
    // Relies on the template added above; its document strings supply the extension and type name
    // to register.
    platform::DocTemplate& t = *DocTemplates().front();
    platform::RegisterShellFileType({kMimeType, t.GetDocString(platform::DocTemplate::filterExt),
                                     t.GetDocString(platform::DocTemplate::regFileTypeName), AppName(),
                                     QFileInfo(applicationFilePath()).absoluteFilePath().toStdString()});
    // A start without a file opens no empty document.
    if (!startFile_.empty())
        OpenDocumentFile(QFileInfo(QString::fromStdString(startFile_)).absoluteFilePath().toStdString());
    // Comes after the start file has been tried, so the window does not appear before its
    // document.
    frame->show();
    return true;
}

int CPeekviewApp::ExitInstance()
{
    SaveOptions();
    return platform::Application::ExitInstance();
}

void CPeekviewApp::ShowAboutBox()
{
    CAboutDlg dialog(GetMainFrame());
    dialog.exec();
}

void CPeekviewApp::LoadOptions()
{
    // A fresh PeekviewOptions supplies the defaults, which keeps them in one place.
    PeekviewOptions d;
    auto flag = [this](const char* entry, bool def) { return GetProfileInt(kOptionsSection, entry, def) != 0; };
    options.useClass = flag("Class Interface", d.useClass);
    options.useDibHandle = flag("HDIB Methods", d.useDibHandle);
    options.showProgress = flag("Show Progress", d.showProgress);
    options.captionAndDescription = flag("Caption and Description", d.captionAndDescription);
    options.playSound = flag("Play Sound", d.playSound);
    options.thumbnailOnly = flag("Thumbnail Only", d.thumbnailOnly);
    options.sharpenAmount = static_cast<int>(GetProfileInt(kOptionsSection, "Sharpen Amount", d.sharpenAmount));
    options.sharpenChoice = static_cast<int>(GetProfileInt(kOptionsSection, "Sharpen Choice", d.sharpenChoice));
    // An amount outside 0 to 19 falls back to the default, not to the nearest limit: 25 becomes 0,
    // not 19.
    if (options.sharpenAmount < 0 || options.sharpenAmount > 19)
        options.sharpenAmount = d.sharpenAmount;
    // The sharpen dialog knows -1 for no choice and 0 to 4 for its radio buttons; a stored 5
    // becomes 0.
    if (options.sharpenChoice < -1 || options.sharpenChoice > 4)
        options.sharpenChoice = d.sharpenChoice;
}

// The entry names must match those in LoadOptions letter for letter, or a setting is written under
// one name and looked for under another.
void CPeekviewApp::SaveOptions()
{
    WriteProfileInt(kOptionsSection, "Class Interface", options.useClass);
    WriteProfileInt(kOptionsSection, "HDIB Methods", options.useDibHandle);
    WriteProfileInt(kOptionsSection, "Show Progress", options.showProgress);
    WriteProfileInt(kOptionsSection, "Caption and Description", options.captionAndDescription);
    WriteProfileInt(kOptionsSection, "Play Sound", options.playSound);
    WriteProfileInt(kOptionsSection, "Thumbnail Only", options.thumbnailOnly);
    WriteProfileInt(kOptionsSection, "Sharpen Amount", options.sharpenAmount);
    WriteProfileInt(kOptionsSection, "Sharpen Choice", options.sharpenChoice);
}
