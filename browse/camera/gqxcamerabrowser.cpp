/*
 * Builds the two panes of the camera browser and connects them: a folder chosen in the tree is
 * opened by the sheet's document. Nothing is requested from the camera tree until Start is called.
 */
#include "gqxcamerabrowser.h"

#include "gqxcameratreedoc.h"
#include "gqxcamview.h"
#include "gqxquelvarcameracontactsheet.h"
#include "gqxquelvarcameracontactsheetdocument.h"

#include <QResizeEvent>

namespace {

// The right pane: the sheet's grid and details table take its whole area,
// one of them shown at a time.
class SheetPane : public QWidget {
protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Children that are not widgets are skipped; hidden views are resized as well, so a view
        // already fits when it is switched to.
        for (QObject* child : children())
            if (auto* view = qobject_cast<QWidget*>(child))
                view->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
};

} // namespace

GQXCameraBrowser::GQXCameraBrowser(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), treeDocument_(std::make_unique<GQXCameraTreeDoc>())
{
    // Created as a child of the splitter before the pane is added, which puts the tree on the
    // left.
    tree_ = new GQXCamView(treeDocument_.get(), this);
    auto* pane = new SheetPane;
    addWidget(pane);
    document_ = new GQXQuelvarCameraContactSheetDocument;
    sheet_ = new GQXQuelvarCameraContactSheet;
    sheet_->setParent(pane);
    document_->AddView(sheet_);
    document_->OnNewDocument();
    for (QObject* child : pane->children())
        if (auto* view = dynamic_cast<GQXContactSheet*>(child))
            view->OnInitialUpdate();
    // Extra width goes to the sheet, while the tree keeps its size when the window grows.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({200, 600});
    // The callback captures this browser, which owns the tree document that holds it.
    treeDocument_->SetFolderReceiver([this](const std::string& folder) { document_->Open(folder.c_str(), false); });
}

// Defined here, where GQXCameraTreeDoc is a complete type, as the unique_ptr needs that to delete
// it.
GQXCameraBrowser::~GQXCameraBrowser() = default;

void GQXCameraBrowser::Start() { tree_->RequestFolder(""); }
