#pragma once
// A document template: makes the documents of one kind, with their frames and
// views, and keeps the list of its open documents.
#include "commandtarget.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class ChildFrame;
class Document;
class View;

class DocTemplate : public CommandTarget {
public:
    using DocumentFactory = std::function<Document*()>;
    using FrameFactory = std::function<ChildFrame*()>;
    using ViewFactory = std::function<View*()>;

    DocTemplate(unsigned resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~DocTemplate() override;

    unsigned ResourceId() const { return resourceId_; }

    // The parts of the template's document string (string resourceId, parts
    // separated by newlines), in this order.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    std::string GetDocString(DocStringIndex index) const;

    // A new document (path null) or one opened from path, in a new frame;
    // null when the document could not be made or opened (nothing is left behind).
    virtual Document* OpenDocumentFile(const char* path, bool makeVisible = true);

    const std::vector<Document*>& GetDocuments() const { return documents_; }
    void AddDocument(Document* document);
    void RemoveDocument(Document* document);
    // Asks every modified document; false when one of them refuses.
    bool SaveAllModified();
    void CloseAllDocuments();

    // A new frame with its view for the document, inside the main frame (or,
    // for a top-level frame, owned by it).
    ChildFrame* CreateNewFrame(Document* document);

protected:
    // A new document's title: the document name and the next number ("Nvq1",
    // "Nvq2", ...); a document may give itself another one as it starts.
    virtual void SetDefaultTitle(Document* document);

private:
    unsigned resourceId_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::vector<Document*> documents_;
    int untitledCount_ = 0;
};

} // namespace platform
