#pragma once
// The program object: starts (InitInstance), runs the event loop with idle
// passes, ends (ExitInstance, also after a failed start). It owns the main
// frame and the document templates, and keeps the program's profile.
#include "commandtarget.h"
#include "qtmessagepresenter.h"

#include <QApplication>
#include <QTimer>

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

    MainFrame* GetMainFrame() const { return mainFrame_; }
    // Takes the frame over.
    void SetMainFrame(MainFrame* frame);

    // Takes the template over.
    void AddDocTemplate(DocTemplate* docTemplate);
    const std::vector<std::unique_ptr<DocTemplate>>& DocTemplates() const { return templates_; }
    bool SaveAllModified();
    void CloseAllDocuments();
    // Opens a file by name (command line, recent files, files dropped on the
    // main frame); the base opens nothing.
    virtual Document* OpenDocumentFile(const std::string& name) { return nullptr; }

    // The program's name: its settings key and its title.
    const std::string& AppName() const { return appName_; }
    void SetAppName(const std::string& name);

    // The program's profile, under Software\<company>\<program name>; empty
    // (reads give the default, writes fail) until SetRegistryKey.
    void SetRegistryKey(const std::string& company);
    std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def) const;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

    // Recent files, newest first, at most the number LoadStdProfileSettings set.
    void LoadStdProfileSettings(unsigned maxRecentFiles);
    void AddToRecentFileList(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }

private:
    void SaveRecentFiles();

    QtMessagePresenter presenter_;
    QTimer idleTimer_;
    long idleCount_ = 0;
    MainFrame* mainFrame_ = nullptr;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::string appName_;
    std::unique_ptr<AppProfile> profile_;
    unsigned maxRecentFiles_ = 0;
    std::vector<std::string> recentFiles_;
};

} // namespace platform
