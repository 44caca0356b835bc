#pragma once
// The document file of TIFF pictures (0x10001; 0x10018 for a file with an
// Exif IFD). It reads bilevel, gray (8 and 4 bits), palette (8 and 4 bits)
// and RGB (24 bits, and 32 whose fourth sample is dropped), uncompressed or
// compressed with modified Huffman, LZW (with the predictor) or PackBits,
// a page paired with a companion picture as two bands, and writes one uncompressed image in strips of about 32 KB, through our
// TIFF library. Every TIFF operation holds TiffCodecLock, so the preview
// worker and the user-interface thread take turns.
#include "gqmimagedoc.h"
#include "gqxoldimagedocfile.h"

#include <memory>
#include <mutex>
#include <vector>

class GQXExifImageDocFile;
class TiffStripReader;
class TiffStripWriter;
struct TiffFile;

// Serialises the TIFF document files; a thread may take it more than once.
std::recursive_mutex& TiffCodecLock();

// Codec results besides 0.
inline constexpr int16_t kTiffCannotRead = -6015;
inline constexpr int16_t kTiffCannotWrite = -6971;
inline constexpr int16_t kTiffNoPaletteMemory = -6969;
inline constexpr int16_t kTiffNoBufferMemory = -2;

// Option flags that BeginRead sets.
inline constexpr uint32_t kTiffOptionReduced = 0x2;
inline constexpr uint32_t kTiffOptionNone = 0x4;
inline constexpr uint32_t kTiffOptionMH = 0x8;
inline constexpr uint32_t kTiffOptionPackBits = 0x20;
inline constexpr uint32_t kTiffOptionLZW = 0x40;
inline constexpr uint32_t kTiffOptionOldJPEG = 0x80;
inline constexpr uint32_t kTiffOptionPredictor1 = 0x100;
inline constexpr uint32_t kTiffOptionPredictor2 = 0x200;

class GQMTiffImageDoc : public GQMImageDoc {
public:
    // Sets the property on the document file; a user comment whose bytes
    // are known in the file is rewritten there.
    virtual void UpdateProperty(PropertyId id, uint16_t type, uint32_t count, const void* value);
};

class GQXTiffImageDocFile : public GQXOldImageDocFile, public GQMTiffImageDoc {
public:
    // A TIFF document file (0x10001), or null.
    static GQXDocumentFile* CreateGQXTiffImageDocFile();

    GQXTiffImageDocFile();
    // Copies the base part and the Exif flag; header values are read again.
    GQXTiffImageDocFile(const GQXTiffImageDocFile& other);
    ~GQXTiffImageDocFile() override;

    using GQXImageDocFile::ReadHeader;
    using GQXImageDocFile::MakeThumbnail;
    using GQMImageDoc::MakeThumbnail;
    using GQXOldImageDocFile::GetWritableMode;
    using GQXOldImageDocFile::ReadImage;
    using GQXOldImageDocFile::WriteImage;

    GQXDocumentFile* Clone() const override;
    int GetWritableMode(uint32_t mode, uint32_t& out) const override;
    int16_t BeginWrite(RowBandHeader& header) override;
    int16_t BeginBandWrite(RowBandHeader& header) override;
    int16_t WriteBandRows(RowBandHeader& header) override;
    int16_t EndBandWrite(RowBandHeader& header) override;
    int16_t EndWrite(RowBandHeader& header) override;
    int16_t BeginRead(RowBandHeader& header) override;
    int16_t BeginBandRead(RowBandHeader& header) override;
    int16_t ReadBandRows(RowBandHeader& header) override;
    int16_t EndBandRead(RowBandHeader& header) override;
    int16_t EndRead(RowBandHeader& header) override;
    int ReadHeaderInfo(GQXFile& file, BandDescriptor& descriptor, PaletteBlock& palette) override;
    int LoadReducedImage(GQXFile& file, BandDescriptor& descriptor, platform::MovableBlock*& block) override;
    // The Exif IFD's JPEG thumbnail as the loaded image.
    int LoadExifThumbnail() override;
    // The Exif metadata document file of the last read that found an Exif IFD, or null.
    GQXExifImageDocFile* GetExifDocument() const { return exifDoc_.get(); }
    // The next write uses the Exif TIFF layout.
    virtual void SetExifFlag() { exifFlag_ = true; }
    bool GetExifFlag() const { return exifFlag_; }
    void SetTiffFileType(uint32_t code) { SetFormatId(code); }

    uint16_t ReducedWidth() const { return reducedWidth_; }
    uint16_t ReducedHeight() const { return reducedHeight_; }

private:
    int16_t FailRead(int16_t code);
    // The InkNames of the IFD being read, as a paired page keeps them.
    void ReadInkNames(TiffFile& tiff, std::vector<uint8_t>& names);
    // Reads the Exif IFD at offset; its published values join this file's.
    void ReadExif(GQXFile& file, uint32_t offset);
    struct ExifRelease {
        void operator()(GQXExifImageDocFile* exif) const;
    };
    int16_t BeginExifBandWrite(RowBandHeader& header);
    bool WriteStrip(RowBandHeader& header);

    uint32_t subfileKind_ = 0;
    uint16_t subfileIndex_ = 0;
    uint32_t rowsPerStrip_ = 0;
    uint32_t stripFirstRow_ = 0;
    std::vector<uint8_t> buffer_; // the strip being collected, or one raw 32-bit row
    uint32_t rowsCollected_ = 0;
    bool invert_ = false;
    uint16_t sampleBits_ = 0;
    uint16_t pixelBits_ = 0;
    uint16_t reducedWidth_ = 0;
    uint16_t reducedHeight_ = 0;
    bool exifFlag_ = false;
    std::unique_ptr<GQXExifImageDocFile, ExifRelease> exifDoc_;
    std::unique_ptr<TiffStripReader> reader_;
    std::unique_ptr<TiffStripWriter> writer_;
    std::unique_lock<std::recursive_mutex> lock_;
};
