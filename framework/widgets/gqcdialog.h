#pragma once
// The base of the program's dialogs: a solid background colour or a
// background picture (drawn once over the client area, or tiled). Over a
// picture, labels, check boxes and buttons are transparent; group boxes and
// sliders keep the background colour. A dialog may also run modeless, and
// then deletes itself when it closes.
#include <QColor>
#include <QDialog>

#include <cstdint>
#include <memory>

class GQXImage;

class GQCDialog : public QDialog {
public:
    // A picture drawn once into the client area (any other mode tiles it).
    static constexpr int kImageOnce = 1;

    explicit GQCDialog(unsigned templateId = 0, QWidget* parent = nullptr);
    ~GQCDialog() override;

    // Runs modal; the dialog's result.
    virtual int DoModal();
    // Shows the dialog modeless; it deletes itself once closed.
    void ShowModeless();
    bool IsModeless() const { return modeless_; }

    // Keeps a copy of image (null: none); 0 when the copy cannot be made, else 1.
    virtual int SetBackgroundImage(const GQXImage* image, int mode);
    virtual void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue);
    const GQXImage* BackgroundImage() const { return image_.get(); }
    QColor BackgroundColor() const { return colour_; }

    // Moves the controls' values into the dialog's data; false keeps it open.
    virtual bool UpdateData(bool save) { return true; }
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Colours and transparency of the controls for the current background.
    void ColourControls();
    void End(int result);

    unsigned templateId_;
    std::unique_ptr<GQXImage> image_;
    QColor colour_;
    bool modeless_ = false;
    int mode_ = 0;
};
