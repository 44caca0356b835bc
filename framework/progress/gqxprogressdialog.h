#pragma once
// What a UI context asks of the window that shows progress. The framework
// itself knows no windows: the application layer implements this with a real
// dialog and registers a factory (GQXBasicUIContext::SetDialogFactory); tests
// implement it with a recorder. Texts are UTF-8.

class GQXProgressDialog {
public:
    // Destroys the window when it still exists and enables its owner again.
    virtual ~GQXProgressDialog() = default;

    // Creates the window hidden, disabling the application's main window while
    // it exists; false when no window could be made (the owner stays enabled).
    virtual bool Create() = 0;
    // Lets pending window events run, then answers whether the user cancelled.
    virtual bool IsCancelled() = 0;
    // level is the nesting level of the reporting progress, 1 for the outermost.
    virtual void SetText(int level, const char* text) = 0;
    virtual void SetLevelPercent(int level, int percent) = 0;
    // Overall percentage, 0..100.
    virtual void SetPercent(int percent) = 0;
    // Switches to the busy animation for good; BusyTick moves it on.
    virtual void SetBusy(int level) = 0;
    virtual void BusyTick(int level) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};
