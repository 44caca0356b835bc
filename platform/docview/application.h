#pragma once
// The program object: starts (InitInstance), runs the event loop with idle
// passes, ends (ExitInstance, also after a failed start). It owns the main
// frame and the document templates, and keeps the program's profile.
#include "commandtarget.h"
#include "qtmessagepresenter.h"

#include <QApplication>
#include <QTimer>

class QPrinter;

#include <memory>
#include <string>
#include <vector>

namespace platform {

class AppProfile;
class DocTemplate;
class Document;
class MainFrame;

class Application : public QApplication, public CommandTarget {
public:
    // Idle passes run this often while the event loop runs; between them the
    // process sleeps unless events arrive.
    static constexpr int kIdlePeriodMs = 50;
    // Idle work that has more to do (thumbnails still to make or draw) asks
    // for the next pass as soon as the event queue is empty, input first;
    // once a pass asks nothing, the period returns. Safe without a program.
    static void RequestPromptIdle();
    // Idle work that acts on time alone (an animation, a time-out) asks for
    // the next pass at the period even when no event comes. Without it, once
    // a pass and the period after it pass without an event, the passes wait
    // for the next event, so that an untouched program does not wake.
    static void RequestIdleRhythm();
    // The wait before the next idle pass: 0 (prompt) or kIdlePeriodMs.
    int IdleInterval() const { return idleTimer_.interval(); }
    // The string that names the program.
    static constexpr unsigned kAppNameString = 57344;

    Application(int& argc, char** argv);
    ~Application() override;

    static Application* Instance();

    // InitInstance; the event loop when it succeeded; ExitInstance in any case.
    int Run();
    virtual bool InitInstance() { return true; }
    // The program's exit code.
    virtual int ExitInstance();
    // One idle pass; count rises from 0 with every pass. The base updates the
    // main frame's command actions. True asks for more idle passes.
    virtual bool OnIdle(long count);
    // Runs one idle pass now (the idle timer calls this).
    void RunIdlePass();
    // Every event passes here: one that is not the idle timer's own wakes waiting idle passes.
    bool notify(QObject* receiver, QEvent* event) override;

    MainFrame* GetMainFrame() const { return mainFrame_; }
    // Takes the frame over.
    void SetMainFrame(MainFrame* frame);

    // Takes the template over.
    void AddDocTemplate(DocTemplate* docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& DocTemplates() const { return templates_; }
    bool SaveAllModified();
    void CloseAllDocuments();
    // Opens a file by name (command line, recent files, files dropped on the
    // main frame); the base opens it with the first template, or activates
    // the document that has it open already.
    virtual Document* OpenDocumentFile(const std::string& name);

    // The standard commands a program may route to (none is routed unless the program asks).
    static constexpr unsigned kCmdFileNew = 57600;
    static constexpr unsigned kCmdFileOpen = 57601;
    static constexpr unsigned kCmdFilePrintSetup = 57606;
    static constexpr unsigned kCmdAppExit = 57665;
    // A new document of the first template.
    void OnFileNew();
    // The open dialog with the first template's filter, then OpenDocumentFile.
    void OnFileOpen();
    // Recent file index (0 the newest); a file that cannot be opened leaves the list.
    void OnOpenRecentFile(unsigned index);
    // Routes the recent-file commands of the menus to OnOpenRecentFile.
    void EnableRecentFileCommands();

    // The program's printer, made on first use; tests point it at a PDF file.
    QPrinter& Printer();
    virtual bool HasDefaultPrinter();
    // The print setup dialog on the program's printer; its result.
    virtual int DoPrintSetup();

    // The program's name: its settings key and its title.
    const std::string& AppName() const { return appName_; }
    void SetAppName(const std::string& name);

    // The program's profile, under Software\<company>\<program name>; empty
    // (reads give the default, writes fail) until SetRegistryKey.
    void SetRegistryKey(const std::string& company);
    std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def) const;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
    unsigned GetProfileInt(const std::string& section, const std::string& entry, int def) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

    // Recent files, newest first, at most the number LoadStdProfileSettings set.
    void LoadStdProfileSettings(unsigned maxRecentFiles);
    void AddToRecentFileList(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }

private:
    void SaveRecentFiles();

    QtMessagePresenter presenter_;
    QTimer idleTimer_;
    long idleCount_ = 0;
    bool promptRequested_ = false;
    bool rhythmRequested_ = false;
    // An event other than the idle timer's came since the last pass began.
    bool eventSincePass_ = false;
    bool inPass_ = false;
    // Run's event loop is running (tests that call RunIdlePass alone have no timer to stop).
    bool looping_ = false;
    MainFrame* mainFrame_ = nullptr;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::string appName_;
    std::unique_ptr<AppProfile> profile_;
    unsigned maxRecentFiles_ = 0;
    std::vector<std::string> recentFiles_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace platform
