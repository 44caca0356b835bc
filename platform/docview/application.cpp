/*
 * Ties the Qt event loop to a program's document templates, main frame, recent files, stored
 * profile and printer. Run calls InitInstance, loops until exec returns, and calls ExitInstance
 * even when InitInstance refused. While looping, a timer drives RunIdlePass, which refreshes the
 * commands through OnIdle; the timer stops when all is quiet, and notify starts it again at the
 * next event. Profile reads give their defaults until SetRegistryKey has run, so it must come
 * before LoadStdProfileSettings.
 */
#include "application.h"

#include "appprofile.h"
#include "childframe.h"
#include "view.h"
#include "doctemplate.h"
#include "document.h"
#include "filedialog.h"
#include "menuresource.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "mainframe.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace platform {

namespace {
Application* current = nullptr;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    current = this;
    // The program's name comes from its string table, as its title does.
    const char* title = LoadResourceString(kAppNameString);
    // A missing or empty title falls back to the program's file name: "/opt/bin/edit" gives
    // "edit".
    SetAppName(title && *title ? title : QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString());
    // A presenter installed before (a test's script) stays in place.
    if (MessagePresenter* previous = SetMessagePresenter(&presenter_))
        SetMessagePresenter(previous);
    idleTimer_.setInterval(kIdlePeriodMs);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { RunIdlePass(); });
}

Application::~Application()
{
    printer_.reset();
    // Withdraws only the presenter that dies with this object; one installed by someone else
    // stays.
    if (CurrentMessagePresenter() == &presenter_)
        SetMessagePresenter(nullptr);
    templates_.clear();
    delete mainFrame_;
    if (current == this)
        current = nullptr;
}

Application* Application::Instance() { return current; }

int Application::Run()
{
    if (InitInstance()) {
        looping_ = true;
        idleTimer_.start();
        exec();
        idleTimer_.stop();
        looping_ = false;
    }
    return ExitInstance();
}

int Application::ExitInstance()
{
    SaveRecentFiles();
    return 0;
}

bool Application::OnIdle(long)
{
    if (mainFrame_)
        mainFrame_->UpdateCommandActions();
    // RunIdlePass ignores this result; an override asks for further passes through
    // RequestPromptIdle or RequestIdleRhythm.
    return false;
}

// The request flags are cleared before OnIdle and read after it, so a request counts only when
// made during the pass. Without requests, one event followed by quiet gives two passes: the first
// finds woken true and keeps the timer, the second finds it false and stops it.
void Application::RunIdlePass()
{
    const bool woken = eventSincePass_;
    eventSincePass_ = false;
    promptRequested_ = false;
    rhythmRequested_ = false;
    inPass_ = true;
    OnIdle(idleCount_++);
    inPass_ = false;
    // A zero interval fires once the queue is empty, so input still comes first.
    idleTimer_.setInterval(promptRequested_ ? 0 : kIdlePeriodMs);
    // Nothing asked and nothing happened since the pass before: what the
    // passes show cannot change until an event comes, which restarts them.
    if (looping_ && !promptRequested_ && !rhythmRequested_ && !woken)
        idleTimer_.stop();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // What the pass itself sends is its own doing, not news from outside.
    if (receiver != &idleTimer_ && !inPass_) {
        // The timer's own ticks are left out as well, since each would otherwise count as an event
        // and the timer would never stop.
        eventSincePass_ = true;
        if (looping_ && !idleTimer_.isActive())
            idleTimer_.start(kIdlePeriodMs);
    }
    return QApplication::notify(receiver, event);
}

void Application::RequestPromptIdle()
{
    if (current)
        current->promptRequested_ = true;
}

void Application::RequestIdleRhythm()
{
    if (current)
        current->rhythmRequested_ = true;
}

void Application::SetMainFrame(MainFrame* frame)
{
    // The application owns its frame and deletes the one it replaces; setting the same frame again
    // must not delete it.
    if (frame != mainFrame_)
        delete mainFrame_;
    mainFrame_ = frame;
}

void Application::AddDocTemplate(DocTemplate* docTemplate) { templates_.emplace_back(docTemplate); }

