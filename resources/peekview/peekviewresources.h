#pragma once
// Peekview's resources: the string table, menus, tool bar and dialogs.

namespace platform {
class StringTable;
}

namespace peekview {

constexpr unsigned kMainFrameResource = 2;
constexpr unsigned kDocumentResource = 3;

// Registers the menus and the tool bar and makes Peekview's string table current.
void RegisterResources();

} // namespace peekview

const platform::StringTable& peekview_strings();

namespace peekview {

// Texts of the string table that the code shows.
enum StringId : unsigned {
    kDibTooLargeString = 4,
    kNotNvqString = 200,
    kOpenImageString,
    kGetImageFileNameString,
    kSharpenedString,
    kInfoCaptionString,
    kGetDibHandleString,
    kGetThumbnailString,
    kGetBitsString,
    kGetCaptionString,
    kGetDescriptionString,
    kGetSoundString,
    kCloseImageString,
    kErrorReadingString,
    kSaveDibString,
    kSaveBitsString,
    kSetCaptionString,
    kSetDescriptionString,
    kSetSoundString,
    kErrorWritingString,
    kRotateJpegFailedString,
    kRotateNvqFailedString,
    kConvertFailedString,
    kErrorCaptionString,
    kClassSoundPathString,
    kJpegFilterString,
    kNvqFilterString,
    kBadClipboardString,
    kReplaceFailedString,
    kOutOfMemoryString,
    kRotateJpegRefusedString,
    kRotateNvqRefusedString,
    kConvertRefusedString,
};

} // namespace peekview
