/*
 * Edits print quantities for a selection of documents and, when exactly one is selected and can be
 * read, a crop frame over its scaled picture. The caller passes values in through SetRecord before
 * the dialog is shown, because the first show event copies them into the controls. UpdateData
 * moves the typed quantities back into the members, and OnOK converts the frame from preview
 * pixels to picture pixels. GetRecord then hands the results out.
 */
#include "quelvaritemdetaildlg.h"

#include "dialogcontrols.h"

#include "app/orders/orderlist.h"
#include "framework/widgets/gqximagepreview.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Indexed by print size, in step with kEditLabels, edits_ and quantities_; reordering one means
// reordering them all.
constexpr int kEditIds[kPrintSizeCount] = {1820, 1821, 1822, 1823};
const char* const kEditLabels[kPrintSizeCount] = {"3.5 x 5  Print", "4  x  6  Print", "5  x 7   Print",
                                                   "8 x 12  Print"};
constexpr int kFileNameId = 2087;
constexpr int kPreviewId = 2069;
constexpr int kSeveralId = 2116;
constexpr int kCannotDisplayId = 2117;
constexpr uint32_t kMaxQuantity = 99;

// v * num / den to the nearest whole number, halves upward.
int16_t Scaled(int v, int num, int den) { return int16_t(std::floor(double(v) * num / den + 0.5)); }

} // namespace

