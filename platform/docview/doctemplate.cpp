/*
 * Builds a document with its frame and view from three factories and keeps a list of the
 * template's documents. OpenDocumentFile drives the sequence: create the document, create the
 * frame, load or start the content, then run the views' first update. The list does not own the
 * documents, so list and back pointer are changed together.
 */
#include "doctemplate.h"

#include "application.h"
#include "childframe.h"
#include "document.h"
#include "mainframe.h"
#include "resourcestrings.h"
#include "view.h"

#include <algorithm>

namespace platform {

DocTemplate::DocTemplate(unsigned resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId), makeDocument_(std::move(document)), makeFrame_(std::move(frame)),
      makeView_(std::move(view))
{
}

// Documents may outlive the template, so their back pointers are cleared; they are not deleted
// here.
DocTemplate::~DocTemplate()
{
    for (Document* d : documents_)
        d->template_ = nullptr;
}

std::string DocTemplate::GetDocString(DocStringIndex index) const
{
    const char* text = LoadResourceString(resourceId_);
    std::string rest = text ? text : "";
    // Each pass drops one field: for "A\nB\nC" and index 1, "A\n" goes and "B" is returned. An
    // index past the last field gives an empty string.
    for (int i = 0; i < index; ++i) {
        std::string::size_type newline = rest.find('\n');
        if (newline == std::string::npos)
            return {};
        rest.erase(0, newline + 1);
    }
    return rest.substr(0, rest.find('\n'));
}

void DocTemplate::AddDocument(Document* document)
{
    documents_.push_back(document);
    document->template_ = this;
}

void DocTemplate::RemoveDocument(Document* document)
{
    auto it = std::find(documents_.begin(), documents_.end(), document);
    if (it != documents_.end())
        documents_.erase(it);
    document->template_ = nullptr;
}

bool DocTemplate::SaveAllModified()
{
    // Works on a copy, since saving may change the list. The first refusal stops the loop, leaving
    // later documents unasked.
    for (Document* d : std::vector<Document*>(documents_))
        if (!d->SaveModified())
            return false;
    return true;
}

void DocTemplate::CloseAllDocuments()
{
    // Closing can take documents off the list, so the loop runs over a copy.
    for (Document* d : std::vector<Document*>(documents_))
        d->OnCloseDocument();
}

void DocTemplate::SetDefaultTitle(Document* document)
{
    std::string name = GetDocString(docName);
    // The number is one above the count of new documents opened so far; the count rises only on
    // success, so a failed attempt's number is used again.
    if (!name.empty())
        document->SetTitle(name + std::to_string(untitledCount_ + 1));
}

ChildFrame* DocTemplate::CreateNewFrame(Document* document)
{
    ChildFrame* frame = makeFrame_ ? makeFrame_() : nullptr;
    if (!frame)
        return nullptr;
    // Without a view the frame is still returned, but nothing attaches it to the document.
    if (View* view = makeView_ ? makeView_() : nullptr)
        frame->AttachView(view, document);
    Application* app = Application::Instance();
    if (app && app->GetMainFrame()) {
        if (frame->IsTopLevel())
            app->GetMainFrame()->AddTopLevelFrame(frame);
        else
            app->GetMainFrame()->AddChildFrame(frame);
    }
    return frame;
}

Document* DocTemplate::OpenDocumentFile(const char* path, bool makeVisible)
{
    Document* document = makeDocument_ ? makeDocument_() : nullptr;
    if (!document)
        return nullptr;
    AddDocument(document);
    document->autoDelete_ = false; // a failed frame must not take the document with it
    ChildFrame* frame = CreateNewFrame(document);
    document->autoDelete_ = true;
    if (!frame) {
        delete document;
        return nullptr;
    }
    if (!path)
        SetDefaultTitle(document);
    bool ok = path ? document->OnOpenDocument(path) : document->OnNewDocument();
    if (!ok) {
        // The frame goes first and is marked as being destroyed, so a close event reaching it
        // later asks nothing.
        frame->DestroyFrame();
        document->OnCloseDocument();
        return nullptr;
    }
    if (!path)
        ++untitledCount_;
    if (path)
        document->SetPathName(path);
    // The first update comes after loading, so the views start from the finished content and path.
    frame->InitialUpdateFrame(document, makeVisible);
    return document;
}

} // namespace platform
