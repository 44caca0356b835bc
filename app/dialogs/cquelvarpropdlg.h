#pragma once
// The "Property" dialog of one picture file: the values come from its
// document file (name, size, format, colour mode, pixel size, date, path,
// camera maker and model) and the preview is the thumbnail stored in the
// file, else one decoded from the picture.
#include "cquelvarpropertiesdlg.h"

class GQXDocumentFile;

class CQuelvarPropDlg : public CQuelvarPropertiesDlg {
public:
    // file is borrowed; the contact sheets pass their selected picture.
    CQuelvarPropDlg(GQXDocumentFile& file, bool editable, QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // The format's text of a file-type code; empty for other codes.
    static QString FormatText(uint32_t fileType);
    // The colour-depth text of a colour mode (palette entries for Indexed).
    static QString ColorDepthText(uint32_t mode, int paletteEntries);
    // "%dK" of a byte count, rounded up.
    static QString FileSizeText(uint32_t bytes);

private:
    GQXDocumentFile& file_;
};

// The properties command of the contact sheets: the dialog, modal.
void ShowPictureProperties(GQXDocumentFile& file, QWidget* parent = nullptr);
