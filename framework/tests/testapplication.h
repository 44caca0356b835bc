/*
 * Turns the hooks of the base application into a readable trace: overrides append a short name and
 * a semicolon to one string, in the order the base class calls them. A test sets the fail flags
 * before the hook concerned runs, then reads the string to see how far the run went. Some
 * overrides go on to the base version after logging, so its real work still happens.
 */
#pragma once
// A framework application for tests: records the hooks it meets and can be
// told to fail at any of them.
#include "gqxappframewindow.h"
#include "gqxapplication.h"

#include "platform/resourcetables/toolbarresource.h"

#include <string>

class TestApplication : public GQXApplication {
public:
    static constexpr const char* kName = "FrameworkTest";

    TestApplication() : TestApplication(argc_, argv_) {}
    // A start with its own command line (argv[0] first).
    TestApplication(int& argc, char** argv) : GQXApplication(argc, argv)
    {
        SetAppName(kName);
        // The id 2 has to match the one CreateMainFrame hands to LoadFrame.
        platform::RegisterToolBarResource(2, {{kCmdFileNew, "new"}, {0, nullptr}, {kCmdAppAbout, "about"}});
    }

    std::string log;
    bool failPreInit = false, failTemplates = false, failFrame = false, failInitHook = false, showOnStart = true;

    std::string GetRegistryCompany() override
    {
        log += "company;";
        return "Zentova";
    }
    bool PreInitCheck() override { return Step("precheck", failPreInit); }
    bool NeedsOle() override { return false; }
    void LoadProfileSettings() override
    {
        log += "profile;";
        GQXApplication::LoadProfileSettings();
    }
    bool CreateDocTemplates() override { return Step("templates", failTemplates); }
    platform::MainFrame* CreateMainFrame() override
    {
        if (!Step("frame", failFrame))
            return nullptr;
        auto* frame = new GQXAppFrameWindow;
        frame->LoadFrame(2);
        return frame;
    }
    bool ShowMainWindowOnStart() override { return showOnStart; }
    void RestoreWindowPosition(unsigned show) override
    {
        log += "placement;";
        GQXApplication::RestoreWindowPosition(show);
    }
    // A told failure short-circuits the &&, so the base hook is not run at all in that case.
    bool InitHook() override { return Step("inithook", failInitHook) && GQXApplication::InitHook(); }
    bool RegisterFormats() override { return Step("formats", false); }
    bool ExitHook() override { return Step("exithook", false); }
    void HideSplash(bool byUser) override { log += byUser ? "hide(user);" : "hide(timer);"; }

    GQXAppFrameWindow* Frame() const { return dynamic_cast<GQXAppFrameWindow*>(GetMainFrame()); }

private:
    // Logs before it reports the result, so a failing hook still shows in the trace: failFrame
    // gives "frame;" and then a null frame.
    bool Step(const char* name, bool fail)
    {
        log += name;
        log += ';';
        return !fail;
    }

    // Static, because the default constructor passes these on before any ordinary member would be
    // initialised.
    static inline int argc_ = 1;
    static inline char name_[] = "frameworktest";
    static inline char* argv_[] = {name_, nullptr};
};
