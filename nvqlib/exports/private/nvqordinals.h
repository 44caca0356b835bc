/*
 * Keeps a fixed table of export ordinals and turns an ordinal into the name listed for it.
 * NvqExportName walks the table from the top and hands back the stored text, so nothing is built
 * at run time and no state changes. The rows form two runs: 1 to 38 are C functions, 100 to 150
 * belong to the C++ classes. The lookup returns the name alone; a caller that means to pass it to
 * dlsym has to read the row's symbol flag from kNvqExports itself.
 */
#pragma once
// The export ordinals of the library as callers written for the original
// platform know them. Shared libraries here have no ordinals: every export is
// found by name. This table maps an ordinal to the name that stands for it:
// a C symbol for the flat and codec functions (dlsym finds it), and the
// CNvqFormat member for the class exports (reached through the C++ class).
namespace nvq {

struct NvqExport {
    // Unique within the table. The numbers 39 to 99 are not assigned.
    int ordinal;
    // A string literal: it stays valid for the whole run and must not be freed. Where symbol is
    // false it is a readable label, with parameters added to tell overloads apart, as in 108 and
    // 109, which are both GetThumbnail.
    const char* name;
    bool symbol; // a C symbol of libnvq.so
};

// Being inline, it is one table shared by the sources that include this header. The lookup does
// not depend on the ascending order, but it does need each ordinal to occur once, since a second
// row with the same number would never be reached.
inline constexpr NvqExport kNvqExports[] = {
    {1, "NVQ_AdobeEntry", true},
    {2, "NVQ_IsNvqFile", true},
    {3, "NVQ_OpenImage", true},
    {4, "NVQ_OpenImageFromFile", true},
    {5, "NVQ_OpenImageFromMem", true},
    {6, "NVQ_CloseImage", true},
    {7, "NVQ_FreeMem", true},
    {8, "NVQ_GetHeader", true},
    {9, "NVQ_GetBitsAndHeader", true},
    {10, "NVQ_GetDibHandle", true},
    {11, "NVQ_GetThumbnail", true},
    {12, "NVQ_GetThumbnailAsDib", true},
    {13, "NVQ_GetSoundData", true},
    {14, "NVQ_GetCaption", true},
    {15, "NVQ_GetDescription", true},
    {16, "NVQ_GetSound", true},
    {17, "NVQ_GetImageFileName", true},
    {18, "NVQ_SaveBitsAndHeader", true},
    {19, "NVQ_SaveDibHandle", true},
    {20, "NVQ_SetThumbnail", true},
    {21, "NVQ_SetThumbnailAsDib", true},
    {22, "NVQ_SetSoundData", true},
    {23, "NVQ_AddRotation", true},
    {24, "NVQ_SetCaption", true},
    {25, "NVQ_SetDescription", true},
    {26, "NVQ_SetSound", true},
    {27, "NVQ_SetImageFileName", true},
    {28, "NVQ_SetRollInfo", true},
    {29, "NVQ_GetRollInfo", true},
    {30, "NVQ_GetSharpening", true},
    {31, "JP_CompressExt", true},
    {32, "JP_CompressExt2", true},
    {33, "JP_ConvertJPGFormatToNVQ", true},
    {34, "JP_ConvertNVQFormatToJPG", true},
    {35, "JP_DeCompressExt", true},
    {36, "JP_DeCompressExt2", true},
    {37, "JP_TransformImageExt", true},
    {38, "JP_TransformImageExt2", true},
    {100, "CNvqException", false},
    {101, "CNvqFormat::CNvqFormat()", false},
    {102, "CNvqFormat::CNvqFormat(path, flags)", false},
    {103, "CNvqFormat::CNvqFormat(File&, flags)", false},
    {104, "CNvqFormat::CNvqFormat(data, length)", false},
    {105, "CNvqFormat::GetHeader", false},
    {106, "CNvqFormat::GetBitsAndHeader", false},
    {107, "CNvqFormat::GetDibHandle", false},
    {108, "CNvqFormat::GetThumbnail(header, bits, mask)", false},
    {109, "CNvqFormat::GetThumbnail(mask)", false},
    {110, "CNvqFormat::GetSoundData", false},
    {111, "CNvqFormat::GetCaption", false},
    {112, "CNvqFormat::GetDescription", false},
    {113, "CNvqFormat::GetSound", false},
    {114, "CNvqFormat::GetImageFileName", false},
    {115, "CNvqFormat::Open(path, flags)", false},
    {116, "CNvqFormat::Open(File&, flags)", false},
    {117, "CNvqFormat::Open(data, length)", false},
    {118, "CNvqFormat::Close", false},
    {119, "CNvqFormat::Free", false},
    {120, "CNvqFormat::IsNvqFile(path)", false},
    {121, "CNvqFormat::WhichThumbnailsStored", false},
    {122, "CNvqFormat::~CNvqFormat", false},
    {123, "CNvqFormat::CNvqFormat(dib, path, ...)", false},
    {124, "CNvqFormat::SaveBitsAndHeader", false},
    {125, "CNvqFormat::SetThumbnail(header, bits, mask)", false},
    {126, "CNvqFormat::SetThumbnail(dib, mask)", false},
    {127, "CNvqFormat::SetSoundData", false},
    {128, "CNvqFormat::AddRotation", false},
    {129, "CNvqFormat::SetCaption", false},
    {130, "CNvqFormat::SetDescription", false},
    {131, "CNvqFormat::SetSound", false},
    {132, "CNvqFormat::SetImageFileName", false},
    {133, "CNvqFormat::SaveDibHandle", false},
    {134, "CNvqFormat::IsNvqFile(File&)", false},
    {135, "CNvqFormat::IsNvqFile(data, length)", false},
    {136, "CNvqFormat::GetRollInfo", false},
    {137, "CNvqFormat::GetSharpening", false},
    {138, "CNvqFormat::SetRollInfo", false},
    {139, "CNvqFormat::RotateNvq(data, ...)", false},
    {140, "CNvqFormat::RotateNvq(File&, ...)", false},
    {141, "CNvqFormat::RotateNvq(path, ...)", false},
    {142, "CNvqFormat::RotateJpeg(path, ...)", false},
    {143, "CNvqFormat::RotateJpeg(File&, ...)", false},
    {144, "CNvqFormat::RotateJpeg(data, ...)", false},
    {145, "CNvqFormat::NvqToJpeg(path, ...)", false},
    {146, "CNvqFormat::NvqToJpeg(File&, ...)", false},
    {147, "CNvqFormat::NvqToJpeg(data, ...)", false},
    {148, "CNvqFormat::JpegToNvq(path, ...)", false},
    {149, "CNvqFormat::JpegToNvq(File&, ...)", false},
    {150, "CNvqFormat::JpegToNvq(data, ...)", false},
};

// The name for an ordinal, or null when no export has it.
inline const char* NvqExportName(int ordinal)
{
    // Linear search in which the first match wins: 105 passes the 38 C rows and 100 to 104, then
    // stops at the 44th row.
    for (const NvqExport& e : kNvqExports)
        if (e.ordinal == ordinal)
            return e.name;
    // Reached for numbers such as 0, 39 or 151, so a caller must test for null before using the
    // result as text.
    return nullptr;
}

} // namespace nvq
