/*
 * Runs a file dialog that previews the selected picture and hands the caller the document object
 * made for the chosen file. A selection change makes a new object, repaints the frame and restarts
 * a timer. Painting draws what the object already has; if that is nothing once the timer has
 * fired, painting starts a background worker, whose end brings another repaint. The worker reads
 * the same object that file_ owns, so Stop has to come before that object is deleted or given
 * away.
 */
#include "gqxopendialog.h"

#include "painterpreviewsurface.h"

#include "framework/app/gqxapplication.h"
#include "framework/files/gqxdiskfile.h"
#include "framework/text/gqrect.h"
#include "imagefiles/filetyperegistry.h"
#include "platform/docview/filedialog.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kShowThumbnailId = 13580;
constexpr int kResolutionListId = 13591;
constexpr int kResolutionLabelId = 13592;
constexpr int kClipboardId = 1139;
const char* const kUnknownFileMessage = "Unknown file type or invalid file format";
const char* const kAllFilesText = "All application files";

// The largest square centred in rect, moved in by 2 pixels on each side.
QRect PreviewSquare(const QRect& rect)
{
    // An odd difference puts the spare pixel on the left or top: 101 by 60 gives a left edge 21
    // in, 20 free on the right, and a side of 56 after the inset.
    QRect square = rect;
    if (rect.width() > rect.height()) {
        int difference = rect.width() - rect.height();
        square.setLeft(rect.left() + difference - difference / 2);
        square.setWidth(rect.height());
    } else if (rect.height() > rect.width()) {
        int difference = rect.height() - rect.width();
        square.setTop(rect.top() + difference - difference / 2);
        square.setHeight(rect.width());
    }
    return square.adjusted(2, 2, -2, -2);
}

QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

} // namespace

// The black frame the preview is drawn in; the dialog paints into it.
class GQXOpenDialog::PreviewFrameWidget : public QFrame {
public:
    PreviewFrameWidget(GQXOpenDialog& owner, QWidget* parent) : QFrame(parent), owner_(owner)
    {
        setObjectName(ControlName(kPreviewFrameId));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFixedSize(kPreviewSide, kPreviewSide);
        QPalette black = palette();
        black.setColor(QPalette::WindowText, Qt::black);
        setPalette(black);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        owner_.PaintPreview(painter, rect());
    }

private:
    GQXOpenDialog& owner_;
};

// uiThread_ belongs to the thread that runs this constructor, and PostToUiThread delivers there,
// so the object must be built on the UI thread.
GQXOpenDialog::GQXOpenDialog() : uiThread_(std::make_unique<QObject>())
{
    previewTimer_.setSingleShot(true);
    QObject::connect(&previewTimer_, &QTimer::timeout, [this] { OnPreviewTimer(); });
}

GQXOpenDialog::~GQXOpenDialog()
{
    // The worker must be gone before the document file and this object are.
    Stop();
}

// Two types with patterns P and Q give text|P|text|Q|, then the combined entry with P;Q; as its
// pattern. That entry has to be last, as Run selects filters.back(). Without types the string is
// empty and Run shows no dialog.
std::string GQXOpenDialog::BuildFilter(uint32_t mask)
{
    FileTypeList types = GetFileTypeList(mask);
    if (types.Count() == 0)
        return {};
    std::string filter, all;
    for (int i = 0; i < types.Count(); ++i) {
        std::string pattern = std::string("*") + types.GetExtension(i);
        filter += std::string(types.GetFilterText(i).IsEmpty() ? "" : types.GetFilterText(i).CStr()) + "|" +
                  pattern + "|";
        all += pattern + ";";
    }
    return filter + kAllFilesText + "|" + all + "|";
}

void GQXOpenDialog::AddControls(QFileDialog& dialog)
{
    auto* column = new QVBoxLayout;
    preview_ = new PreviewFrameWidget(*this, &dialog);
    column->addWidget(preview_);
    // Controls the dialog has but does not show.
    auto* showThumbnail = new QPushButton(QObject::tr("Show Thumbnail"), &dialog);
    showThumbnail->setObjectName(ControlName(kShowThumbnailId));
    auto* resolutionLabel = new QLabel(QObject::tr("&PCD Resolution:"), &dialog);
    resolutionLabel->setObjectName(ControlName(kResolutionLabelId));
    auto* resolutions = new QComboBox(&dialog);
    resolutions->setObjectName(ControlName(kResolutionListId));
    resolutionLabel->setBuddy(resolutions);
    for (QWidget* hidden : {static_cast<QWidget*>(showThumbnail), static_cast<QWidget*>(resolutionLabel),
                            static_cast<QWidget*>(resolutions)}) {
        column->addWidget(hidden);
        hidden->hide();
    }
    column->addStretch(1);
    // Shown, and nothing acts on it.
    auto* clipboard = new QPushButton(QObject::tr("&Clipboard"), &dialog);
    clipboard->setObjectName(ControlName(kClipboardId));
    column->addWidget(clipboard);
    // The column goes into the first free grid column and spans all rows, beside the dialog's own
    // controls.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addLayout(column, 0, grid->columnCount(), grid->rowCount(), 1);
    else if (dialog.layout())
        dialog.layout()->addItem(column);
}

