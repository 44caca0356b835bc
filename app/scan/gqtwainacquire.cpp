/*
 * Carries a TWAIN acquisition from opening the source to shutting the session down. Acquire opens
 * the source, settles on file or memory transfer, stores the matching routines in transfer_ and
 * end_, and enables the source. OnTransferReady then runs the stored routine, which fetches
 * pictures until none is pending, and closes the session. What becomes of a picture is left to the
 * virtual hooks, from BeginImage to OnFileDone. In a memory transfer, state_, nextRow_ and the
 * buffer are shared between TransferOneImage, which asks for strips, and StoreStrip, which hands
 * their rows on.
 */
#include "gqtwainacquire.h"

#include "scantargetfile.h"
#include "twainlink.h"

#include "framework/app/errorbox.h"
#include "platform/twain/twainsource.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The object constructed last, not owned. A second object replaces the first here, and destroying
// the second leaves null rather than going back to the first.
GQTwainAcquire* current = nullptr;

// Ties a format code of this class to TWAIN's number for it. The table below has four entries, and
// the code arrays in Acquire and in the panel have four places, so a new entry means enlarging
// both.
struct FormatPair {
    int16_t code;
    TW_UINT16 twain;
};
// The order in which formats are tried and listed.
constexpr FormatPair kFormats[] = {{GQTwainAcquire::kFormatTiff, TWFF_TIFF},
                                   {GQTwainAcquire::kFormatJpeg, TWFF_JFIF},
                                   {GQTwainAcquire::kFormatBmp, TWFF_BMP},
                                   {GQTwainAcquire::kFormat158, 158}};

// TWAIN wants the source closed before the manager that opened it.
void CloseSourceAndManager()
{
    TwainCloseSource();
    TwainCloseSourceManager();
}

} // namespace

GQTwainAcquire::GQTwainAcquire() { current = this; }

GQTwainAcquire::~GQTwainAcquire()
{
    FreeBuffers();
    if (current == this)
        current = nullptr;
}

GQTwainAcquire* GQTwainAcquire::Current() { return current; }

// The defaults refuse: a class that leaves BeginTransfers as it is gets no memory transfer, and
// one that leaves GetFileSpec gets an error instead of a file.
int16_t GQTwainAcquire::BeginImage(int16_t, int16_t, int16_t, int16_t, int16_t, const TW_PALETTE8*) { return -1; }
int16_t GQTwainAcquire::BeginTransfers() { return -1; }
int16_t GQTwainAcquire::EndImage() { return -1; }
int16_t GQTwainAcquire::EndTransfers() { return -1; }
int16_t GQTwainAcquire::PutRows(const uint8_t*, int16_t, int16_t, int16_t, int16_t) { return -1; }
int16_t GQTwainAcquire::GetFileSpec(GQFileSpec*&, int16_t) { return -1; }
int16_t GQTwainAcquire::OnFileDone() { return -1; }

TW_UINT16 GQTwainAcquire::TwainFileFormat(int16_t code)
{
    for (const FormatPair& f : kFormats)
        if (f.code == code)
            return f.twain;
    // A code outside the table is passed on as if it were TWAIN's own number.
    return TW_UINT16(code);
}

std::size_t GQTwainAcquire::BufferRowBytes(int bits, int width)
{
    // Rounds the bits up to whole bytes and the bytes up to a multiple of four. 24 bits by 101
    // pixels are 2424 bits, 303 bytes, and so 304; 1 bit by 10 pixels is 2 bytes, and so 4.
    return ((std::size_t(bits) * std::size_t(width) + 7) / 8 + 3) & ~std::size_t(3);
}

std::size_t GQTwainAcquire::BufferBytes(std::size_t rowBytes, TW_UINT32 maxBufSize)
{
    if (rowBytes == 0)
        return 0;
    const std::size_t limit = std::min<std::size_t>(kBufferBytes, maxBufSize);
    // As many whole rows as fit, but at least one. With rows of 304 bytes, a limit of 1000 gives
    // 912, and a limit of 200 still gives 304.
    return std::max<std::size_t>(1, limit / rowBytes) * rowBytes;
}

