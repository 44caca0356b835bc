#pragma once
// "Not Enough Data for High Quality Print": a picture whose crop is too small
// for a print size, or whose colour depth is too poor, with its thumbnail and
// the question. Remove answers 1, Print Anyway 5, Cancel Order (and Escape)
// 2. The depth form (mode 1) has no Print Anyway.
#include <QDialog>
#include <QImage>

class GQXDocumentFile;

class QuelvarPrintRuleDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 1267;
    static constexpr int kRemove = 1;
    static constexpr int kCancelOrder = 2;
    static constexpr int kPrintAnyway = 5;

    QuelvarPrintRuleDlg(int mode, GQXDocumentFile* item, const QString& message, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void OnPrintAnyway() { done(kPrintAnyway); }
    void reject() override { done(kCancelOrder); }
    // The thumbnail shown, null when the picture has none.
    const QImage& Preview() const { return preview_; }

private:
    QImage preview_;
};

// The item's thumbnail (stored in its file, else made from the picture) as a
// QImage; null when there is none.
QImage ItemThumbnail(GQXDocumentFile* item);
