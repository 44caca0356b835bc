// The file-format plug-in: NVQ pictures read into and saved from an image
// host as 8-bit RGB planes, through the picture object.
#include "pluginhost.h"

#include "borrowedfile.h"
#include "dibblock.h"
#include "exportguard.h"
#include "nvqformat.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/memory.h"
#include "resources/nvqlibstrings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

const platform::StringTable& nvqlib_strings();

namespace {

using namespace nvqlibstrings;

// Gives an empty string for an unknown id, so callers never handle a null pointer.
const char* Text(unsigned id)
{
    const char* text = nvqlib_strings().Find(id);
    return text ? text : "";
}

// Each hook may be null, and is tested before it is called.
NvqPluginUi ui{nullptr, nullptr, nullptr};

// The plug-in's state between the host's calls of one operation.
struct CAdobePi {
    PluginProgressProc progressProc = nullptr;
    int done = 0;
    int total = 0;
    int step = 0; // progress units per unit the picture object reports
    CNvqFormat picture;
};

CAdobePi& Pi()
{
    // All selectors share this one object, its picture and its progress counters, so operations
    // must not overlap.
    static CAdobePi pi; // lives while the library is loaded
    return pi;
}

int ProgressAdapter(std::uint32_t done, std::uint32_t total, void* user)
{
    auto* pi = static_cast<CAdobePi*>(user);
    // Every path returns 1, and what the host's progress procedure does has no influence on the
    // answer.
    if (!pi || !pi->progressProc)
        return 1;
    // The picture object's work fills half of the bar. With 100 rows the total is 600, so 50
    // reported units give a step of 300 / 50 = 6. The step is set only by a report of 0 done,
    // which has to come first.
    if (done == 0)
        pi->step = total ? (pi->total / 2) / static_cast<int>(total) : 0;
    pi->progressProc(static_cast<std::int32_t>(done) * pi->step + pi->done, pi->total);
    return 1;
}

// Host resolutions are 16.16 fixed-point pixels per inch; pictures keep pixels per metre.
std::int32_t PixelsPerMetre(std::int32_t fixedPerInch)
{
    // 10000 / 254 is the number of inches in a metre. 72 pixels per inch give 2834.6, and adding
    // 32768 before the shift rounds this to 2835. The product needs 64 bits.
    return static_cast<std::int32_t>((std::int64_t(fixedPerInch) * 10000 / 254 + 32768) >> 16);
}

std::size_t DibRowBytes(int columns) { return static_cast<std::size_t>(DibStride(24, std::uint64_t(columns))); }

// Describes a buffer that holds one row of one plane, so neighbouring samples are 1 byte apart.
// SelectRow then chooses which row and plane it stands for.
void SetExchange(FormatRecord* r, int columns, void* buffer)
{
    r->theRect.left = 0;
    r->theRect.right = static_cast<std::int16_t>(columns);
    r->colBytes = 1;
    r->rowBytes = (r->depth * columns + 7) / 8;
    r->planeBytes = 0;
    r->data = buffer;
}

void SelectRow(FormatRecord* r, int plane, int row)
{
    r->loPlane = r->hiPlane = static_cast<std::int16_t>(plane);
    r->theRect.top = static_cast<std::int16_t>(row);
    // The bottom edge is exclusive, so the rectangle is one row high.
    r->theRect.bottom = static_cast<std::int16_t>(row + 1);
}

// Reads just the header and tells the host the size, mode and depth. ReadContinue later takes the
// size from the same record and checks the decoded picture against it.
std::int16_t ReadStart(FormatRecord* r)
{
    CAdobePi& pi = Pi();
    try {
        nvq::BorrowedFile file(r->dataFork);
        BitmapInfo* header = nullptr;
        pi.picture.Open(file, 0);
        bool ok = pi.picture.GetHeader(header);
        // Closed before the result is examined, so the shared picture is closed after a refusal as
        // well as after a success.
        pi.picture.Close();
        if (!ok)
            return kPluginReadError;
        int width = header->bmiHeader.biWidth, height = header->bmiHeader.biHeight;
        CNvqFormat::Free(header);
        // The record stores sizes as signed 16-bit numbers, so anything above 32767 would not fit.
        if (width <= 0 || height <= 0 || width > SHRT_MAX || height > SHRT_MAX)
            return kPluginReadError;
        r->imageMode = kPluginModeRGB;
        r->imageSize = PluginPoint{static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
        r->depth = 8;
        r->planes = 3;
        return kPluginNoError;
    } catch (...) {
        return kPluginReadError;
    }
}

// Decodes the whole picture into a DIB first, then hands it to the host one row of one plane at a
// time through a single row buffer.
std::int16_t ReadContinue(FormatRecord* r)
{
    CAdobePi& pi = Pi();
    const int rows = r->imageSize.v, columns = r->imageSize.h;
    pi.done = 0;
    // Half of the total, 3 x rows, is for the picture object's work; the other half is one unit
    // for each row of each of the three planes.
    pi.total = 6 * rows;
    pi.progressProc = r->progressProc;
    BitmapInfo* header = nullptr;
    std::uint8_t* bits = nullptr;
    try {
        nvq::BorrowedFile file(r->dataFork);
        pi.picture.Open(file, 0);
        bool ok = pi.picture.GetBitsAndHeader(header, bits, ProgressAdapter, &pi, 0);
        pi.picture.Close();
        if (!ok)
            return kPluginReadError;
    } catch (...) {
        // header starts as null, so after an exception it is freed only if the picture object had
        // already set it.
        if (header)
            CNvqFormat::Free(header);
        return kPluginReadError;
    }
    // The picture must still be the one read start announced.
    if (header->bmiHeader.biWidth != columns || header->bmiHeader.biHeight != rows ||
        header->bmiHeader.biBitCount != 24) {
        CNvqFormat::Free(header);
        return kPluginReadError;
    }
    // Moves to the halfway mark whatever the decoder last reported, so the plane loop ends exactly
    // at the total.
    pi.done = pi.total / 2;
    const std::size_t stride = DibRowBytes(columns);
    auto* buffer = static_cast<std::uint8_t*>(platform::Allocate(stride));
    if (!buffer) {
        CNvqFormat::Free(header);
        return kPluginOutOfMemory;
    }
    SetExchange(r, columns, buffer);
    for (int plane = 0; plane < 3; ++plane) {
        for (int row = 0; row < rows; ++row) {
            SelectRow(r, plane, row);
            // DIB rows run from bottom to top, so with 100 rows the host's row 0 is DIB row 99.
            // Pixels are stored blue, green, red, so plane 0, red, is at offset 2.
            const std::uint8_t* dibRow = bits + std::size_t(rows - 1 - row) * stride;
            for (int x = 0; x < columns; ++x)
                buffer[x] = dibRow[3 * x + 2 - plane];
            if (pi.progressProc)
                pi.progressProc(pi.done, pi.total);
            ++pi.done;
            // The row must be complete in the buffer before this call, because the next pass
            // overwrites it. The result is not examined here, unlike in WriteStart.
            if (r->advanceState)
                r->advanceState();
        }
    }
    // Cleared before the release, so the record does not keep a pointer to freed memory.
    r->data = nullptr;
    platform::Release(buffer);
    CNvqFormat::Free(header);
    return kPluginNoError;
}

// Takes three eighths of the raw size plus 44 bytes: 100 x 100 in 3 planes gives 30044 x 3 / 8 =
// 11266. The result is capped at the largest 32-bit value.
void EstimateStart(FormatRecord* r)
{
    // Wide arithmetic: large pictures would overflow 32 bits.
    std::int64_t bytes = (std::int64_t(r->imageSize.h) * r->planes * r->imageSize.v + 44) * 3 / 8;
    r->minDataBytes = r->maxDataBytes = static_cast<std::int32_t>(std::min<std::int64_t>(bytes, INT32_MAX));
}

// The reverse of ReadContinue: collects all planes from the host into a DIB, then saves that DIB
// in one call.
std::int16_t WriteStart(FormatRecord* r)
{
    CAdobePi& pi = Pi();
    const int rows = r->imageSize.v, columns = r->imageSize.h;
    pi.done = 0;
    pi.total = 6 * rows;
    pi.progressProc = r->progressProc;
    if (r->planes * r->depth != 24) {
        if (ui.showMessage)
            ui.showMessage(Text(kNot24Bit), Text(kReaderName), ui.context);
        return kPluginWriteError;
    }
    if (rows <= 0 || columns <= 0)
        return kPluginWriteError;
    const std::size_t stride = DibRowBytes(columns);
    auto* buffer = static_cast<std::uint8_t*>(platform::Allocate(stride));
    // The DIB is tried only once the row buffer exists, so a null header covers the failure of
    // either allocation.
    BitmapInfo* header = buffer ? nvq::AllocateDib(columns, rows, 24, PixelsPerMetre(r->imageHRes),
                                                   PixelsPerMetre(r->imageVRes))
                                : nullptr;
    if (!header) {
        platform::Release(buffer);
        return kPluginOutOfMemory;
    }
    std::uint8_t* bits = nvq::DibBits(header);
    SetExchange(r, columns, buffer);
    for (int plane = 0; plane < 3; ++plane) {
        for (int row = 0; row < rows; ++row) {
            SelectRow(r, plane, row);
            // The call comes before the copy, since here the host fills the buffer. A nonzero
            // answer ends the save, and both allocations are released before returning.
            if (r->advanceState && r->advanceState() != 0) {
                r->data = nullptr;
                platform::Release(buffer);
                CNvqFormat::Free(header);
                return kPluginWriteError;
            }
            std::uint8_t* dibRow = bits + std::size_t(rows - 1 - row) * stride;
            for (int x = 0; x < columns; ++x)
                dibRow[3 * x + 2 - plane] = buffer[x];
            if (pi.progressProc)
                pi.progressProc(pi.done, pi.total);
            ++pi.done;
        }
    }
    r->data = nullptr;
    platform::Release(buffer);
    std::int16_t result = kPluginNoError;
    try {
        nvq::BorrowedFile file(r->dataFork);
        pi.picture.Open(file, 0x1001);
        // done now stands at 3 x rows, half of the total, so the adapter's reports continue from
        // there through the second half.
        bool saved = pi.picture.SaveBitsAndHeader(header, bits, ProgressAdapter, &pi, 3, 75, 0, 0);
        pi.picture.Close();
        if (!saved)
            result = kPluginWriteError;
    } catch (...) {
        result = kPluginWriteError;
    }
    // Reached after success, refusal and exception alike, so the DIB is freed once on each of
    // these paths.
    CNvqFormat::Free(header);
    pi.done = pi.total = 0;
    return result;
}

std::int16_t FilterFile(FormatRecord* r)
{
    if (!r->fileSpec)
        return kPluginCannotOpenFile;
    // The name is a Pascal string: byte 0 holds the length and the text follows without relying on
    // a terminator.
    std::string path(reinterpret_cast<const char*>(r->fileSpec->name + 1), r->fileSpec->name[0]);
    // The value 0xFFFFFFFF also has bit 0 set, so it has to be ruled out separately before the bit
    // is tested.
    std::uint32_t flags = CNvqFormat::IsNvqFile(path.c_str());
    // A file that cannot be read is not passed on to fail later.
    return flags != 0xFFFFFFFFu && (flags & 1) ? kPluginNoError : kPluginCannotOpenFile;
}

void About()
{
    // The array lives only during the call, so a hook that needs the lines later must copy the
    // pointers.
    const char* lines[] = {Text(kAboutTitle), Text(kAboutVersion), Text(kAboutNotice), Text(kAboutText)};
    if (ui.showAbout)
        ui.showAbout(lines, 4, ui.context);
}

// The answer of a selector; result is what the host set, kept by the phases with nothing to do.
std::int16_t Dispatch(std::int16_t selector, FormatRecord* record, std::int16_t result)
{
    switch (selector) {
    case kSelectorAbout:
        About();
        return result;
    case kSelectorReadPrepare:
    case kSelectorOptionsPrepare:
    case kSelectorEstimatePrepare:
    case kSelectorWritePrepare:
        record->maxData = 0;
        return result;
    case kSelectorReadStart:
        return ReadStart(record);
    case kSelectorReadContinue:
        return ReadContinue(record);
    case kSelectorOptionsStart:
        record->data = nullptr; // no options
        return result;
    case kSelectorEstimateStart:
        EstimateStart(record);
        return kPluginNoError;
    case kSelectorWriteStart:
        return WriteStart(record);
    case kSelectorFilterFile:
        return FilterFile(record);
    default: // the finish and continue phases that have nothing to do
        return result;
    }
}

} // namespace

// The structure is copied, so the caller need not keep it, but the context and functions it names
// must stay valid. Null removes all hooks.
extern "C" NVQ_API void NVQ_SetPluginUi(const NvqPluginUi* hooks) { ui = hooks ? *hooks : NvqPluginUi{}; }

extern "C" NVQ_API void NVQ_AdobeEntry(std::int16_t selector, FormatRecord* record, std::intptr_t*,
                                       std::int16_t* result)
{
    if (!result)
        return;
    // As an unsigned number a negative selector becomes large, -1 for instance 65535, so one
    // comparison refuses both ends of the range.
    if (static_cast<std::uint16_t>(selector) > kSelectorFilterFile) {
        *result = kPluginBadParameters;
        return;
    }
    // Only the about selector works without a record; the handlers of other selectors read or
    // write it without checking.
    if (!record && selector != kSelectorAbout) {
        *result = kPluginBadParameters;
        return;
    }
    // Nothing thrown reaches the host: a selector that fails that way answers as a bad call.
    *result = nvq::Guarded(std::int16_t(kPluginBadParameters), [&] { return Dispatch(selector, record, *result); });
}