bool Application::SaveAllModified()
{
    // Stops at the first template that refuses; those after it are not asked.
    for (auto& t : templates_)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void Application::CloseAllDocuments()
{
    for (auto& t : templates_)
        t->CloseAllDocuments();
}

void Application::SetAppName(const std::string& name)
{
    appName_ = name;
    setApplicationName(QString::fromStdString(name));
}

void Application::SetRegistryKey(const std::string& company)
{
    profile_ = std::make_unique<AppProfile>(company, appName_);
}

std::string Application::GetProfileString(const std::string& section, const std::string& entry,
                                          const std::string& def) const
{
    return profile_ ? profile_->GetProfileString(section, entry, def) : def;
}

bool Application::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    return profile_ && profile_->WriteProfileString(section, entry, value.c_str());
}

unsigned Application::GetProfileInt(const std::string& section, const std::string& entry, int def) const
{
    // Without a profile a negative default wraps: -1 comes back as 4294967295 where unsigned has
    // 32 bits.
    return profile_ ? profile_->GetProfileInt(section, entry, def) : static_cast<unsigned>(def);
}

bool Application::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return profile_ && profile_->WriteProfileInt(section, entry, value);
}

void Application::LoadStdProfileSettings(unsigned maxRecentFiles)
{
    maxRecentFiles_ = maxRecentFiles;
    recentFiles_.clear();
    // Empty slots are skipped and the indices close up: with only File1 and File3 set, the path of
    // File3 gets index 1.
    for (unsigned i = 1; i <= maxRecentFiles; ++i) {
        std::string path = GetProfileString("Recent File List", "File" + std::to_string(i), "");
        if (!path.empty())
            recentFiles_.push_back(path);
    }
}

void Application::AddToRecentFileList(const std::string& path)
{
    if (maxRecentFiles_ == 0)
        return;
    // Removing the path first keeps it from appearing twice. With a limit of 3 and the list a, b,
    // c, adding b gives b, a, c; adding d then gives d, b, a.
    std::erase(recentFiles_, path);
    recentFiles_.insert(recentFiles_.begin(), path);
    if (recentFiles_.size() > maxRecentFiles_)
        recentFiles_.resize(maxRecentFiles_);
}

void Application::SaveRecentFiles()
{
    for (std::size_t i = 0; i < recentFiles_.size(); ++i)
        WriteProfileString("Recent File List", "File" + std::to_string(i + 1), recentFiles_[i]);
}

Document* Application::OpenDocumentFile(const std::string& name)
{
    if (templates_.empty())
        return nullptr;
    // A document that is already open is returned instead of being loaded twice, even when it has
    // no view whose frame could be activated. Other names go to the first template only.
    for (auto& t : templates_)
        for (Document* d : t->GetDocuments())
            if (d->GetPathName() == name) {
                if (View* v = d->GetFirstView())
                    if (ChildFrame* f = v->GetParentFrame())
                        f->ActivateFrame();
                return d;
            }
    return templates_.front()->OpenDocumentFile(name.c_str(), true);
}

void Application::OnFileNew()
{
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(nullptr, true);
}

void Application::OnFileOpen()
{
    std::string filter, extension;
    if (!templates_.empty()) {
        filter = templates_.front()->GetDocString(DocTemplate::filterName);
        extension = templates_.front()->GetDocString(DocTemplate::filterExt);
    }
    FileDialogRequest request;
    request.open = true;
    request.mustExist = true;
    // A filterName of "Notes" and a filterExt of ".txt" give the filter "Notes|*.txt|" and,
    // without the dot, the default extension "txt".
    if (!filter.empty())
        request.filter = filter + "|*" + extension + "|";
    request.defaultExtension = extension.empty() ? std::string() : extension.substr(1);
    std::string path = RunFileDialog(request, mainFrame_);
    if (!path.empty())
        OpenDocumentFile(path);
}

void Application::OnOpenRecentFile(unsigned index)
{
    if (index >= recentFiles_.size())
        return;
    // This must be a copy: std::erase below shifts the list's elements while comparing them with
    // path, and opening may change the list as well.
    std::string path = recentFiles_[index];
    if (!OpenDocumentFile(path))
        std::erase(recentFiles_, path);
}

void Application::EnableRecentFileCommands()
{
    // All sixteen commands are bound whatever the list's length, because OnOpenRecentFile ignores
    // an index past its end.
    for (unsigned i = 0; i < 16; ++i)
        OnCommand(kMenuRecentFiles + i, [this, i] { OnOpenRecentFile(i); });
}

QPrinter& Application::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool Application::HasDefaultPrinter() { return !QPrinterInfo::defaultPrinterName().isEmpty(); }

int Application::DoPrintSetup()
{
    // The dialog works on the shared printer, so an accepted choice holds for later users of
    // Printer().
    QPrintDialog dialog(&Printer(), mainFrame_);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec();
}

} // namespace platform