bool GQTwainAcquire::Initialise(TW_HANDLE window, const char* applicationName)
{
    window_ = window;
    identity_ = platform::twain::MakeIdentity("Tarnwell", applicationName, applicationName);
    TwainSetAppIdentity(identity_, window);
    // Opens the manager once and closes it again straight away; the answer is true whether or not
    // it opened.
    if (TwainOpenSourceManager())
        TwainCloseSourceManager();
    return true;
}

bool GQTwainAcquire::FilterMessage(TW_MEMREF message, TW_HANDLE)
{
    // Without an open source TWAIN is not asked, and the caller handles the message itself.
    return TwainIsSourceOpen() && TwainProcessEvent(message);
}

bool GQTwainAcquire::QueryFileFormats(int16_t* count, int16_t* codes)
{
    if (!OpenSelectedSource())
        return false;
    // The answer is kept so that the source and the manager are closed whichever way the query
    // went. Acquire calls QueryOpenSource directly because it needs them to stay open.
    const bool result = QueryOpenSource(count, codes);
    CloseSourceAndManager();
    return result;
}

bool GQTwainAcquire::OpenSelectedSource()
{
    if (!TwainOpenSourceManager()) // the link reported it
        return false;
    // An Id left from an earlier session is cleared before the source is opened anew.
    TwainSelectedSource().Id = 0;
    if (TwainOpenSource())
        return true;
    // After a failure nothing stays open; after success the caller has to close both source and
    // manager.
    TwainCloseSourceManager();
    return false;
}

bool GQTwainAcquire::QueryOpenSource(int16_t* count, int16_t* codes)
{
    TW_UINT16 mechanism = 0;
    const bool gotMechanism = TwainGetCapability(ICAP_XFERMECH, &mechanism) == TWRC_SUCCESS;
    // Setting the file mechanism is itself the test for file transfers. The earlier mechanism is
    // put back right after, so the query leaves the source as it found it.
    const bool fileTransfers = gotMechanism && TwainSetCapability(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE) == TWRC_SUCCESS;
    if (gotMechanism)
        TwainSetCapability(ICAP_XFERMECH, TWTY_UINT16, mechanism);
    if (!fileTransfers)
        return false;
    // Without places for the list the caller learns only whether file transfers work.
    if (!count || !codes)
        return true;
    *count = 0;
    TW_UINT16 saved = 0;
    if (TwainGetCapability(ICAP_IMAGEFILEFORMAT, &saved) != TWRC_SUCCESS) {
        ReportError(-4);
        return false;
    }
    // Each format is tried by setting it, and those the source accepts are listed in table order.
    // The caller's array needs room for the whole table.
    for (const FormatPair& f : kFormats)
        if (TwainSetCapability(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, f.twain) == TWRC_SUCCESS)
            codes[(*count)++] = f.code;
    TwainSetCapability(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, saved);
    // A source that writes files, but in none of these formats, counts as having no file
    // transfers.
    return *count > 0;
}

bool GQTwainAcquire::Acquire(bool closeAfterTransfer)
{
    closeAfter_ = closeAfterTransfer;
    // One open of the source serves the format query and the transfers:
    // opening a real scanner can take seconds.
    if (!OpenSelectedSource())
        return false;
    int16_t count = 0;
    int16_t codes[4] {};
    // Memory transfers also when the source writes no file in a format of ours.
    const bool files = fileMode_ && QueryOpenSource(&count, codes);
    if (files) {
        // The list is not empty here, so codes[0] exists. If BMP is preferred and the source
        // offers TIFF and JPEG, TIFF is taken.
        chosen_ = std::find(codes, codes + count, preferred_) != codes + count ? preferred_ : codes[0];
        transfer_ = &GQTwainAcquire::TransferFiles;
        end_ = &GQTwainAcquire::EndNothing;
    } else {
        transfer_ = &GQTwainAcquire::TransferMemory;
        end_ = &GQTwainAcquire::EndMemory;
    }
    int16_t failure = 0;
    // Set again even after a successful query, since the query restored the source's earlier
    // mechanism.
    if (TwainSetCapability(ICAP_XFERMECH, TWTY_UINT16, files ? TWSX_FILE : TWSX_MEMORY) != TWRC_SUCCESS) {
        failure = -4;
    } else if (files &&
               TwainSetCapability(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TwainFileFormat(chosen_)) != TWRC_SUCCESS) {
        failure = -5;
    } else {
        OnBeforeEnable(files);
        TwainDisableSource();
        if (!TwainEnableSource())
            failure = -5;
    }
    if (failure != 0) {
        // Closed before the error box appears, so no session stays open behind it and the panel
        // can unlock.
        CloseSourceAndManager();
        ReportError(failure);
        return false;
    }
    // The source and the manager stay open from here; OnCloseRequest ends the session.
    return true;
}