std::unique_ptr<GQXDocumentFile> GQXOpenDialog::Run(uint32_t mask, QWidget* owner)
{
    DropDocumentFile();
    selectedPath_.clear();
    const std::string filter = BuildFilter(mask);
    if (filter.empty())
        return nullptr;
    // Set before the dialog runs, since a selection makes its document with this mask.
    mask_ = mask;
    GQXApplication* app = GQXApplication::Instance();
    if (!owner && app)
        owner = app->GetMainWindowHandle();
    const char* title = platform::LoadResourceString(quelvarstrings::kPictureFileTitle);
    QFileDialog dialog(owner, QString::fromUtf8(title ? title : ""),
                       app ? QString::fromStdString(app->GetCurrentFolder()) : QString());
    // AddControls needs the layout of Qt's own dialog; a native one would not show the added
    // column.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.back()); // "All application files"
    AddControls(dialog);
    QObject::connect(&dialog, &QFileDialog::currentChanged, [this](const QString& path) { OnSelectionChanged(path); });
    dialog_ = &dialog;

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    previewTimer_.stop();
    dialog_ = nullptr;
    // The frame dies with the local dialog, so a late OnThumbnailDone must find null here.
    preview_ = nullptr;
    if (accepted) {
        const std::string chosen = dialog.selectedFiles().front().toStdString();
        // The name may have been typed after the last selection.
        std::string made;
        if (file_)
            file_->GetPath(made);
        if (!file_ || made != chosen) {
            DropDocumentFile();
            MakeDocumentFile(chosen);
        }
        if (!file_)
            platform::ShowMessageText(0, kUnknownFileMessage);
        else if (app)
            app->SetCurrentFolder(chosen);
    } else {
        DropDocumentFile();
    }
    // The caller becomes the owner, so the worker must have let go of the object first. After a
    // cancel or an unknown type the result is null.
    Stop();
    return std::move(file_);
}

void GQXOpenDialog::DropDocumentFile()
{
    // Never while the worker reads it.
    Stop();
    file_.reset();
}

void GQXOpenDialog::MakeDocumentFile(const std::string& path)
{
    GQXDiskFile disk {GQPathString(path.c_str())};
    file_ = ::CreateDocumentFile(&disk, mask_, true, true);
}

void GQXOpenDialog::OnSelectionChanged(const QString& path)
{
    // The old object goes first, then both flags are cleared, so the new file gets its own wait
    // and its own decode. A folder or an empty path leaves file_ null.
    DropDocumentFile();
    selectedPath_ = path.toStdString();
    previewDue_ = false;
    decodeTried_ = false;
    if (!selectedPath_.empty() && !QFileInfo(path).isDir())
        MakeDocumentFile(selectedPath_);
    RestartPreviewTimer();
    // The stored thumbnail or the placeholder shows at once.
    if (preview_)
        preview_->update();
}

void GQXOpenDialog::RestartPreviewTimer()
{
    // Starting again resets a running countdown, so quick browsing keeps putting the decode off.
    // With a double-click interval of 400 ms the wait is 800 ms.
    previewTimer_.start(2 * QApplication::doubleClickInterval());
}

void GQXOpenDialog::OnPreviewTimer()
{
    // Just raises the flag; the decode starts from PaintPreview, which first sees whether
    // something can be drawn.
    previewDue_ = true;
    if (preview_)
        preview_->update();
}

void GQXOpenDialog::PaintPreview(QPainter& painter, const QRect& frame)
{
    if (!file_)
        return;
    const QRect square = PreviewSquare(frame);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 for edges that lie
    // one past it.
    GQRect box {int16_t(square.left()), int16_t(square.top()), int16_t(square.right() + 1),
                int16_t(square.bottom() + 1)};
    PainterPreviewSurface surface(painter);
    painter.setPen(Qt::black);
    const bool drawn = file_->DrawPreview(surface, box, false);
    // Pictures without a stored thumbnail are decoded in the background once
    // the selection has stayed; a refused start (another one runs) waits for the next paint.
    if (!drawn && previewDue_ && !decodeTried_ && (file_->GetFormatId() >> 16) == 1 && Start(file_.get(), 0, 0))
        decodeTried_ = true;
}

// decodeTried_ stays set, so the repaints from here and from the restarted timer do not decode the
// same file again.
void GQXOpenDialog::OnThumbnailDone(GQXDocumentFile*)
{
    if (preview_)
        preview_->update();
    RestartPreviewTimer();
}

// Queued even when called on the UI thread itself: the call runs later from the event loop, not
// inside the caller. Calls still waiting when uiThread_ is destroyed are dropped by Qt.
void GQXOpenDialog::PostToUiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(uiThread_.get(), std::move(call), Qt::QueuedConnection);
}
