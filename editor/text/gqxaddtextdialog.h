#pragma once
// The add-text dialog: a font chooser with a colour button and, below, the
// text box. Enter in the text box presses OK (Ctrl+Enter starts a new line).
#include "addtextdialog.h"

#include <QDialog>

class QDialogButtonBox;
class QFontDialog;
class QPlainTextEdit;
class QPushButton;

class GQXAddTextDialog : public QDialog, public AddTextDialog {
public:
    static constexpr unsigned kTemplate = 875;

    explicit GQXAddTextDialog(QWidget* parent = nullptr);

    void SetText(const GQString& text) override;
    GQString GetText() const override;
    void SetColour(const uint8_t rgb[3]) override;
    void GetColour(uint8_t rgb[3]) const override;
    void SetFontInfo(const GQXFontInfo& font) override;
    void GetFontInfo(GQXFontInfo& font) const override;
    bool RunModal() override;

    QFontDialog* Fonts() const { return fonts_; }
    QPlainTextEdit* TextBox() const { return text_; }
    QPushButton* ColourButton() const { return colourButton_; }
    QDialogButtonBox* Buttons() const { return buttons_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseColour();

    // The face asked for and the family the chooser shows for it (they
    // differ when the font system stands a metric twin in for the face).
    QString face_;
    QString shownFamily_;
    QFontDialog* fonts_;
    QPlainTextEdit* text_;
    QPushButton* colourButton_;
    QDialogButtonBox* buttons_;
    uint8_t colour_[3] = {0, 0, 0};
};
