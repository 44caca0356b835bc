/*
 * Collects what a document file can tell about itself and passes it as texts to the base dialog,
 * which puts them into the labels. A query that returns 0 has succeeded, and only then is its
 * value set; after a failure the text stays empty and the base decides what to show. Colour depth
 * and pixel size need an image document, camera details need one in an editable dialog, and the
 * location needs only the latter.
 */
#include "cquelvarpropdlg.h"

#include "qttext.h"

#include "app/orderdialogs/quelvarprintruledlg.h"
#include "imagefiles/filetypecodes.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/image/colourmode.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

CQuelvarPropDlg::CQuelvarPropDlg(GQXDocumentFile& file, bool editable, QWidget* parent)
    : CQuelvarPropertiesDlg(editable, parent), file_(file)
{
}

QString CQuelvarPropDlg::FormatText(uint32_t fileType)
{
    switch (fileType) {
    case FileTypeExifJPEG:
        return platform::ResourceText(quelvarstrings::kTypeExifJpeg);
    case FileTypeExifTIFF:
        return platform::ResourceText(quelvarstrings::kTypeExifTiff);
    case FileTypeJPEG:
    case FileTypeCameraTemplate:
        return platform::ResourceText(quelvarstrings::kTypeJpeg);
    case FileTypeTIFF:
        return platform::ResourceText(quelvarstrings::kTypeTiff);
    case FileTypeBMP:
    case 0x10005:
        return platform::ResourceText(quelvarstrings::kTypeBitmap);
    // The base dialog shows its not-available text for an empty format, so an unknown code looks
    // the same as a failed query.
    default: return {};
    }
}

QString CQuelvarPropDlg::ColorDepthText(uint32_t mode, int paletteEntries)
{
    switch (mode) {
    case ModeBilevel:
        return platform::ResourceText(quelvarstrings::kDepthBilevel);
    case ModeGray:
        return platform::ResourceText(quelvarstrings::kDepthGray);
    // Exactly 16 palette entries get their own text; any other count, including the 0 passed for a
    // missing palette, gets the general indexed one.
    case ModeIndexed:
        return platform::ResourceText(paletteEntries == 16 ? quelvarstrings::kDepth16Colors
                                                           : quelvarstrings::kDepthIndexed);
    case ModeRGB16:
        return platform::ResourceText(quelvarstrings::kDepth32768Colors);
    default:
        return platform::ResourceText(quelvarstrings::kDepthMillions);
    }
}

QString CQuelvarPropDlg::FileSizeText(uint32_t bytes)
{
    // Adding 1023 before dividing rounds up: 1 byte gives 1, 1024 give 1, 1025 give 2, and 0 stays
    // 0. The sum is made in 64 bits because it would wrap for sizes near the 32-bit limit.
    GQString text;
    text.Format(quelvarstrings::kSizeInK, int((uint64_t(bytes) + 1023) / 1024));
    return ToQString(text);
}

bool CQuelvarPropDlg::OnInitDialog()
{
    SetPreview(ItemThumbnail(&file_));
    GQString name;
    if (file_.GetFileName(name) == 0)
        SetName(ToQString(name));
    uint32_t bytes = 0;
    if (file_.GetFileSize(bytes) == 0)
        SetFileSize(FileSizeText(bytes));
    uint32_t type = 0;
    if (file_.QueryFormatId(type) == 0)
        SetFormat(FormatText(type));
    // Other kinds of document skip this block, leaving colour depth, pixel size and camera texts
    // empty.
    if (auto* image = dynamic_cast<GQMImageDoc*>(&file_)) {
        uint32_t mode = 0;
        if (image->QueryColorMode(mode) == 0) {
            const GQPalette* palette = image->GetPalette();
            SetColorDepth(ColorDepthText(mode, palette ? palette->Count() : 0));
        }
        // QuerySize hands back the height first, while the text takes the width first. A zero side
        // counts as unknown.
        uint16_t height = 0;
        uint16_t width = 0;
        if (image->QuerySize(height, width) == 0 && width > 0 && height > 0) {
            GQString size;
            size.Format(quelvarstrings::kPixelDimensions, int(width), int(height));
            SetPixelSize(ToQString(size));
        }
        if (IsEditable()) {
            GQString model;
            if (image->GetCameraId(model) == 0)
                SetModel(ToQString(model));
            GQString make;
            if (image->GetMake(make) == 0)
                SetManufacturer(ToQString(make));
        }
    }
    GQString date;
    if (file_.GetModificationDateText(date, false) == 0)
        SetUpdatedDate(ToQString(date));
    GQString path;
    if (IsEditable() && file_.GetPath(path) == 0)
        SetLocation(ToQString(path));
    // The base call copies the texts into the labels, so it has to come after all the setters.
    return CQuelvarPropertiesDlg::OnInitDialog();
}

// DoModal returns only once the dialog has closed, so the borrowed file must stay alive until
// then.
void ShowPictureProperties(GQXDocumentFile& file, QWidget* parent)
{
    CQuelvarPropDlg dialog(file, true, parent);
    dialog.DoModal();
}
