/*
 * Turns what the base class receives from the scanner into files of the order. By memory,
 * BeginImage creates picture_, PutRows fills it row by row and EndImage saves it. By file,
 * GetFileSpec picks the name the source writes to and keeps it in lastPath_, from which OnFileDone
 * adds the finished file. The base class sets the order of these calls.
 */
#include "gqpaneltwainacquire.h"

#include "scanorder.h"
#include "scantargetfile.h"

#include "browse/disk/sheetcommands.h"
#include "browse/model/downloadname.h"
#include "imaging/colour/gqpalette.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <new>

int16_t GQPanelTwainAcquire::BeginImage(int16_t width, int16_t height, int16_t, int16_t, int16_t bitsPerPixel,
                                        const TW_PALETTE8* palette)
{
    // Dropped before the depth is checked, so after a refusal EndImage does not find the previous
    // picture.
    picture_.reset();
    ColourMode mode;
    if (bitsPerPixel >= 24)
        mode = ModeRGB;
    else if (bitsPerPixel == 1)
        mode = ModeBilevel;
    else if (bitsPerPixel == 8)
        mode = palette ? ModeIndexed : ModeGray;
    else
        return -1;
    picture_.reset(new (std::nothrow) GQXTmmImage);
    // Any answer but 0 makes the base class give up the picture.
    if (!picture_)
        return 3;
    // An Indexed picture keeps the source's colours.
    GQPalette colours(palette ? (palette->NumColors == 0 || palette->NumColors > 256 ? 256 : palette->NumColors) : 0);
    // The count is held to 256, the size of the Colors array: NumColors of 16 gives 16, while 0 or
    // 300 gives 256.
    if (palette)
        for (int i = 0; i < colours.Count(); ++i)
            colours.SetEntry(i, palette->Colors[i].Channel1, palette->Colors[i].Channel2, palette->Colors[i].Channel3);
    return int16_t(picture_->Create(mode, width, height, palette ? &colours : nullptr));
}

int16_t GQPanelTwainAcquire::PutRows(const uint8_t* rows, int16_t firstRow, int16_t firstColumn, int16_t rowCount,
                                     int16_t width)
{
    if (!picture_)
        return -1;
    // The last two values are ends, not sizes: one row at row 5 gives 5 and 6.
    GQRect rect {firstColumn, firstRow, width, int16_t(firstRow + rowCount)};
    return int16_t(picture_->WriteRect(const_cast<uint8_t*>(rows), 3 * int32_t(width), &rect,
                                       picture_->ColourChannels(), 1, 0));
}

// The base class also calls this after a failed start or a broken transfer, so both the picture
// and the state are tested before saving.
int16_t GQPanelTwainAcquire::EndImage()
{
    // The picture itself is saved: nothing changes it during the save or
    // uses it afterwards, so a copy of a whole scan would only cost memory.
    if (picture_ && TransferState() == kDone)
        scan::SaveAcquiredPicture(picture_.get());
    return 0;
}

int16_t GQPanelTwainAcquire::GetFileSpec(GQFileSpec*& spec, int16_t formatCode)
{
    const char* extension = formatCode == kFormatTiff ? ".tif" : formatCode == kFormatJpeg ? ".jpg" : ".bmp";
    const std::string folder = scan::DownloadFolder();
    std::string name;
    // The base class turns -3 into the message about a full folder, and other failures into the
    // one about a missing name.
    if (MakeDownloadFileName(folder, 0, name, extension) != 0)
        return -3;
    lastPath_ = GQString((folder + name).c_str());
    // The caller deletes the spec; lastPath_ stays behind for OnFileDone, which is given no path.
    spec = new GQFileSpec(lastPath_);
    return 0;
}

int16_t GQPanelTwainAcquire::OnFileDone()
{
    // A refused file is reported but still answers 0, so the source's remaining pictures are
    // transferred.
    if (!scan::JoinOrder(lastPath_.CStr()))
        platform::ShowMessage(quelvarstrings::kFilesNotAdded);
    return 0;
}
