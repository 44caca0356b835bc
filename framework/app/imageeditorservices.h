#pragma once
// What the image application needs of the picture editor, which registers
// its implementation at start-up (tests register fakes). Without one the
// image application has no editor template and nothing to free under memory
// pressure.
namespace platform {
class ChildFrame;
class Document;
class View;
} // namespace platform
class GQXImage;

class ImageEditorServices {
public:
    virtual ~ImageEditorServices() = default;

    // The undo chain's low-memory handler: frees one stored editing state and
    // returns non-zero, or 0 when none is left. reason: 1 no tile memory, 2 no spill space.
    virtual int FreeMemory(int reason) = 0;
    // The image that the next new image document takes as its first content (taken over).
    virtual void SetPendingImage(GQXImage* image) = 0;
    // The editor's document, frame and view, for its document template.
    virtual platform::Document* NewDocument() = 0;
    virtual platform::ChildFrame* NewFrame() = 0;
    virtual platform::View* NewView() = 0;
};

// The registered editor, or null; the caller keeps ownership.
void SetImageEditorServices(ImageEditorServices* services);
ImageEditorServices* GetImageEditorServices();
