#pragma once
// A document: the data behind one or more views, with a title, a path and a
// modified flag. Its template creates it and its frames; it deletes itself
// when its last frame closes.
#include "commandtarget.h"

#include <exception>
#include <string>
#include <vector>

namespace platform {

class ChildFrame;
class DocTemplate;
class View;

class Document : public CommandTarget {
public:
    Document() = default;
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return pathName_; }
    // Stores the path and titles the document after its file name; an absolute
    // path also enters the recent-file list when addToRecent is set.
    virtual void SetPathName(const std::string& path, bool addToRecent = true);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    DocTemplate* GetDocTemplate() const { return template_; }
    const std::vector<View*>& GetViews() const { return views_; }
    View* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
    void AddView(View* view);
    // Removing the last view closes the document.
    void RemoveView(View* view);
    // OnUpdate on every view but the sender.
    void UpdateAllViews(View* sender, long hint = 0, void* hintObject = nullptr);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    // Writes the document to path; the base only clears the modified flag.
    virtual bool OnSaveDocument(const std::string& path);
    // Closes every frame that shows the document, then deletes it.
    virtual void OnCloseDocument();
    // Asks whether the document may be discarded; false keeps it open. A
    // modified document asks the user to save it first (Yes saves, No
    // discards, Cancel keeps it open).
    virtual bool SaveModified();

    // Saves to path, or, with an empty path, to a path the save dialog asks
    // for (the template's filter); replace makes it the document's path.
    virtual bool DoSave(std::string path, bool replace = true);
    // Saves to the document's own path, asking for one when it has none.
    bool DoFileSave() { return DoSave(pathName_); }
    // Shows that path could not be opened (saving false) or saved: the string
    // id's text with the path, or the exception's own text when it has one.
    virtual void ReportSaveLoadException(const std::string& path, const std::exception* e, bool saving,
                                         unsigned defaultId);

    // The standard commands a document may route to (see EnableFileCommands).
    static constexpr unsigned kCmdFileClose = 57602;
    static constexpr unsigned kCmdFileSave = 57603;
    static constexpr unsigned kCmdFileSaveAs = 57604;
    // Texts of the standard document messages.
    static constexpr unsigned kFailedToOpenString = 61697;
    static constexpr unsigned kFailedToSaveString = 61698;
    static constexpr unsigned kAskToSaveString = 61728;
    // May the frame close? Only the last frame of a document asks SaveModified.
    virtual bool CanCloseFrame(ChildFrame* frame);
    virtual void DeleteContents() {}

    // The document, then its template.
    bool OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update) override;

protected:
    // Routes File Close, Save and Save As to this document.
    void EnableFileCommands();

private:
    friend class DocTemplate;
    friend class View;

    std::string title_;
    std::string pathName_;
    bool modified_ = false;
    bool autoDelete_ = true;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
};

} // namespace platform
