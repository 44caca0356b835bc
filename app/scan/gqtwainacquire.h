#pragma once
// One acquisition from a scanner source: negotiates memory or file transfers
// (and the file format), enables the source with its own dialog, receives the
// pictures (memory strips unpacked row by row, or files the source writes
// under names the receiver chooses) and ends the source's states again. A
// receiver derives from it and fills the virtual operations.
#include "platform/twain/twain.h"

#include <cstddef>
#include <cstdint>

class GQFileSpec;

class GQTwainAcquire {
public:
    // Program file-format codes (the file formats they ask of the source).
    static constexpr int16_t kFormatTiff = 0;
    static constexpr int16_t kFormatBmp = 7;
    static constexpr int16_t kFormatJpeg = 11;
    static constexpr int16_t kFormat158 = 36;
    // Transfer state of the image under way.
    static constexpr int16_t kRunning = 0;
    static constexpr int16_t kDone = 1;
    static constexpr int16_t kFailed = -2;
    // The largest memory buffer asked for (at least one row, however long).
    static constexpr std::size_t kBufferBytes = 65536;

    // Becomes the current acquisition.
    GQTwainAcquire();
    virtual ~GQTwainAcquire();
    GQTwainAcquire(const GQTwainAcquire&) = delete;
    GQTwainAcquire& operator=(const GQTwainAcquire&) = delete;

    // The current acquisition, or null.
    static GQTwainAcquire* Current();

    // 0 accepts the image. palette: a TW_PALETTE8 for palette images, else null.
    virtual int16_t BeginImage(int16_t width, int16_t height, int16_t xResolution, int16_t yResolution,
                               int16_t bitsPerPixel, const TW_PALETTE8* palette);
    // 0 lets the memory transfers start.
    virtual int16_t BeginTransfers();
    // An image was received, or its transfer failed (TransferState tells which).
    virtual int16_t EndImage();
    virtual int16_t EndTransfers();
    virtual int16_t PutRows(const uint8_t* rows, int16_t firstRow, int16_t firstColumn, int16_t rowCount,
                            int16_t width);
    // 0 with a new spec that the acquisition deletes; -3 or another value on failure.
    virtual int16_t GetFileSpec(GQFileSpec*& spec, int16_t formatCode);
    // A file was written; 0 asks for the next pending one.
    virtual int16_t OnFileDone();
    virtual TW_HANDLE ParentWindow() const { return window_; }
    virtual void OnBeforeEnable(bool fileMode) {}

    bool Initialise(TW_HANDLE window, const char* applicationName);
    // The message goes to the open source first; true when it was the source's.
    static bool FilterMessage(TW_MEMREF message, TW_HANDLE window);
    // The program codes of the formats the selected source writes, in the order TIFF, JPEG, BMP, 158.
    bool QueryFileFormats(int16_t* count, int16_t* codes);
    bool Acquire(bool closeAfterTransfer);
    void ReportError(int16_t code);

    // The source's messages, from TwainProcessEvent.
    void OnTransferReady();
    void OnCloseRequest();

    void SetFileMode(bool on) { fileMode_ = on; }
    bool FileMode() const { return fileMode_; }
    void SetPreferredFormat(int16_t code) { preferred_ = code; }
    int16_t TransferState() const { return state_; }
    void SetPlanarHandling(bool on) { planar_ = on; }

    // The file format a program code asks of the source.
    static TW_UINT16 TwainFileFormat(int16_t code);
    // The bytes a memory buffer row takes (four-byte rows) and the buffer that holds whole rows.
    static std::size_t BufferRowBytes(int bits, int width);
    static std::size_t BufferBytes(std::size_t rowBytes, TW_UINT32 maxBufSize);

private:
    // Opens the manager and the selected source by its name; false, with
    // nothing left open, when either fails.
    static bool OpenSelectedSource();
    // QueryFileFormats on the source already open, which stays open.
    bool QueryOpenSource(int16_t* count, int16_t* codes);
    void TransferMemory();
    void TransferFiles();
    void EndNothing() {}
    void EndMemory() { EndTransfers(); }
    bool TransferOneImage();
    bool StoreStrip();
    void FreeBuffers();
    bool EndPending(bool reset);

    TW_HANDLE window_ = nullptr;
    TW_IDENTITY identity_ {};
    TW_IMAGEMEMXFER memory_ {};
    TW_IMAGEINFO info_ {};
    platform::BlockHandle buffer_ = nullptr;
    uint8_t* bufferBytes_ = nullptr;
    TW_PALETTE8* palette_ = nullptr;
    uint16_t nextRow_ = 0;
    uint16_t plane_ = 0;
    int16_t bufferBits_ = 0;
    uint16_t pixelFlavor_ = 0;
    bool planar_ = true;
    int16_t state_ = kRunning;
    // A strip failure that already showed its own message.
    bool failureShown_ = false;
    bool fileMode_ = false;
    bool closeAfter_ = false;
    int16_t preferred_ = kFormatTiff;
    int16_t chosen_ = kFormatTiff;
    void (GQTwainAcquire::*transfer_)() = nullptr;
    void (GQTwainAcquire::*end_)() = nullptr;
};
