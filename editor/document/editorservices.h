#pragma once
// The picture editor as the image application sees it: its documents, each
// in a window of its own with the editor's view, the next new document's
// picture, and the undo chains' low-memory handler. Installed while the
// object lives.
#include "framework/app/imageeditorservices.h"

class EditorServices : public ImageEditorServices {
public:
    EditorServices();
    ~EditorServices() override;
    EditorServices(const EditorServices&) = delete;
    EditorServices& operator=(const EditorServices&) = delete;

    int FreeMemory(int reason) override;
    void SetPendingImage(GQXImage* image) override;
    platform::Document* NewDocument() override;
    platform::ChildFrame* NewFrame() override;
    platform::View* NewView() override;
};
