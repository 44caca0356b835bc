#pragma once
// The framework's application: fixes the order in which a program starts,
// idles and ends, and leaves every program-specific decision to the hooks
// below. Start-up runs: command line, program folder, string table, settings
// key, pre-start check, session bus, recent files, document templates, main
// frame, window placement, title, the start-up hook, the shell command. The
// exit hook runs also after a start-up that failed or was refused because
// another instance runs. It also keeps the registry of document templates and
// opens and creates documents through them.
#include "gqxapplicationuicontext.h"

#include "platform/docview/application.h"
#include "platform/ui/windowplacement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FrameworkDocumentFile;
class GQXClipboard;
class GQXImage;
class GQXPrintDialog;
class QWidget;

namespace platform {
class Document;
class DocTemplate;
class MainFrame;
class SingleInstance;
class StringTable;
} // namespace platform

// Command ids of the application's own commands.
enum ApplicationCommand : unsigned {
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFilePrintSetup = 57606,
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdHelpBack = 32771,
    kCmdHelpForward = 32772,
};

// The shell command and switches of the command line.
struct CommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    ShellCommand shellCommand = FileNew;
    std::string fileName;
    bool runEmbedded = false;   // "-Embedding"
    bool runAutomation = false; // "-Automation"
};

class GQXApplication : public platform::Application {
public:
    // Idle passes end the splash time this long after the idle timer was started.
    static constexpr uint32_t kIdleTimerIntervalMs = 5000;

    GQXApplication(int& argc, char** argv);
    ~GQXApplication() override;

    static GQXApplication* Instance();

    bool InitInstance() override;
    bool OnIdle(long count) override;
    int ExitInstance() override;

    // Stores the flag only; whoever switches the timer on also sets its start.
    void EnableIdleTimer(bool on) { idleTimerOn_ = on; }
    void SetIdleTimerStart(uint32_t tick) { idleTimerStart_ = tick; }

    // Hooks, in the order a program meets them.
    virtual bool InitHook();
    virtual bool ExitHook() { return true; }
    virtual bool PreInitCheck() { return true; }
    // Opens the document file (taking it over when a document results) or
    // activates the open document of the same path; null otherwise, and the
    // file stays with the caller.
    virtual platform::Document* OpenWithProgress(std::unique_ptr<FrameworkDocumentFile>& file, uint32_t documentType);
    virtual platform::Document* OpenByContent(const std::string& path);
    virtual platform::Document* NewDocumentOfType(uint32_t documentType);
    virtual bool NewImageDocument(GQXImage* image, int unused) { return false; }
    virtual bool RegisterFormats() = 0;
    virtual void ShowSplash() {}
    // byUser: a user action or a failed start-up ends the splash time; false when the idle timer ran out.
    virtual void HideSplash(bool byUser) {}
    virtual void ShowAboutBox();
    // A new print dialog for one print command (the caller owns it), or null.
    virtual GQXPrintDialog* CreatePrintDialog();
    // The print-setup dialog; the printer and settings chosen become the program's. The dialog's result.
    // Keeps owner as the object behind the clipboard's contents. The one held
    // before is released and deleted (unless it is owner); the system
    // clipboard is emptied unless keepContents.
    virtual void SetClipboardOwner(GQXClipboard* owner, bool keepContents);
    virtual GQXClipboard* GetClipboardOwner() { return clipboardOwner_; }
    virtual void* GetCameraProxy() { return nullptr; }
    virtual bool BackupCameraDownload(const std::string& path) { return false; }
    // A string table that replaces the current one, or null.
    virtual const platform::StringTable* LoadResourceLibrary() { return nullptr; }
    // True when another instance runs (it has been brought to the front) and this one must end.
    virtual bool CheckSingleInstance();
    virtual std::string GetRegistryCompany() = 0;
    // Whether the program needs the session bus (its automation link).
    virtual bool NeedsOle() { return true; }
    virtual QWidget* GetMainWindowHandle();
    virtual void GetWorkFolder(std::string& out) { out = workFolder_; }
    virtual bool CreateDocTemplates() = 0;
    // The created main frame, or null.
    virtual platform::MainFrame* CreateMainFrame() = 0;
    virtual bool ShowMainWindowOnStart() { return true; }
    virtual void AdjustPlacement(platform::WindowPlacement& placement) {}
    virtual void RestoreWindowPosition(unsigned showCommand);
    virtual void GetDefaultPlacement(platform::WindowPlacement& placement, unsigned showCommand);
    virtual void LoadProfileSettings() { LoadStdProfileSettings(4); }
    virtual void ParseCommandLine(CommandLineInfo& info);

    // Document templates by document type (only the high 16 bits count).
    void RegisterDocTemplate(platform::DocTemplate* docTemplate, uint32_t documentType);
    platform::DocTemplate* FindDocTemplate(uint32_t documentType) const;
    // The open document of that template whose path equals path byte for byte.
    platform::Document* FindOpenDocument(const std::string& path, uint32_t documentType) const;
    void UpdateAllDocuments();
    // Opens a file by name (command line, recent files); a file that cannot be
    // read is reported (kCannotOpenFile).
    platform::Document* OpenDocumentFile(const std::string& name) override;

    // The folder of the last file chosen in the open and save-as dialogs.
    void SetCurrentFolder(const std::string& filePath);
    const std::string& GetCurrentFolder() const { return currentFolder_; }
    void SetWorkFolder(const std::string& folder) { workFolder_ = folder; }
    const std::string& GetProgramFolder() const { return programFolder_; }
    const std::string& GetTitle() const { return title_; }

    void SetStatusText(int pane, const std::string& text);
    void SetStatusTextById(int pane, unsigned id);

    const CommandLineInfo& CommandLine() const { return commandLine_; }
    // The program's printer and its settings.
    // The program's UI context: its long operations show their progress dialog through it.
    GQXApplicationUIContext& UIContext() { return uiContext_; }

protected:
    bool ProcessShellCommand(const CommandLineInfo& info);

private:
    struct DocumentTypeRecord {
        platform::DocTemplate* docTemplate;
        uint32_t documentType;
    };

    void OnFileOpen();
    void BringMainWindowToFront();

    GQXApplicationUIContext uiContext_;
    GQXClipboard* clipboardOwner_ = nullptr;
    uint32_t idleTimerStart_ = 0;
    bool idleTimerOn_ = false;
    std::string title_;
    std::string programFolder_;
    std::string currentFolder_;
    std::string workFolder_;
    std::vector<DocumentTypeRecord> documentTypes_;
    CommandLineInfo commandLine_;
    unsigned showCommand_ = platform::kShowNormal;
    std::unique_ptr<platform::SingleInstance> instance_;
};
