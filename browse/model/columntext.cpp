// The details columns' texts (ContactSheetModel::FormatColumnText).
#include "contactsheetmodel.h"

#include "imagefiles/filetypecodes.h"
#include "imagefiles/gqmimagedoc.h"
#include "imagefiles/gqxdocumentfile.h"
#include "resources/quelvarstrings.h"

namespace {

bool Load(GQString& out, unsigned id)
{
    return out.LoadString(id) != 0;
}

// The cases sharing a text cannot be told apart in the column. An unlisted code gives false, and
// out stays empty as FormatColumnText left it.
bool FormatText(GQString& out, uint32_t code)
{
    switch (code) {
    case FileTypeExifJPEG:
        return Load(out, quelvarstrings::kTypeExifJpeg);
    case FileTypeExifTIFF:
        return Load(out, quelvarstrings::kTypeExifTiff);
    case FileTypeJPEG:
    case FileTypeCameraTemplate:
        return Load(out, quelvarstrings::kTypeJpeg);
    case FileTypeTIFF:
        return Load(out, quelvarstrings::kTypeTiff);
    case FileTypeBMP:
    case 0x10005:
        return Load(out, quelvarstrings::kTypeBitmap);
    default:
        return false;
    }
}

// Unlike QualityString this has an answer for any mode: one other than 0, 2, 3 and 6 shows as
// millions of colors.
unsigned DepthString(uint32_t mode)
{
    switch (mode) {
    case 0:
        return quelvarstrings::kDepthBilevel;
    case 2:
        return quelvarstrings::kDepthGray;
    case 3:
        return quelvarstrings::kDepthIndexed;
    case 6:
        return quelvarstrings::kDepth16Colors;
    default:
        return quelvarstrings::kDepthMillions;
    }
}

// Two ranges of codes, 1 to 3 and 8050 to 8053, lead to the same three texts. 0 means the code has
// no text, and the caller then reports an empty column.
unsigned QualityString(uint32_t quality)
{
    switch (quality) {
    case 1:
    case 8050:
        return quelvarstrings::kQualityEconomy;
    case 2:
    case 8051:
        return quelvarstrings::kQualityNormal;
    case 3:
    case 8052:
    case 8053:
        return quelvarstrings::kQualityFine;
    default:
        return 0;
    }
}

// Zero and values with the top bit set give no text: 0x80000000 turns negative as int32_t and is
// refused, while 7 is formatted.
bool Number(GQString& out, uint32_t value)
{
    if (int32_t(value) <= 0)
        return false;
    out.Format(quelvarstrings::kNumber, int(value));
    return !out.IsEmpty();
}

} // namespace

// The getters answer 0 for success, hence the == 0 tests. out is cleared before anything else, so
// the early exits leave it empty rather than holding the previous cell's text. Ids without a case,
// such as 6 and kPictureColumn, give false.
bool ContactSheetModel::FormatColumnText(int id, Item* item, GQString& out)
{
    out = "";
    if (!item)
        return false;
    // Null for an item that is not an image. Columns 1, 2, 5, 7 to 9, 11, 12 and 14 to 16 then
    // have no text; the others work for any item.
    GQMImageDoc* image = dynamic_cast<GQMImageDoc*>(item);
    switch (id) {
    case 0:
        return FormatText(out, item->GetFormatId());
    case 1:
        return image && Load(out, DepthString(image->GetColorMode()));
    case 2:
        if (!image)
            return false;
        out.Format(quelvarstrings::kPixelDimensions, int(image->GetWidth()), int(image->GetHeight()));
        return true;
    case 3: {
        uint32_t size = 0;
        if (item->GetFileSize(size) != 0)
            return false;
        // Rounds up to whole K: 0 gives 0, 1 and 1024 give 1, 1025 gives 2. The sum is made in 64
        // bits because adding 1023 to a size near 4 GB would wrap in 32.
        out.Format(quelvarstrings::kSizeInK, int((uint64_t(size) + 1023) / 1024));
        return true;
    }
    case 4:
        return item->GetModificationDateText(out, false) == 0 && !out.IsEmpty();
    case 5:
        return image && image->GetDateText(out, false) == 0 && !out.IsEmpty();
    case 7:
        return image && image->GetCameraId(out) == 0 && !out.IsEmpty();
    case 8:
        return image && image->GetMake(out) == 0 && !out.IsEmpty();
    case 9:
        return image && image->GetComment(out) == 0 && !out.IsEmpty();
    case 10:
        return item->GetFileName(out) == 0 && !out.IsEmpty();
    case 11: {
        // GetPanoramaInfo fills two values; only the first is shown.
        uint32_t position = 0, other = 0;
        return image && image->GetPanoramaInfo(position, other) == 0 && Number(out, position);
    }
    case 12: {
        uint32_t number = 0;
        return image && image->GetContinuousNumber(number) == 0 && Number(out, number);
    }
    case 13:
        return item->GetDirectory(out) == 0 && !out.IsEmpty();
    // Flash and macro differ only in the getter asked; any nonzero flag reads as yes.
    case 14:
    case 15: {
        uint16_t flag = 0;
        if (!image || (id == 14 ? image->GetFlash(flag) : image->GetMacro(flag)) != 0)
            return false;
        return Load(out, flag ? quelvarstrings::kYes : quelvarstrings::kNo);
    }
    case 16: {
        uint32_t quality = 0;
        if (!image || image->GetQuality(quality) != 0)
            return false;
        unsigned string = QualityString(quality);
        return string != 0 && Load(out, string);
    }
    case 17: {
        bool readOnly = false;
        if (item->GetReadOnly(readOnly) != 0)
            return false;
        return Load(out, readOnly ? quelvarstrings::kYes : quelvarstrings::kNo);
    }
    default:
        return false;
    }
}
