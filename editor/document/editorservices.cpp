/*
 * Connects the image application to the editor by installing itself as the current services object
 * and forwarding each request to the document, frame, view or undo classes.
 */
#include "editorservices.h"

#include "editorresources.h"

#include "gqmundocontroller.h"
#include "gqximagedocument.h"
#include "gqximageframewindow.h"
#include "gqximageview.h"

EditorServices::EditorServices()
{
    SetImageEditorServices(this);
    RegisterEditorResources();
}

EditorServices::~EditorServices()
{
    // Another object may have been installed since, and that one must stay in place.
    if (GetImageEditorServices() == this)
        SetImageEditorServices(nullptr);
    GQXImageDocument::SetPendingImage(nullptr);
}

int EditorServices::FreeMemory(int reason) { return GQMUndoController::FreeMemoryCallback(reason); }

void EditorServices::SetPendingImage(GQXImage* image) { GQXImageDocument::SetPendingImage(image); }

platform::Document* EditorServices::NewDocument() { return new GQXImageDocument; }

platform::ChildFrame* EditorServices::NewFrame() { return GQXImageFrameWindow::Create(); }

platform::View* EditorServices::NewView() { return new GQXImageView; }