// Builds the controls only. The picture is loaded and the quantities are filled in by InitDialog,
// so SetRecord can still be called in between.
QuelvarItemDetailDlg::QuelvarItemDetailDlg(QWidget* parent, const std::vector<GQXDocumentFile*>& selection,
                                           bool promotion)
    : GQCDialog(kTemplateId, parent), selection_(selection), promotion_(promotion)
{
    setWindowTitle(QStringLiteral("Item Details"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    fileName_ = Named(new QLabel, kFileNameId);
    left->addWidget(fileName_);
    previewArea_ = new QWidget;
    // The area keeps its fixed size and has no layout, so InitDialog can shrink and move the
    // preview inside it without disturbing the rest of the dialog.
    previewArea_->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview_ = Named(new GQXImagePreview(previewArea_), kPreviewId);
    preview_->setGeometry(0, 0, kPreviewWidth, kPreviewHeight);
    several_ = Named(new QLabel(QStringLiteral("Multiple Images Chosen"), previewArea_), kSeveralId);
    cannotDisplay_ = Named(new QLabel(QStringLiteral("Can not display"), previewArea_), kCannotDisplayId);
    several_->move(90, 90);
    cannotDisplay_->move(100, 115);
    several_->hide();
    cannotDisplay_->hide();
    left->addWidget(previewArea_);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    for (int s = 0; s < kPrintSizeCount; ++s) {
        edits_[s] = Named(new QLineEdit, kEditIds[s]);
        edits_[s]->setMaxLength(2);
        edits_[s]->setFixedWidth(40);
        form->addRow(QString::fromUtf8(kEditLabels[s]), edits_[s]);
    }
    right->addLayout(form);
    right->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    right->addWidget(buttons);
    layout->addLayout(right);
}

// The body runs before picture_ is released, while Qt would delete the child widgets only later,
// in the base destructor. Deleting the preview here also takes it out of its parent, so it isn't
// deleted twice.
QuelvarItemDetailDlg::~QuelvarItemDetailDlg()
{
    // The preview borrows the picture: it goes first.
    delete preview_;
}

void QuelvarItemDetailDlg::SetRecord(const OrderListRecord& record)
{
    quantities_ = record.quantities;
    crop_ = record.crop;
    frame_ = record.frame;
}

// With several pictures the record keeps its own crop and frame, so one set of quantities can be
// applied to each without overwriting them.
void QuelvarItemDetailDlg::GetRecord(OrderListRecord* record, bool several) const
{
    record->quantities = quantities_;
    if (!several) {
        record->crop = crop_;
        record->frame = frame_;
    }
}

// The checks run in order and stop at the first failure; a result of 0 counts as success. picture_
// is set only after the pixels are read, so a non-null picture_ means a complete image.
bool QuelvarItemDetailDlg::LoadPicture()
{
    auto* document = dynamic_cast<GQMImageDoc*>(selection_.front());
    auto image = std::make_unique<GQXMemoryImage>();
    if (!document || document->ReadHeader(nullptr) != 0 || document->CreateImage(image.get()) != 0 ||
        document->ReadImage(image.get(), nullptr) != 0)
        return false;
    picture_ = std::move(image);
    return true;
}

void QuelvarItemDetailDlg::InitDialog()
{
    // Showing the dialog again after it was hidden must not overwrite what the user has typed or
    // dragged.
    if (initialised_)
        return;
    initialised_ = true;
    // An empty selection takes the other branch too, so front() is reached only when there is an
    // element.
    if (selection_.size() == 1) {
        fileName_->setText(QString::fromStdString(ItemFileName(selection_.front())));
        if (LoadPicture()) {
            int w = picture_->Width();
            int h = picture_->Height();
            // Shrunk to the picture's aspect, then centred horizontally and at the bottom.
            int pw = kPreviewWidth;
            int ph = kPreviewHeight;
            // Cross-multiplying compares the aspect ratios without division. A 600 x 400 picture
            // gives 135000 > 120000, so it takes the full width 300 and height 200, at x 0, y 25.
            // A 400 x 600 one takes the full height 225 and width 150, at x 75, y 0. The minimum
            // of 1 matters for extreme shapes: 10000 x 10 would round to height 0, and OnOK
            // divides by these sizes.
            if (w * kPreviewHeight > h * kPreviewWidth)
                ph = std::max<int>(1, Scaled(kPreviewWidth, h, w));
            else
                pw = std::max<int>(1, Scaled(kPreviewHeight, w, h));
            int16_t x = int16_t((kPreviewWidth - pw) / 2);
            int16_t y = int16_t(kPreviewHeight - ph);
            fitted_ = {x, y, int16_t(x + pw), int16_t(y + ph)};
            preview_->setGeometry(x, y, pw, ph);
            preview_->SetImage(picture_.get());
            preview_->SetZoom(int16_t(pw), int16_t(w), false);
            // A frame with a zero right or bottom, or a bottom of -1, counts as not yet chosen.
            // The default is made from the fitted size because frames are held in preview pixels.
            if (frame_.right == 0 || frame_.bottom == 0 || frame_.bottom == -1)
                frame_ = DefaultCrop(pw, ph);
            preview_->SetFrameRect(frame_, false);
        }
    } else {
        preview_->hide();
        several_->show();
        cannotDisplay_->show();
    }
    for (int s = 0; s < kPrintSizeCount; ++s) {
        edits_[s]->setText(QString::number(quantities_[std::size_t(s)]));
        edits_[s]->setEnabled(!promotion_);
    }
}

void QuelvarItemDetailDlg::showEvent(QShowEvent* event)
{
    InitDialog();
    GQCDialog::showEvent(event);
}

// Collects the values in a local array, so one bad box leaves quantities_ entirely unchanged.
// Empty text, letters and a minus sign all fail the conversion; the offending box is then focused
// and selected for retyping.
bool QuelvarItemDetailDlg::UpdateData(bool save)
{
    if (!save)
        return true;
    std::array<uint32_t, kPrintSizeCount> quantities {};
    for (int s = 0; s < kPrintSizeCount; ++s) {
        bool number = false;
        uint32_t value = edits_[s]->text().trimmed().toUInt(&number);
        if (!number || value > kMaxQuantity) {
            platform::ShowMessage(quelvarstrings::kIntegerRange, {"0", std::to_string(kMaxQuantity)});
            edits_[s]->setFocus();
            edits_[s]->selectAll();
            return false;
        }
        quantities[std::size_t(s)] = value;
    }
    quantities_ = quantities;
    return true;
}

void QuelvarItemDetailDlg::OnOK()
{
    // Without a loaded picture the fitted size isn't set, so crop and frame stay as SetRecord gave
    // them.
    if (selection_.size() == 1 && picture_) {
        frame_ = preview_->FrameRect();
        int w = picture_->Width();
        int h = picture_->Height();
        int pw = fitted_.Width();
        int ph = fitted_.Height();
        // Each axis uses its own ratio because the fitted sides were rounded separately. For a 600
        // x 400 picture fitted to 300 x 200, a frame left of 30 becomes a crop left of 60.
        crop_ = {Scaled(frame_.left, w, pw), Scaled(frame_.top, h, ph), Scaled(frame_.right, w, pw),
                 Scaled(frame_.bottom, h, ph)};
    }
    GQCDialog::OnOK();
}
