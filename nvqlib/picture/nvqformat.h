#pragma once
// The NVQ picture object: one NVQ file (a chunk container) opened from a
// path, a caller's file or a block of memory. It reads and writes the picture
// (raw rows or an image stream), four thumbnail sizes, caption, description,
// sound, image file name, roll information, rotation and sharpening mark, and
// hands out packed bitmaps in moveable blocks that the caller releases with
// Free. Misuse throws CNvqException; container failures throw the platform's
// file, not-supported and memory exceptions.
#include "bitmapinfo.h"
#include "jpcodec.h"
#include "nvqapi.h"
#include "nvqexception.h"

#include "platform/files/file.h"
#include "platform/files/memfile.h"
#include "platform/system/memory.h"

#include <cstdint>
#include <memory>
#include <string>

class CNvqChunkFile;
namespace nvq {
struct DibFree;
}

class NVQ_API CNvqFormat {
public:
    // Lossless turns of the static rotate operations.
    enum kTransform { kMirror = 0, kFlip = 1, kRotate90 = 2, kRotate180 = 3, kRotate270 = 4 };

    CNvqFormat();
    CNvqFormat(const char* path, unsigned flags);
    CNvqFormat(platform::File& file, unsigned flags);
    CNvqFormat(std::uint8_t* data, std::uint32_t length);
    // Constructs and saves the bitmap with SaveDibHandle (sharpening 0); its result is not reported.
    CNvqFormat(platform::BlockHandle dib, const char* path, unsigned flags, NvqProgressProc progress, void* user,
               int method, int quality, unsigned mask);
    CNvqFormat(const CNvqFormat&) = delete;
    CNvqFormat& operator=(const CNvqFormat&) = delete;
    virtual ~CNvqFormat();

    // Reading. Blocks handed out stay locked; release them with Free.
    virtual bool GetHeader(BitmapInfo*& out);
    virtual bool GetBitsAndHeader(BitmapInfo*& header, std::uint8_t*& bits, NvqProgressProc progress, void* user,
                                  int sharpen);
    virtual bool SaveBitsAndHeader(BitmapInfo* header, std::uint8_t* bits, NvqProgressProc progress, void* user,
                                   int method, int quality, unsigned thumbnailMask, int sharpen);
    virtual platform::BlockHandle GetDibHandle(NvqProgressProc progress, void* user, int sharpen);
    virtual platform::BlockHandle GetThumbnail(unsigned mask);
    virtual bool GetThumbnail(BitmapInfo*& header, std::uint8_t*& bits, unsigned mask);
    virtual bool SetThumbnail(platform::BlockHandle dib, unsigned mask);
    virtual bool SetThumbnail(BitmapInfo* header, std::uint8_t* bits, unsigned mask);
    virtual std::uint32_t GetSoundData(void*& out);
    virtual bool SetSoundData(const void* data, std::uint32_t size);
    virtual int AddRotation(int degrees);
    virtual std::string GetCaption() const;
    virtual std::string GetDescription() const;
    virtual std::string GetSound() const;
    virtual std::string GetImageFileName() const;
    virtual bool SetCaption(const char* text);
    virtual bool SetDescription(const char* text);
    virtual bool SetSound(const char* text);
    virtual bool SetImageFileName(const char* text);
    virtual bool Open(std::uint8_t* data, std::uint32_t length);
    virtual bool Open(platform::File& file, unsigned flags);
    virtual bool SaveDibHandle(platform::BlockHandle dib, const char* path, unsigned flags, NvqProgressProc progress,
                               void* user, int method, int quality, unsigned mask, int sharpen);
    virtual bool Open(const char* path, unsigned flags);
    virtual bool Close();
    virtual std::string GetRollInfo() const;
    virtual bool SetRollInfo(const char* roll, const char* frame);
    virtual int GetSharpening();

    static bool Free(void* block);
    // 1 container, 5 container written with storage method 4, plus 2 when it
    // holds no picture data (a companion file); 0 not a container; all ones
    // when the file cannot be read.
    static std::uint32_t IsNvqFile(const char* path);
    static std::uint32_t IsNvqFile(platform::File& file);
    static std::uint32_t IsNvqFile(const std::uint8_t* data, std::uint32_t length);
    unsigned WhichThumbnailsStored();

    // Whole files turned (kTransform) or converted without decoding their pixels: by path
    // (no output path: the input is replaced), by file, or in memory (the result is a
    // buffer of the run-time allocator, which the caller releases with free).
    static bool RotateNvq(const char* in, int transform, const char* out);
    static bool RotateNvq(platform::File& in, int transform, platform::File& out);
    static bool RotateNvq(std::uint8_t* in, std::uint32_t length, int transform, std::uint8_t** out,
                          std::uint32_t* outLength);
    static bool RotateJpeg(const char* in, int transform, const char* out);
    static bool RotateJpeg(platform::File& in, int transform, platform::File& out);
    static bool RotateJpeg(std::uint8_t* in, std::uint32_t length, int transform, std::uint8_t** out,
                           std::uint32_t* outLength);
    // The picture as a standard JPEG; no output path: the input's name with ".jpg" for ".nvq".
    static bool NvqToJpeg(const char* in, const char* out);
    static bool NvqToJpeg(platform::File& in, platform::File& out);
    static bool NvqToJpeg(std::uint8_t* in, std::uint32_t length, std::uint8_t** out, std::uint32_t* outLength);
    // Not offered: always false.
    static bool JpegToNvq(const char* in, const char* out);
    static bool JpegToNvq(platform::File& in, platform::File& out);
    static bool JpegToNvq(std::uint8_t* in, std::uint32_t length, std::uint8_t** out, std::uint32_t* outLength);
    unsigned OpenFlags() const { return m_nOpenFlags; }

    // The file object that the flat interface wraps around a caller's descriptor.
    platform::File* m_pOwnedFile = nullptr;

    // Days for the roll information record; tests set a fixed date.
    struct Date {
        int year, month, day;
    };
    static void SetDateSource(Date (*today)());

private:
    void NeedOpened() const;
    std::string ChunkText(std::uint32_t id) const;
    bool SaveText(std::uint32_t id, const char* text, std::uint32_t granularity);
    int StoredRotation() const;
    static std::unique_ptr<BitmapInfo, nvq::DibFree> TurnBy(std::unique_ptr<BitmapInfo, nvq::DibFree> dib,
                                                             int rotation);
    void PrepareContainer();
    std::unique_ptr<BitmapInfo, nvq::DibFree> ReadPicture(NvqProgressProc progress, void* user, int sharpen);
    bool StoreThumbnail(int index, const BitmapInfo* picture);
    std::string FindCompanion(const std::string& path) const;

    std::string m_strPath;
    unsigned m_nOpenFlags = 0;
    bool m_bOpened = false;
    std::unique_ptr<CNvqChunkFile> m_pChunkFile;
    platform::MemFile m_MemFile{1024};
};
