// The application's dialogs: preferences, About, picture properties, and the
// help pages, which open in help windows of their own.
#include "quelvarapplication.h"

#include "app/dialogs/cquelvarpropdlg.h"
#include "app/dialogs/csplash.h"
#include "app/dialogs/quelvarpreferences.h"
#include "app/help/gqhtmlframe.h"
#include "app/help/htmldoctemplate.h"
#include "app/orders/ordersender.h"
#include "framework/app/choosefolder.h"
#include "platform/docview/childframe.h"
#include "platform/docview/doctemplate.h"
#include "platform/docview/document.h"
#include "platform/docview/mainframe.h"
#include "platform/docview/view.h"
#include "platform/resourcetables/menuresource.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <unistd.h>

// The base class's templates are made first; if that fails, the answer is false and no help
// template is made.
bool QuelvarApplication::CreateDocTemplates()
{
    if (!GQXImageApplication::CreateDocTemplates())
        return false;
    // release() ends the unique_ptr's ownership, and helpTemplate_ keeps a plain pointer because
    // OpenDocumentFile needs this template again to find and open pages.
    helpTemplate_ = MakeHtmlDocTemplate(kHelpTemplateResource).release();
    AddDocTemplate(helpTemplate_);
    return true;
}

platform::Document* QuelvarApplication::OpenDocumentFile(const std::string& name)
{
    // Only the last four characters decide: "page.htm" gives ".htm" and "page.html" gives "html",
    // and both contain "htm". The test minds case, so "PAGE.HTM" goes to the base class.
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
    if (!helpTemplate_ || tail.find("htm") == std::string::npos)
        return GQXImageApplication::OpenDocumentFile(name);
    // A page already open comes to the front instead of opening twice.
    for (platform::Document* open : helpTemplate_->GetDocuments())
        if (open->GetPathName() == name) {
            // A document without a view or a frame is still returned, just without being brought
            // forward, so the page does not open a second time.
            if (platform::View* view = open->GetFirstView())
                if (platform::ChildFrame* frame = view->GetParentFrame())
                    frame->ActivateFrame();
            return open;
        }
    return helpTemplate_->OpenDocumentFile(name.c_str(), true);
}

void QuelvarApplication::OnPreferences(bool onCameraPage)
{
    if (!config_)
        return;
    // A change of camera model makes the control of the new one.
    RunPreferences(*config_, onCameraPage, link_.get(), [this](int) { CreateCameraControl(); }, GetMainFrame());
}

void QuelvarApplication::ShowAboutBox()
{
    CSplash box(QString::fromStdString(GetVersionText()), GetMainFrame());
    box.DoModal();
}

std::string QuelvarApplication::GetVersionText() const { return OrderSender::kVersionText; }

void QuelvarApplication::ShowProperties(GQXDocumentFile& item) { ShowPictureProperties(item, GetMainFrame()); }

bool QuelvarApplication::ChooseDownloadFolder(std::string& folder)
{
    // The chooser works on a copy, so the caller's folder stays as it was when no folder is chosen
    // or the choice is refused.
    std::string chosen = folder;
    if (ChooseFolder(chosen, kChooseFolderPattern) != 1)
        return false;
    // The chooser answers the folder followed by "/*.*".
    chosen.resize(chosen.size() >= 4 ? chosen.size() - 4 : 0);
    if (chosen.empty() || ::access(chosen.c_str(), W_OK) != 0) {
        platform::ShowMessage(quelvarstrings::kPictureNotWritten);
        return false;
    }
    folder = chosen;
    // Choosing the saved folder itself clears the saved one, after which GetSavedDownloadFolder
    // answers false.
    if (folder == savedDownloadFolder_)
        savedDownloadFolder_.clear();
    return true;
}

bool QuelvarApplication::GetSavedDownloadFolder(std::string& folder) const
{
    // With nothing saved, folder is left untouched, so the caller must look at the answer before
    // using it.
    if (savedDownloadFolder_.empty())
        return false;
    folder = savedDownloadFolder_;
    return true;
}

void QuelvarApplication::RegisterMainMenu()
{
    // An entry is tied to its handler by the id beside its text: kCmdCameraBrowser is the one
    // RegisterCameraCommands binds to OnCameraBrowser. A text can change freely, an id only
    // together with its handler.
    platform::RegisterMenuResource(
        kMainFrameResource,
        {
            {"&File", 0, {{"&Open...", kCmdFileOpen}, {nullptr}, {"E&xit", kCmdAppExit}}},
            {"&View",
             0,
             {{"Display Small &Thumbnails", 601}, {"Display &Details", 603}, {nullptr}, {"&Refresh\tF5", kCmdRefresh}}},
            {"&Tools",
             0,
             {{"Browse &Disk", kCmdDiskBrowser},
              {"Browse &Camera", kCmdCameraBrowser},
              {"Get Pictures from &TWAIN", 33574},
              {nullptr},
              {"&Preferences...", kCmdPreferences}}},
            {"&Order",
             0,
             {{"Item &Details", 33747},
              {"&Remove From Order", 33758},
              {nullptr},
              {"&Price Current Order", 33749},
              {"&Send", 33755},
              {nullptr},
              {"&User Information...", 33760},
              {"&My Orders", 33770}}},
            {"&Window",
             0,
             {{"&Cascade", 57650}, {"&Tile", 57652}, {"&Next Window", 41495}, {"&Previous Window", 41496}}},
            helpmenu::HelpPopup(),
        });
}
