// Quelvar's program with a scripted user, for mainroad_bench: the real
// program (the same application object, windows, idle loop and start-up as
// bin/quelvar, Uplinker started and bound by it) whose user waits for the disk
// browser to show every thumbnail of "Last Folder", selects all, clicks "Add
// to Order", clicks Send, steps through the order wizard as the settings
// filled it (Next, Next, Finish), accepts the price, and waits until
// Uplinker has sent the order (its folder keeps only "order.log").
// Message boxes are answered as a user answers them: Ok, Yes.
//
// Standard output, one line each: "uplinker <pid>" once bound, "add <s>"
// (CLOCK_MONOTONIC seconds, as Python's time.monotonic) just before the
// click on "Add to Order", "sent <s>" once the order folder stands whole,
// "done <s>" once Uplinker has sent it. Exit 0 when the road was run.
// Usage: mainroad_tool <number of pictures in "Last Folder">
#include "app/dialogs/quelvarpaymentpage.h"
#include "app/dialogs/quelvarpropertysheet.h"
#include "app/orderdialogs/quelvarpricedlg.h"
#include "app/ordersheet/gqxquelvarordercontactsheet.h"
#include "app/quelvarapplication.h"
#include "app/shell/gqxorderviewcontainer.h"
#include "app/shell/gqxquelvarappframewindow.h"
#include "app/shell/gqxquelvardiskbrowseframe.h"
#include "app/shell/gqxviewcontainer.h"
#include "app/shell/quelvarordertoolbar.h"
#include "browse/grid/gqxcontactsheet.h"
#include "browse/sheet/gqxcontactsheetdocument.h"
#include "framework/widgets/gqtransbitmapbutton.h"
#include "framework/widgets/quelvartoolbar.h"
#include "imagefiles/gqxdocumentfile.h"
#include "platform/resourcetables/bitmapresources.h"
#include "platform/resourcetables/rawresources.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/messagebox.h"
#include "uplinker/nvqcomm.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMdiArea>
#include <QTimer>
#include <QWizard>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

const platform::StringTable& quelvar_strings();
const platform::BitmapTable& quelvar_bitmaps();
const platform::RawTable& quelvar_raw();

namespace {

namespace fs = std::filesystem;

constexpr unsigned kCmdAddToOrder = 33748;

void Say(const char* what)
{
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::printf("%s %.6f\n", what, now);
    std::fflush(stdout);
}

// The user's answer to a message box: Ok or Yes; the text goes to standard
// error, so a box nobody expected shows in the bench's output.
class UserAnswers final : public platform::MessagePresenter {
public:
    platform::MessageAnswer Present(const platform::MessageRequest& request) override
    {
        std::fprintf(stderr, "message %u: %s\n", request.id, request.text.c_str());
        switch (request.buttons) {
        case platform::MessageButtons::YesNo:
        case platform::MessageButtons::YesNoCancel:
            return platform::MessageAnswer::Yes;
        case platform::MessageButtons::RetryCancel:
            return platform::MessageAnswer::Cancel;
        default:
            return platform::MessageAnswer::Ok;
        }
    }
};

std::set<fs::path> Folders(const std::string& parent)
{
    std::set<fs::path> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error))
        if (entry.is_directory())
            folders.insert(entry.path());
    return folders;
}

bool HoldsOnlyTheLog(const fs::path& folder)
{
    std::error_code error;
    int files = 0;
    bool log = false;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        ++files;
        log |= entry.path().filename() == "order.log";
    }
    return !error && files == 1 && log;
}

// The user, stepping along the road each time the program has caught up.
class Road : public QObject {
public:
    Road(QuelvarApplication& app, int pictures) : app_(app), pictures_(pictures)
    {
        connect(&tick_, &QTimer::timeout, this, [this] { Advance(); });
        tick_.start(5);
        // A timer's slot is not entered again while it runs, and Send runs
        // its dialogs from inside the road's: they get a timer of their own.
        connect(&dialogs_, &QTimer::timeout, this, [this] { AnswerDialogs(); });
        dialogs_.start(5);
    }
    bool Done() const { return step_ == Step::Done; }

private:
    enum class Step { Thumbnails, Selected, Added, Sending, Uploading, Done };

    GQXQuelvarAppFrameWindow* Frame() { return dynamic_cast<GQXQuelvarAppFrameWindow*>(app_.GetMainFrame()); }