void GQTwainAcquire::OnTransferReady()
{
    if (transfer_)
        (this->*transfer_)();
    // The transfer routine has fetched all it is going to, so the session ends after one ready
    // message, whether the transfer went well or not.
    OnCloseRequest();
}

void GQTwainAcquire::OnCloseRequest()
{
    // end_ is null until Acquire has chosen a way of transfer, and a close request can come
    // without one.
    if (end_)
        (this->*end_)();
    TwainShutdown();
}

void GQTwainAcquire::ReportError(int16_t code)
{
    using namespace quelvarstrings;
    int16_t box;
    switch (code) {
    case -1: box = ErrorCodeFor(kPictureNotCompleted); break;
    case -2: box = ErrorCodeFor(kScanServicesFailed); break;
    case -3: box = ErrorCodeFor(kScannerNotFound); break;
    case -4: box = ErrorCodeFor(kScannerNotOpened); break;
    case -6: box = ErrorCodeFor(kScanFileNotFinished); break;
    case -7: box = ErrorCodeFor(kScanFileNotSet); break;
    case -8: box = ErrorCodeFor(kScanFileNotWritten); break;
    case -9: box = ErrorCodeFor(kScanNoFileNameFolderFull); break;
    case -10: box = ErrorCodeFor(kScanNoFileName); break;
    // Takes -5 as well as any code not listed above.
    default: box = ErrorCodeFor(kScanSettingsRefused); break;
    }
    ShowErrorBox(box, code);
}

void GQTwainAcquire::FreeBuffers()
{
    if (buffer_) {
        platform::BlockUnlock(buffer_);
        platform::BlockFree(buffer_);
    }
    // Cleared so that a second call, such as the destructor's after a transfer, finds nothing to
    // free.
    buffer_ = nullptr;
    bufferBytes_ = nullptr;
    delete palette_;
    palette_ = nullptr;
}

bool GQTwainAcquire::EndPending(bool reset)
{
    // Starts at zero, so if the source leaves the count unfilled no further picture is expected.
    TW_PENDINGXFERS pending {};
    TwainSourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (reset) {
        TwainSourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        return false;
    }
    // TWAIN reports an unknown number of waiting pictures as all bits set, so any value but 0
    // means there are more.
    return pending.Count != 0;
}

void GQTwainAcquire::TransferMemory()
{
    if (BeginTransfers() == 0)
        while (TransferOneImage()) {
        }
}

