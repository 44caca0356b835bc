#pragma once
// "Property": what is known about one picture file, as texts with a
// preview: name, format, colour depth, pixel size, file size, date of last
// change, location, and the camera's maker and model. A value left empty
// shows "n/a". Derived dialogs fill the values through the setters before
// the dialog initialises.
#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;

class CQuelvarPropertiesDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 131;
    static constexpr int kNameId = 1001;
    static constexpr int kFormatId = 1002;
    static constexpr int kColorDepthId = 1003;
    static constexpr int kPixelSizeId = 1014;
    static constexpr int kFileSizeId = 1008;
    static constexpr int kUpdatedDateId = 1009;
    static constexpr int kLocationId = 1878;
    static constexpr int kManufacturerId = 2142;
    static constexpr int kModelId = 2143;
    static constexpr int kPreviewId = 1016;

    CQuelvarPropertiesDlg(bool editable, QWidget* parent = nullptr);

    virtual void SetPreview(const QImage& preview) { preview_ = preview; }
    virtual void SetName(const QString& text) { name_ = text; }
    virtual void SetFileSize(const QString& text) { fileSize_ = text; }
    virtual void SetFormat(const QString& text) { format_ = text; }
    virtual void SetColorDepth(const QString& text) { colorDepth_ = text; }
    virtual void SetPixelSize(const QString& text) { pixelSize_ = text; }
    virtual void SetUpdatedDate(const QString& text) { updatedDate_ = text; }
    virtual void SetLocation(const QString& text) { location_ = text; }
    virtual void SetModel(const QString& text) { model_ = text; }
    virtual void SetManufacturer(const QString& text) { manufacturer_ = text; }

    // Shows the values in their controls.
    virtual bool OnInitDialog();
    int DoModal();

    bool IsEditable() const { return editable_; }
    const QImage& Preview() const { return preview_; }

private:
    bool editable_;
    QImage preview_;
    QString name_, fileSize_, format_, colorDepth_, pixelSize_, updatedDate_, location_, model_, manufacturer_;
};
