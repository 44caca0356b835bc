#pragma once
// The program's side of the system clipboard. A clipboard object is made by
// a copy, cut or paste command and handed to the application, which keeps at
// most one (GQXApplication::SetClipboardOwner). A copied picture is offered to
// other programs without being converted: it becomes a DIB only when some
// program asks for it (platform/ui/clipboard.h), and the main frame passes that
// request to the current owner.
//
// Results: 0 success, anything else a failure code.
#include "platform/system/memory.h"

#include <cstdint>

class GQXImage;

// The clipboard format of a packed DIB.
constexpr uint32_t kClipboardDib = 8;

class GQXClipboard {
public:
    GQXClipboard() = default;
    // Clears the current owner when it is this object.
    virtual ~GQXClipboard();
    GQXClipboard(const GQXClipboard&) = delete;
    GQXClipboard& operator=(const GQXClipboard&) = delete;

    // The object that last took ownership, or null.
    static GQXClipboard* GetOwner();

    // Becomes the application's clipboard object (the clipboard is emptied
    // first) and the current owner, then announces its data.
    virtual int TakeOwnership();
    virtual void ReleaseData() {}
    virtual int GetKind() { return 0; }
    // Tells the system clipboard what this object offers.
    virtual int Announce() { return 0; }
    // Renders format for a program that asked: a packed DIB in a new block
    // (the caller's) through dib.
    virtual int RenderFormat(uint32_t format, platform::BlockHandle* dib) { return 1; }
    // Reads the system clipboard into this object; 1 when there is nothing to read.
    virtual int Paste() { return 1; }
};

// A picture on the clipboard.
class GQXImageClipboard : public GQXClipboard {
public:
    static constexpr int kImageKind = 1;

    ~GQXImageClipboard() override;

    void ReleaseData() override;
    int GetKind() override { return kind_; }
    // Offers the held picture, to be rendered on request (needs the main window).
    int Announce() override;
    // A DIB of the held picture; 1 for another format or without a picture.
    int RenderFormat(uint32_t format, platform::BlockHandle* dib) override;
    // Takes a copy of the clipboard's picture (any picture Qt reads counts);
    // the system clipboard keeps its content. 1 when there is none, or the
    // code of the DIB's refusal or of the copy (nothing is held then).
    int Paste() override;

    // Copy and cut: holds a copy of source and takes ownership. On failure
    // nothing is held, ownership is not taken and the copy's code is returned.
    virtual int SetImage(GQXImage* source);
    // The held picture itself (still this object's), or null.
    virtual GQXImage* GetImage() { return image_; }
    // A new copy of the held picture, owned by the caller; null without one or on failure.
    virtual GQXImage* CopyImage();

private:
    int32_t kind_ = kImageKind;
    GQXImage* image_ = nullptr;
};

// Whether the system clipboard holds a picture.
bool IsImageOnClipboard();
// Empties the system clipboard when the main window exists.
void EmptyAppClipboard();
