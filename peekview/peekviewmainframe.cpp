/*
 * Builds the main window and carries out its commands. The constructor ties command ids to
 * handlers, and LoadFrame then adds the title, bars and menu. The option switches and the sharpen
 * dialog change the program object's options through Options(), so a change is there for the next
 * reader at once. The rotate and convert commands share RunOnFile, which asks for a file, runs a
 * library operation on it and turns a refusal or an exception into a message.
 */
#include "peekviewmainframe.h"

#include "peekviewapp.h"
#include "sharpenamountdlg.h"

#include "resources/peekview/peekviewresources.h"
#include "resources/peekviewstrings.h"

#include "nvqlib/picture/nvqformat.h"
#include "platform/docview/commandupdate.h"
#include "platform/docview/filedialog.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/messagebox.h"

#include <QMdiArea>
#include <QStatusBar>
#include <QToolBar>

using namespace peekview;
using namespace peekviewstrings;

namespace {

// Returns a reference, so a write through it changes the very options that SaveOptions stores.
// When the application is not a CPeekviewApp, a static set that starts with the defaults stands
// in, and callers need no null check.
PeekviewOptions& Options()
{
    static PeekviewOptions none;
    CPeekviewApp* app = CPeekviewApp::Instance();
    return app ? app->options : none;
}

} // namespace

CMainFrame::CMainFrame()
{
    // Pairs a command id with a pointer to the bool it controls, so one loop serves all the
    // switches. A new switch needs a row here, and entries in LoadOptions and SaveOptions if it is
    // to outlast the run.
    struct Switch {
        unsigned id;
        bool PeekviewOptions::*flag;
    };
    static const Switch switches[] = {
        {kCmdUseClass, &PeekviewOptions::useClass},
        {kCmdUseDibHandle, &PeekviewOptions::useDibHandle},
        {kCmdShowProgress, &PeekviewOptions::showProgress},
        {kCmdCaptionAndDescription, &PeekviewOptions::captionAndDescription},
        {kCmdPlaySound, &PeekviewOptions::playSound},
        {kCmdThumbnailOnly, &PeekviewOptions::thumbnailOnly},
    };
    for (const Switch& s : switches) {
        // The member pointer is copied into the lambda and Options() is called anew for each
        // command, so nothing refers to the loop variable after the constructor ends.
        OnCommand(s.id, [flag = s.flag] { Options().*flag = !(Options().*flag); });
        OnUpdateCommand(s.id, [flag = s.flag](platform::CommandUpdate& u) { u.SetCheck(Options().*flag ? 1 : 0); });
    }
    OnCommand(kCmdSharpenAmount, [this] { OnSharpenAmount(); });
    OnCommand(kCmdRotateJpeg, [this] { OnRotateJpeg(); });
    OnCommand(kCmdRotateNvq, [this] { OnRotateNvq(); });
    OnCommand(kCmdConvertNvq, [this] { OnConvertNvqToJpeg(); });
    OnCommand(kCmdViewToolBar, [this] {
        // toolBar_ is null until LoadFrame sets it, while the commands are bound from construction
        // on.
        if (toolBar_)
            toolBar_->setVisible(!toolBar_->isVisible());
    });
    OnUpdateCommand(kCmdViewToolBar, [this](platform::CommandUpdate& u) {
        // Asks isHidden because isVisible is also false while the window itself is not shown,
        // which would clear the check mark of a bar nobody has hidden.
        u.SetCheck(toolBar_ && !toolBar_->isHidden() ? 1 : 0);
    });
    OnCommand(kCmdViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    OnUpdateCommand(kCmdViewStatusBar,
                    [this](platform::CommandUpdate& u) { u.SetCheck(statusBar()->isHidden() ? 0 : 1); });
    OnCommand(kCmdWindowCascade, [this] { MdiArea()->cascadeSubWindows(); });
    OnCommand(kCmdWindowTile, [this] { MdiArea()->tileSubWindows(); });
}

bool CMainFrame::LoadFrame(unsigned id)
{
    SetTitle(QString::fromUtf8(platform::LoadResourceString(id)));
    toolBar_ = LoadToolBar(id);
    CreateStatusIndicators();
    SetFrameMenu(id);
    resize(800, 600);
    // Success needs a tool bar and a shown menu whose id is the one asked for, so SetFrameMenu has
    // to run before this test.
    return toolBar_ && ShownMenu() == id;
}

void CMainFrame::OnSharpenAmount()
{
    CSharpenAmountDlg dialog(this);
    // The dialog works on copies held in its members, which exec puts into the controls; they must
    // be set before it, and Cancel leaves the options untouched.
    dialog.m_nRadio = Options().sharpenChoice;
    dialog.m_nAmount = Options().sharpenAmount;
    if (dialog.exec() != QDialog::Accepted)
        return;
    Options().sharpenChoice = dialog.m_nRadio;
    Options().sharpenAmount = dialog.m_nAmount;
}

std::string CMainFrame::AskForFile(unsigned filterString, const char* extension)
{
    platform::FileDialogRequest request;
    request.open = true;
    request.mustExist = true;
    request.filter = platform::LoadResourceString(filterString);
    request.defaultExtension = extension;
    return platform::RunFileDialog(request, this);
}

// Operation is any callable that takes a path and returns something testable as bool. False leads
// to refusedString, a std::exception to failureString, and success shows nothing.
template <class Operation>
void CMainFrame::RunOnFile(unsigned filterString, const char* extension, unsigned refusedString,
                           unsigned failureString, Operation operation)
{
    std::string path = AskForFile(filterString, extension);
    if (path.empty())
        return;
    // Zero means nothing to report, so message ids must not be zero. The message is shown after
    // the try block, so an exception raised while showing it is not taken for a failed operation.
    unsigned shown = 0;
    try {
        // A file the library refuses is said so too: silence would read as done.
        if (!operation(path.c_str()))
            shown = refusedString;
    } catch (const std::exception&) {
        shown = failureString;
    }
    if (shown)
        platform::ShowMessageText(shown, platform::FormatResourceString(shown, {}), {}, platform::MessageButtons::Ok,
                                  platform::FormatResourceString(kErrorCaption, {}));
}

void CMainFrame::OnRotateJpeg()
{
    // The lambda fixes the turn at kRotate90 and reduces the library call to the single path
    // argument that RunOnFile passes.
    RunOnFile(kJpegFilter, "jpg", kRotateJpegFailed, kRotateJpegException,
              [](const char* path) { return CNvqFormat::RotateJpeg(path, CNvqFormat::kRotate90, nullptr); });
}

void CMainFrame::OnRotateNvq()
{
    RunOnFile(kNvqFilter, "nvq", kRotateNvqFailed, kRotateNvqException,
              [](const char* path) { return CNvqFormat::RotateNvq(path, CNvqFormat::kRotate90, nullptr); });
}

void CMainFrame::OnConvertNvqToJpeg()
{
    RunOnFile(kNvqFilter, "nvq", kConvertFailed, kConvertException,
              [](const char* path) { return CNvqFormat::NvqToJpeg(path, nullptr); });
}
