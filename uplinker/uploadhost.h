#pragma once
// What the upload engine asks of the program around it: the program log and
// the status window, whether it is ending. The Uplinker application
// implements it; tests record.
class UploadHost {
public:
    virtual ~UploadHost() = default;
    // Appends an entry to the program log; 0 when it was written, -1 otherwise.
    virtual int Log(int level, const char* text, int rollNumber) = 0;
    // The engine's state or counts changed.
    virtual void RefreshStatusWindow() = 0;
    // The program is ending (not the user cancelling): a session stops at its
    // next safe point and leaves its order to resume at the next start. While
    // this is true, progress also answers cancelled.
    virtual bool IsEnding() const { return false; }
};
