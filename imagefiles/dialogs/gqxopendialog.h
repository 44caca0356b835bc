#pragma once
// The program's open dialog: Qt's file dialog (never the desktop's own, so
// that our controls sit in its layout) with a live preview of the selected
// picture beside the list. Every selection becomes a document file made by
// the file-type registry; the preview shows its stored thumbnail, or the
// placeholder's diagonals, at once, and once the selection has stayed for
// twice the double-click time a background decode makes a thumbnail that
// then replaces them. Run hands the last document file to the caller.
#include "imagefiles/gqmthumbnailgenerator.h"
#include "imagefiles/gqxdocumentfile.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

class QFrame;
class QPainter;
class QRect;
class QWidget;

class GQXOpenDialog : public GQMThumbnailGenerator {
public:
    static constexpr int kPreviewFrameId = 13579;
    // The preview frame's side in pixels: the 160 box and a 2-pixel margin.
    static constexpr int kPreviewSide = 164;

    GQXOpenDialog();
    ~GQXOpenDialog() override;

    // The file chosen, as a document file the caller owns; null when the user
    // cancelled or the file is of no registered type (after saying so).
    std::unique_ptr<GQXDocumentFile> Run(uint32_t mask, QWidget* owner = nullptr);

    // While Run shows it: the dialog, the preview frame and the document file of the selection.
    QFileDialog* Dialog() const { return dialog_; }
    QFrame* PreviewFrame() const { return preview_; }
    GQXDocumentFile* CurrentDocumentFile() const { return file_.get(); }
    // The "description|patterns|" pairs of the type list for mask, the last one
    // "All application files" with every type's pattern; empty without types.
    static std::string BuildFilter(uint32_t mask);

protected:
    void OnThumbnailDone(GQXDocumentFile* file) override;
    void PostToUiThread(std::function<void()> call) override;

private:
    class PreviewFrameWidget;
    void AddControls(QFileDialog& dialog);
    void OnSelectionChanged(const QString& path);
    void OnPreviewTimer();
    void PaintPreview(QPainter& painter, const QRect& frame);
    void DropDocumentFile();
    void MakeDocumentFile(const std::string& path);
    void RestartPreviewTimer();

    uint32_t mask_ = 0;
    std::string selectedPath_;
    std::unique_ptr<GQXDocumentFile> file_;
    // Set when the preview timer fires; a decode starts only then.
    bool previewDue_ = false;
    // A decode of the selection has run: one is enough.
    bool decodeTried_ = false;
    QTimer previewTimer_;
    QPointer<QFileDialog> dialog_;
    QFrame* preview_ = nullptr;
    // Lives on the UI thread: what the worker posts is run through it, and
    // dropped once it is gone.
    std::unique_ptr<QObject> uiThread_;
};