bool GQTwainAcquire::TransferOneImage()
{
    pixelFlavor_ = 0;
    // 0 is TWPF_CHOCOLATE, where a 0 bit is black. A source that cannot tell is taken to deliver
    // that, and its rows are not inverted.
    if (TwainGetCapability(ICAP_PIXELFLAVOR, &pixelFlavor_) != TWRC_SUCCESS)
        pixelFlavor_ = 0;
    TW_SETUPMEMXFER setup {};
    info_ = {};
    if (TwainSourceCall(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS ||
        TwainSourceCall(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info_) != TWRC_SUCCESS)
        return false;
    // Only a value that is zero in both parts is replaced, each direction on its own.
    for (TW_FIX32* r : {&info_.XResolution, &info_.YResolution})
        if (r->Whole == 0 && r->Frac == 0)
            r->Whole = 64;
    // The depth the buffer is sized for, which may differ from the source's: palette pictures
    // count as 8 bits, or 32 when the palette is CMY.
    int bits = info_.BitsPerPixel;
    if (info_.PixelType == TWPT_PALETTE) {
        palette_ = new (std::nothrow) TW_PALETTE8 {};
        if (palette_)
            TwainSourceCall(DG_IMAGE, DAT_PALETTE8, MSG_GET, palette_);
        bits = palette_ && palette_->PaletteType == TWPA_CMY ? 32 : 8;
    } else if (info_.PixelType == TWPT_CMY) {
        bits = 32;
    }
    // Sizes in full width: a long row never wraps, and a buffer always holds one.
    const std::size_t size = BufferBytes(BufferRowBytes(bits, info_.ImageWidth), setup.MaxBufSize);
    buffer_ = size ? platform::BlockAlloc(size) : nullptr;
    bufferBytes_ = static_cast<uint8_t*>(platform::BlockLock(buffer_));
    // Nothing has begun yet, so no hook is called; FreeBuffers drops whichever of the two was
    // made.
    if (!bufferBytes_ || (info_.PixelType == TWPT_PALETTE && !palette_)) {
        FreeBuffers();
        return false;
    }
    nextRow_ = 0;
    plane_ = 0;
    bufferBits_ = int16_t(bits);
    failureShown_ = false;
    state_ = kRunning;
    if (BeginImage(int16_t(info_.ImageWidth), int16_t(info_.ImageLength), info_.XResolution.Whole,
                   info_.YResolution.Whole, bufferBits_, info_.PixelType == TWPT_PALETTE ? palette_ : nullptr) != 0) {
        // Set before EndImage, which looks at the state to tell a finished picture from a failed
        // one.
        state_ = kFailed;
        EndImage();
        FreeBuffers();
        ReportError(-1);
        return false;
    }
    while (state_ == kRunning) {
        // Filled anew on every pass because the source writes its results into it. The buffer
        // stays ours and is used again, so StoreStrip must pass the rows on before the next
        // request.
        memory_ = {};
        memory_.Memory = {TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(size), bufferBytes_};
        const TW_UINT16 rc = TwainSourceCall(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &memory_);
        // The last strip arrives together with TWRC_XFERDONE, so it is stored before the picture
        // counts as done.
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
            state_ = kFailed;
        else if (!StoreStrip())
            state_ = kFailed;
        else if (rc == TWRC_XFERDONE)
            state_ = kDone;
    }
    EndImage();
    FreeBuffers();
    if (state_ == kFailed) {
        // A failure also discards the pictures still waiting in the source.
        EndPending(true);
        // StoreStrip may have told the customer the reason already; a second message is then left
        // out.
        if (!failureShown_)
            ReportError(-1);
        return false;
    }
    return EndPending(false);
}

bool GQTwainAcquire::StoreStrip()
{
    // Compressed data cannot be split into rows here, and a row length of 0 would divide by zero
    // below.
    if (memory_.Compression != 0 || memory_.BytesPerRow == 0)
        return false;
    const long height = info_.ImageLength;
    const int width = info_.ImageWidth;
    const std::size_t stride = memory_.BytesPerRow;
    // Packed record: fields are copied out, never bound by reference.
    const TW_UINT32 given = memory_.Rows, written = memory_.BytesWritten;
    // Takes no more rows than the bytes written can hold: 50 rows announced, but 9120 bytes at 304
    // a row, gives 30.
    long rows = long(std::min<TW_UINT32>(given, written / TW_UINT32(stride)));
    long y = long(memory_.YOffset);
    uint8_t* data = bufferBytes_;
    // Rows received already are not written twice.
    if (y < nextRow_) {
        // With 100 rows received, a strip of 30 starting at row 90 loses its first 10 and goes on
        // at row 100 with 20. A strip holding nothing new is not an error.
        const long skip = nextRow_ - y;
        if (skip >= rows)
            return true;
        data += std::size_t(skip) * stride;
        rows -= skip;
        y = nextRow_;
    }
    if (y >= height)
        return true;
    // Rows past the picture's end are cut off: 20 rows from row 100 in a picture of 110 become 10.
    rows = std::min(rows, height - y);
    nextRow_ = uint16_t(y + rows);

    if (planar_ && info_.Planar && info_.SamplesPerPixel > 1) {
        for (long r = 0; r < rows; ++r)
            PutRows(data + std::size_t(r) * stride, int16_t(y + r), 0, 1, int16_t(width));
        // A finished plane sends the row count back to 0, or the next plane would be dropped as
        // rows already received. With three samples this happens after the first and second plane,
        // not after the third.
        if (nextRow_ >= height && ++plane_ < info_.SamplesPerPixel)
            nextRow_ = 0;
        return true;
    }
    if (bufferBits_ == 1) {
        const std::size_t bytes = (std::size_t(width) + 7) / 8;
        for (long r = 0; r < rows; ++r) {
            uint8_t* row = data + std::size_t(r) * stride;
            // The bits are inverted in place, padding included; a row of 10 pixels takes 2 bytes.
            // The next transfer overwrites the buffer anyway.
            if (pixelFlavor_ != TWPF_CHOCOLATE)
                for (std::size_t i = 0; i < bytes; ++i)
                    row[i] = uint8_t(~row[i]);
            PutRows(row, int16_t(y + r), 0, 1, int16_t(width));
        }
        return true;
    }
    if (info_.PixelType == TWPT_PALETTE) {
        // A palette picture has other than 8 bits here only when its palette is CMY, which was
        // given 32.
        if (bufferBits_ != 8) {
            platform::ShowMessage(quelvarstrings::kNo24BitTransfers);
            failureShown_ = true;
            return false;
        }
        if (info_.BitsPerPixel == 4) {
            platform::ShowMessage(quelvarstrings::kNoFourBitTransfers);
            failureShown_ = true;
            return false;
        }
    }
    // Rows go over singly because PutRows is not told the source's row length, which may include
    // padding.
    for (long r = 0; r < rows; ++r)
        PutRows(data + std::size_t(r) * stride, int16_t(y + r), 0, 1, int16_t(width));
    return true;
}

void GQTwainAcquire::TransferFiles()
{
    for (;;) {
        pixelFlavor_ = 0;
        if (TwainGetCapability(ICAP_PIXELFLAVOR, &pixelFlavor_) != TWRC_SUCCESS)
            pixelFlavor_ = 0;
        int16_t result = 0;
        TW_UINT16 mechanism = 0;
        GQFileSpec* spec = nullptr;
        TW_SETUPFILEXFER setup {};
        // Asked anew for each picture: a file transfer is started only while the source is still
        // set to it.
        if (TwainGetCapability(ICAP_XFERMECH, &mechanism) != TWRC_SUCCESS || mechanism != TWSX_FILE) {
            result = -3;
        } else if (int16_t r = GetFileSpec(spec, chosen_); r != 0 || !spec || !spec->GetPath()) {
            // -3 from GetFileSpec means no free name and becomes -6; any other failure, or a spec
            // without a path, becomes -5.
            result = r == -3 ? -6 : -5;
        } else {
            // Copies one byte less than the field holds; the structure starts zeroed, so the name
            // always ends in a zero.
            std::strncpy(setup.FileName, spec->GetPath(), sizeof setup.FileName - 1);
            // The format is read back from the source, so the setup names the one it is really set
            // to.
            TwainGetCapability(ICAP_IMAGEFILEFORMAT, &setup.Format);
            setup.VRefNum = 0;
            if (TwainSourceCall(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS)
                result = -3;
            else if (TwainSourceCall(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) != TWRC_XFERDONE)
                result = -2;
        }
        delete spec;
        if (result == 0) {
            // The hook can stop the remaining pictures this way, and no error is shown for it.
            if (OnFileDone() != 0) {
                EndPending(true);
                return;
            }
            if (!EndPending(false))
                return;
            continue;
        }
        EndPending(true);
        // Turns this loop's results into ReportError's codes: a full folder, -6, becomes -9; a
        // missing name, -5, becomes -10; a refused setup, -3, becomes -7; a broken transfer, -2,
        // becomes -6.
        ReportError(result == -6 ? -9 : result == -5 ? -10 : result == -3 ? -7 : -6);
        return;
    }
}
