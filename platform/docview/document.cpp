/*
 * Ties a document to its views and drives its saving and closing. Attaching or detaching a view
 * changes both views_ and the view's document_ pointer, so the two sides agree. Losing the last
 * view leads to OnCloseDocument, which destroys the frames and, when autoDelete_ was set, deletes
 * the object, so callers must not touch it afterwards. Saving runs through DoSave, which adopts a
 * new path only after OnSaveDocument succeeds. Commands without a handler here go on to the
 * template.
 */
#include "document.h"

#include "application.h"
#include "childframe.h"
#include "doctemplate.h"
#include "filedialog.h"
#include "mainframe.h"
#include "messagebox.h"
#include "view.h"

#include <algorithm>

namespace platform {

Document::~Document()
{
    for (View* v : views_)
        v->document_ = nullptr;
    if (template_)
        template_->RemoveDocument(this);
}

void Document::SetTitle(const std::string& title)
{
    title_ = title;
    for (View* v : views_)
        if (ChildFrame* f = v->GetParentFrame())
            f->OnUpdateFrameTitle();
}

void Document::SetPathName(const std::string& path, bool addToRecent)
{
    pathName_ = path;
    std::string::size_type slash = path.find_last_of('/');
    // The text after the last slash becomes the title: "/a/b.jpg" gives "b.jpg", and a path
    // without a slash is used whole.
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    if (addToRecent && !path.empty() && path[0] == '/')
        if (Application* app = Application::Instance())
            app->AddToRecentFileList(path);
}

void Document::AddView(View* view)
{
    if (view->document_ == this)
        return;
    // The old document lets go first. If this was its last view, it closes and may delete itself
    // here.
    if (view->document_)
        view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void Document::RemoveView(View* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
    // This may delete the object, so it must stay the last step; the view's pointer is already
    // cleared by then.
    if (views_.empty() && autoDelete_)
        OnCloseDocument();
}

void Document::UpdateAllViews(View* sender, long hint, void* hintObject)
{
    // The loop runs over a copy, so an OnUpdate that adds or removes views cannot invalidate the
    // iteration.
    for (View* v : std::vector<View*>(views_))
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

bool Document::OnNewDocument()
{
    DeleteContents();
    pathName_.clear();
    modified_ = false;
    return true;
}

bool Document::OnOpenDocument(const std::string&)
{
    DeleteContents();
    modified_ = false;
    return true;
}

void Document::OnCloseDocument()
{
    bool autoDelete = autoDelete_;
    autoDelete_ = false; // the frames' views leave without closing the document again
    // Frames are collected before any is destroyed, since their views leave views_ on the way out.
    // A frame holding two views is listed once.
    std::vector<ChildFrame*> frames;
    for (View* v : views_)
        if (ChildFrame* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (ChildFrame* f : frames)
        f->DestroyFrame();
    // Views that no destroyed frame took along are detached here, so they keep no pointer to a
    // deleted document.
    for (View* v : views_)
        v->document_ = nullptr;
    views_.clear();
    DeleteContents();
    autoDelete_ = autoDelete;
    if (autoDelete)
        delete this;
}

bool Document::OnSaveDocument(const std::string&)
{
    modified_ = false;
    return true;
}

bool Document::SaveModified()
{
    if (!modified_)
        return true;
    std::string name = pathName_.empty() ? title_ : pathName_;
    switch (ShowMessage(kAskToSaveString, {name}, MessageButtons::YesNoCancel)) {
    case MessageAnswer::Cancel:
        return false;
    case MessageAnswer::Yes:
        return DoFileSave();
    // No lets the caller go on, but modified_ stays set.
    default:
        return true;
    }
}

bool Document::DoSave(std::string path, bool replace)
{
    if (path.empty()) {
        FileDialogRequest request;
        request.open = false;
        if (template_) {
            std::string filter = template_->GetDocString(DocTemplate::filterName);
            std::string extension = template_->GetDocString(DocTemplate::filterExt);
            if (!filter.empty())
                request.filter = filter + "|*" + extension + "|";
            // The template's extension starts with a dot and the dialog wants none: ".jpg" becomes
            // "jpg".
            if (!extension.empty())
                request.defaultExtension = extension.substr(1);
        }
        request.initialPath = pathName_.empty() ? title_ : pathName_;
        Application* app = Application::Instance();
        path = RunFileDialog(request, app ? app->GetMainFrame() : nullptr);
        if (path.empty())
            return false;
    }
    // A failed save returns before SetPathName, so the old path and title stay.
    if (!OnSaveDocument(path))
        return false;
    if (replace)
        SetPathName(path);
    return true;
}

void Document::ReportSaveLoadException(const std::string& path, const std::exception* e, bool saving,
                                       unsigned defaultId)
{
    unsigned id = defaultId ? defaultId : saving ? kFailedToSaveString : kFailedToOpenString;
    ShowMessage(id, {path});
}

void Document::EnableFileCommands()
{
    OnCommand(kCmdFileClose, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
    OnCommand(kCmdFileSave, [this] { DoFileSave(); });
    OnCommand(kCmdFileSaveAs, [this] { DoSave({}); });
}

bool Document::CanCloseFrame(ChildFrame* frame)
{
    // One view in another frame is enough to keep the document open, so nothing is asked.
    for (View* v : views_)
        if (v->GetParentFrame() != frame)
            return true;
    return SaveModified();
}

bool Document::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    if (HandleOwn(id, phase, update))
        return true;
    return template_ && template_->OnCmdMsg(id, phase, update);
}

} // namespace platform
