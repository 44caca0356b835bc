#pragma once
// What the upload engine asks of the program around it: the program log and
// the status window. The Uplinker application implements it; tests record.
class UploadHost {
public:
    virtual ~UploadHost() = default;
    // Appends an entry to the program log; 0 when it was written, -1 otherwise.
    virtual int Log(int level, const char* text, int rollNumber) = 0;
    // The engine's state or counts changed.
    virtual void RefreshStatusWindow() = 0;
};
