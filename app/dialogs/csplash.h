#pragma once
// The About box: the program's own picture (raw resource "JPG" 1266, decoded
// with the program's JPEG document file), the version text and OK. Its size
// follows the picture: the picture takes the placeholder's place, and the
// version text and OK keep their distances below it, OK under its right edge.
#include <QDialog>

#include <memory>

class GQXBitmapImage;
class QLabel;
class QPushButton;

class CSplash : public QDialog {
public:
    static constexpr unsigned kTemplateId = 106;
    static constexpr int kVersionId = 407;
    static constexpr int kPlaceholderId = 403;
    static constexpr const char* kPictureType = "JPG";
    static constexpr unsigned kPictureId = 1266;

    // version: the program's version text.
    CSplash(const QString& version, QWidget* parent = nullptr);
    ~CSplash() override;

    // Finds and decodes the picture and lays the box out; false when the
    // resource is missing. A picture that cannot be decoded leaves the box
    // at its template's size, with nothing drawn.
    bool OnInitDialog();
    // Initialises and runs the box; -1, with nothing shown, when initialising failed.
    int DoModal();

    // The decoded picture, null when decoding failed.
    const GQXBitmapImage* Picture() const { return picture_.get(); }
    QRect PictureRect() const { return pictureRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString version_;
    std::unique_ptr<GQXBitmapImage> picture_;
    QRect pictureRect_;
    QLabel* versionText_;
    QLabel* placeholder_;
    QPushButton* ok_;
};
