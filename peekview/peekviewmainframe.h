#pragma once
// Peekview's main window: menus, tool bar and status bar from its resources,
// the option switches (checked while set), the sharpen amount, and the
// rotate and convert commands that run the library on a file the user picks.
#include "platform/docview/mainframe.h"

#include <string>

class CMainFrame : public platform::MainFrame {
public:
    // Option command ids, in the order of the Options menu.
    enum : unsigned {
        kCmdUseClass = 32770,
        kCmdUseDibHandle = 32771,
        kCmdShowProgress = 32772,
        kCmdCaptionAndDescription = 32773,
        kCmdPlaySound = 32774,
        kCmdSharpenAmount = 32778,
        kCmdThumbnailOnly = 32780,
        kCmdRotateNvq = 32785,
        kCmdRotateJpeg = 32786,
        kCmdConvertNvq = 32787,
        kCmdViewToolBar = 59392,
        kCmdViewStatusBar = 59393,
        kCmdWindowCascade = 57650,
        kCmdWindowTile = 57651,
    };

    CMainFrame();

    // Menu, tool bar and status bar of resource id, and the title; false when one is missing.
    bool LoadFrame(unsigned id);

    void OnSharpenAmount();
    void OnRotateJpeg();
    void OnRotateNvq();
    void OnConvertNvqToJpeg();

private:
    // The user's pick of an existing file of the filter's kind, or empty.
    std::string AskForFile(unsigned filterString, const char* extension);
    // Runs a library operation on a file; an exception shows failureString.
    template <class Operation>
    void RunOnFile(unsigned filterString, const char* extension, unsigned refusedString, unsigned failureString,
                   Operation operation);

    QToolBar* toolBar_ = nullptr;
};
