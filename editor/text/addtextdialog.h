#pragma once
// What the text tool asks of the add-text dialog: it starts from a text, a
// colour and a font, and gives back what the user chose. The program's
// dialog is GQXAddTextDialog; tests install their own.
#include "framework/text/gqstring.h"

#include <cstdint>
#include <functional>
#include <memory>

class GQXFontInfo;

class AddTextDialog {
public:
    virtual ~AddTextDialog() = default;
    // Lines end in CR LF, as an edit box gives them.
    virtual void SetText(const GQString& text) = 0;
    virtual GQString GetText() const = 0;
    virtual void SetColour(const uint8_t rgb[3]) = 0;
    virtual void GetColour(uint8_t rgb[3]) const = 0;
    // The dialog starts from the font's logical-font record.
    virtual void SetFontInfo(const GQXFontInfo& font) = 0;
    // The chosen face, size and styles into font.
    virtual void GetFontInfo(GQXFontInfo& font) const = 0;
    // True when the user pressed OK.
    virtual bool RunModal() = 0;
};

using AddTextDialogFactory = std::function<std::unique_ptr<AddTextDialog>()>;

// A new dialog: the program's, or the one a test installed (null on failure).
std::unique_ptr<AddTextDialog> NewAddTextDialog();
// Installs factory (empty: the program's dialog again).
void SetAddTextDialogFactory(AddTextDialogFactory factory);
