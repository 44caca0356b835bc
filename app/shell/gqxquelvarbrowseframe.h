#pragma once
// What the disk and camera browse frames share: an MDI child without close,
// minimise and restore, split into the tree's place on the left and the
// thumbnail sheet (in a GQXViewContainer) on the right; it remembers the
// tree's width ("Settings"/"SplitInfo", five fields, written when it is asked
// to close) and its placement ("IndexPos", written when it goes after it was
// painted). The sheet's document is the frame's own.
#include "framework/app/gqxdocframewindow.h"

#include <string>

class GQXContactSheet;
class GQXContactSheetDocument;
class GQXViewContainer;
class QSplitter;

class GQXQuelvarBrowseFrame : public GQXDocFrameWindow {
public:
    static constexpr int kMinTreeWidth = 100;

    ~GQXQuelvarBrowseFrame() override;

    // Puts the folder tree (or the camera tree) into the left column.
    void SetTreeView(QWidget* tree);
    QWidget* TreeView() const { return tree_; }
    GQXContactSheetDocument* Document() const { return document_; }
    // The right column's container; null when the content came whole.
    GQXViewContainer* Container() const { return container_; }
    QSplitter* Splitter() const { return splitter_; }
    bool Painted() const { return painted_; }

    // The left column's width, from "SplitInfo" when it holds five fields, else a third of the client.
    static int TreeWidth(const std::string& splitInfo, int clientWidth);

    // The right column first, then the frame's own; nothing before the frame is made.
    bool OnCmdMsg(unsigned id, platform::CommandPhase phase, platform::CommandUpdate* update) override;
    // The splitter fills the client area.
    void RecalcLayout(bool notify = true) override;
    void PaintClient(QPainter& painter) override;

    // The program closes the frame; the user cannot.
    void CloseFrame();

protected:
    // document and sheet are taken over; the sheet becomes the document's view.
    GQXQuelvarBrowseFrame(GQXContactSheetDocument* document, GQXContactSheet* sheet);
    // A content made whole elsewhere: the tree in column 0, the sheet (already
    // document's view) and its table in column 1; commands go to the active view.
    GQXQuelvarBrowseFrame(QSplitter* content, GQXContactSheetDocument* document, GQXContactSheet* sheet);
    // Lays the columns out; call once the frame has its size.
    void PlaceColumns();

    // The user's close is ignored.
    void closeEvent(QCloseEvent* event) override;

private:
    void Arrange(GQXContactSheet* sheet);

    QSplitter* splitter_;
    QWidget* tree_;
    GQXViewContainer* container_;
    GQXContactSheetDocument* document_;
    bool painted_ = false;
    bool closing_ = false;
};
