#pragma once
// The flat function interface of libnvq.so: NVQ pictures through opaque image
// handles, for programs that cannot use the CNvqFormat class. Failures return
// the value each function names and leave a code in the thread's last error
// (platform::GetLastError): 6 unknown handle, 14 out of memory, 87 invalid
// text or buffer, 0xF000 | the code of a CNvqException, the errno of a failed
// file operation (platform::FileException::ErrorCode), 50 content of a kind
// the library does not read, 31 any other failure. Every failure sets it.
#include "bitmapinfo.h"
#include "jpcodec.h"
#include "nvqapi.h"

#include "platform/system/memory.h"

#include <cstdint>

extern "C" {

typedef struct NvqImage* HNVQIMAGE;

// The failure value of the functions that return a bitmap handle.
#define NVQ_BAD_DIB (reinterpret_cast<platform::BlockHandle>(-1))

NVQ_API std::uint32_t NVQ_IsNvqFile(const char* path);
NVQ_API HNVQIMAGE NVQ_OpenImage(const char* path, unsigned flags);
// fd stays open and the caller's; the handle only reads and writes through it.
NVQ_API HNVQIMAGE NVQ_OpenImageFromFile(int fd, unsigned flags);
// The bytes are not copied and must stay valid until the handle is closed.
NVQ_API HNVQIMAGE NVQ_OpenImageFromMem(std::uint8_t* data, std::uint32_t length);
NVQ_API int NVQ_CloseImage(HNVQIMAGE image);
NVQ_API int NVQ_FreeMem(HNVQIMAGE ignored, void* block);
NVQ_API int NVQ_GetHeader(HNVQIMAGE image, BitmapInfo** out);
NVQ_API int NVQ_GetBitsAndHeader(HNVQIMAGE image, BitmapInfo** header, std::uint8_t** bits, NvqProgressProc progress,
                                 void* user, int sharpen);
NVQ_API platform::BlockHandle NVQ_GetDibHandle(HNVQIMAGE image, NvqProgressProc progress, void* user, int sharpen);
NVQ_API int NVQ_GetThumbnail(HNVQIMAGE image, BitmapInfo** header, std::uint8_t** bits, unsigned mask);
NVQ_API platform::BlockHandle NVQ_GetThumbnailAsDib(HNVQIMAGE image, unsigned mask);
NVQ_API std::uint32_t NVQ_GetSoundData(HNVQIMAGE image, void** out);
NVQ_API int NVQ_GetCaption(HNVQIMAGE image, char* buffer, int size);
NVQ_API int NVQ_GetDescription(HNVQIMAGE image, char* buffer, int size);
NVQ_API int NVQ_GetSound(HNVQIMAGE image, char* buffer, int size);
NVQ_API int NVQ_GetImageFileName(HNVQIMAGE image, char* buffer, int size);
NVQ_API int NVQ_SaveBitsAndHeader(HNVQIMAGE image, BitmapInfo* header, std::uint8_t* bits, NvqProgressProc progress,
                                  void* user, int method, int quality, unsigned mask, int sharpen);
NVQ_API int NVQ_SaveDibHandle(HNVQIMAGE image, platform::BlockHandle dib, const char* path, NvqProgressProc progress,
                              void* user, int method, int quality, unsigned mask, int sharpen);
NVQ_API int NVQ_SetThumbnail(HNVQIMAGE image, BitmapInfo* header, std::uint8_t* bits, unsigned mask);
NVQ_API int NVQ_SetThumbnailAsDib(HNVQIMAGE image, platform::BlockHandle dib, unsigned mask);
NVQ_API int NVQ_SetSoundData(HNVQIMAGE image, const void* data, std::uint32_t size);
NVQ_API int NVQ_AddRotation(HNVQIMAGE image, int degrees);
NVQ_API int NVQ_SetCaption(HNVQIMAGE image, const char* text);
NVQ_API int NVQ_SetDescription(HNVQIMAGE image, const char* text);
NVQ_API int NVQ_SetSound(HNVQIMAGE image, const char* text);
NVQ_API int NVQ_SetImageFileName(HNVQIMAGE image, const char* text);
NVQ_API int NVQ_SetRollInfo(HNVQIMAGE image, const char* roll, const char* frame);
NVQ_API int NVQ_GetRollInfo(HNVQIMAGE image, char* buffer, int size);
NVQ_API int NVQ_GetSharpening(HNVQIMAGE image, int* out);

} // extern "C"
