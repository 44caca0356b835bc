#pragma once
// "Item Details": the prints wanted per size of the selected pictures and,
// when one picture is selected, its crop, chosen by dragging a 3:2 (or 2:3)
// frame over the picture's preview. With several pictures selected only the
// quantities change.
#include "app/orders/orderlistfile.h"
#include "framework/text/gqrect.h"
#include "framework/widgets/gqcdialog.h"

#include <memory>
#include <vector>

class GQXDocumentFile;
class GQXImagePreview;
class GQXMemoryImage;
class QLabel;
class QLineEdit;

class QuelvarItemDetailDlg : public GQCDialog {
public:
    static constexpr unsigned kTemplateId = 1248;
    // The preview control's first rectangle.
    static constexpr int kPreviewWidth = 300;
    static constexpr int kPreviewHeight = 225;

    QuelvarItemDetailDlg(QWidget* parent, const std::vector<GQXDocumentFile*>& selection, bool promotion);
    ~QuelvarItemDetailDlg() override;

    // Quantities, crop and frame in.
    void SetRecord(const OrderListRecord& record);
    // Quantities out, and crop and frame unless several.
    void GetRecord(OrderListRecord* record, bool several) const;

    // Lays out the preview and fills the controls; runs once, when first shown.
    void InitDialog();
    bool UpdateData(bool save) override;
    void OnOK() override;

    GQXImagePreview* Preview() const { return preview_; }
    // The picture's fitted place in the preview's first rectangle.
    const GQRect& PreviewRect() const { return fitted_; }
    bool SeveralSelected() const { return selection_.size() != 1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool LoadPicture();

    std::vector<GQXDocumentFile*> selection_;
    bool promotion_;
    bool initialised_ = false;
    std::array<uint32_t, kPrintSizeCount> quantities_ {};
    GQRect crop_;
    GQRect frame_;
    std::unique_ptr<GQXMemoryImage> picture_;
    GQRect fitted_;
    QLineEdit* edits_[kPrintSizeCount] = {};
    QLabel* fileName_ = nullptr;
    QLabel* several_ = nullptr;
    QLabel* cannotDisplay_ = nullptr;
    QWidget* previewArea_ = nullptr;
    GQXImagePreview* preview_ = nullptr;
};