    // Every picture of the folder shown with its thumbnail.
    bool FolderShown()
    {
        if (!app_.DiskBrowseFrame())
            return false;
        GQXContactSheet* sheet = app_.DiskBrowseFrame()->Container()->Sheet();
        GQXContactSheetDocument* document = sheet->Document();
        if (int(document->DisplayItems().size()) != pictures_)
            return false;
        for (GQXDocumentFile* picture : document->DisplayItems())
            if (!picture->GetLoadedImage() && !document->HasFailed(picture))
                return false;
        return sheet->PendingItems().empty();
    }

    // The modal dialogs of Send, answered from inside their own loops.
    void AnswerDialogs()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* wizard = dynamic_cast<QuelvarPropertySheet*>(modal); wizard && wizard->isVisible()) {
            // The settings filled every page; the user reads each and goes on.
            if (wizard->currentPage() == static_cast<QWizardPage*>(wizard->Payment()))
                wizard->button(QWizard::FinishButton)->click();
            else
                wizard->button(QWizard::NextButton)->click();
        } else if (auto* price = dynamic_cast<QuelvarPriceDlg*>(modal); price && price->isVisible()) {
            price->accept();
        }
    }

    void Advance()
    {
        switch (step_) {
        case Step::Thumbnails:
            if (FolderShown()) {
                Frame()->MdiArea()->setActiveSubWindow(app_.DiskBrowseFrame());
                Frame()->RouteCommand(GQXContactSheetDocument::kCmdSelectAll);
                if (app_.GetDiskBrowserDocument()->GetSelectedCount() != pictures_)
                    Fail("select all did not select the folder");
                step_ = Step::Selected;
            }
            break;
        case Step::Selected:
            // The tool bar follows the selection at the next idle pass.
            if (GQTransBitmapButton* add = Frame()->MainToolBar()->Button(kCmdAddToOrder); add->isEnabled()) {
                Say("add");
                add->click();
                step_ = Step::Added;
            }
            break;
        case Step::Added:
            if (app_.OrderContactSheet()->ItemCount() == pictures_) {
                GQTransBitmapButton* send =
                    Frame()->OrderContainer()->ToolBar()->Button(GQXQuelvarOrderContactSheet::kCmdSend);
                if (!send->isEnabled())
                    break; // the buttons follow at the next idle pass
                orders_ = app_.Config()->orderFolder.CStr();
                before_ = Folders(orders_);
                step_ = Step::Sending;
                send->click(); // returns once the order folder stands
                std::set<fs::path> after = Folders(orders_);
                for (const fs::path& folder : before_)
                    after.erase(folder);
                if (after.size() != 1)
                    Fail("Send made no order folder");
                sent_ = *after.begin();
                Say("sent");
                step_ = Step::Uploading;
            }
            break;
        case Step::Uploading:
            if (HoldsOnlyTheLog(sent_)) {
                Say("done");
                step_ = Step::Done;
                tick_.stop();
                dialogs_.stop();
                QApplication::quit();
            }
            break;
        default:
            break;
        }
    }

    [[noreturn]] void Fail(const char* why)
    {
        std::fprintf(stderr, "mainroad_tool: %s\n", why);
        std::_Exit(1);
    }

    QuelvarApplication& app_;
    const int pictures_;
    QTimer tick_;
    QTimer dialogs_;
    Step step_ = Step::Thumbnails;
    std::string orders_;
    std::set<fs::path> before_;
    fs::path sent_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int pictures = std::atoi(argv[1]);
    platform::SetCurrentStringTable(&quelvar_strings());
    platform::SetCurrentBitmapTable(&quelvar_bitmaps());
    platform::SetCurrentRawTable(&quelvar_raw());
    UserAnswers answers;
    platform::SetMessagePresenter(&answers);
    int one = 1;
    char* name[] = {argv[0], nullptr};
    QuelvarApplication app(one, name);
    Road road(app, pictures);
    // Uplinker's process, once Quelvar has started and bound it.
    QTimer::singleShot(0, [&app] {
        auto owner = QDBusConnection::sessionBus().interface()->servicePid(nvqcomm::kServiceName);
        if (app.UploadLink() && owner.isValid())
            std::printf("uplinker %u\n", owner.value());
        std::fflush(stdout);
    });
    const int result = app.Run();
    platform::SetMessagePresenter(nullptr);
    return road.Done() && result == 0 ? 0 : 1;
}
