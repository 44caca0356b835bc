// The flat function interface: handles, the handle list and its lock, and
// exceptions turned into failure values and last errors.
#include "nvqflat.h"

#include "borrowedfile.h"
#include "nvqformat.h"

#include "platform/files/fileexception.h"
#include "platform/system/lasterror.h"
#include "platform/system/memoryexception.h"
#include "platform/system/notsupportedexception.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// These numbers are part of the interface: programs read them back through the last error.
constexpr std::uint32_t kInvalidHandle = 6;
constexpr std::uint32_t kOutOfMemory = 14;
constexpr std::uint32_t kGeneralFailure = 31;
constexpr std::uint32_t kNotSupported = 50;
constexpr std::uint32_t kInvalidParameter = 87;

// Called inside a catch block: leaves the failure's own code in the last
// error. Every failure sets it, so the error query after a failed call never
// shows an earlier failure's code, nor success.
void RecordFailure()
{
    // Rethrowing the exception being handled lets one list of handlers sort it by type for each
    // caller. With no exception in flight, the bare throw would end the process.
    try {
        throw;
    } catch (const CNvqException& e) {
        // The high bits mark a library code: error 5 is reported as 0xF005.
        platform::SetLastError(0xF000u | std::uint32_t(e.m_nError));
    } catch (const platform::FileException& e) {
        platform::SetLastError(std::uint32_t(e.ErrorCode()));
    } catch (const platform::NotSupportedException&) {
        platform::SetLastError(kNotSupported);
    } catch (const platform::MemoryException&) {
        platform::SetLastError(kOutOfMemory);
    } catch (const std::bad_alloc&) {
        platform::SetLastError(kOutOfMemory);
    } catch (...) {
        platform::SetLastError(kGeneralFailure);
    }
}

std::mutex& HandleListLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<CNvqFormat*>& HandleList()
{
    static std::vector<CNvqFormat*> handles;
    return handles;
}

// Compares the handle as a pointer value and does not dereference it, so a closed or made-up
// handle is refused without touching its memory. The lock covers the list only, not the object
// after return; a handle must not be closed while another call is using it.
CNvqFormat* Find(HNVQIMAGE image)
{
    auto* object = reinterpret_cast<CNvqFormat*>(image);
    std::lock_guard<std::mutex> lock(HandleListLock());
    auto& list = HandleList();
    if (std::find(list.begin(), list.end(), object) == list.end()) {
        platform::SetLastError(kInvalidHandle);
        return nullptr;
    }
    return object;
}

// Runs an operation on a handle's object; exceptions become the failure value.
template <typename Result, typename Fn>
Result OnHandle(HNVQIMAGE image, Result failure, Fn fn)
{
    // Find has already set the last error when it returns null.
    CNvqFormat* object = Find(image);
    if (!object)
        return failure;
    try {
        return fn(*object);
    } catch (...) {
        RecordFailure(); // nothing leaves a flat function
    }
    return failure;
}

// Shared by the text getters, which differ only in the member function they pass. The buffer is
// checked before the handle, so a bad buffer gives 87 even when the handle is unknown too.
int TextOut(HNVQIMAGE image, char* buffer, int size, std::string (CNvqFormat::*getter)() const)
{
    if (!buffer || size < 1) {
        platform::SetLastError(kInvalidParameter);
        return 0;
    }
    return OnHandle(image, 0, [&](CNvqFormat& object) {
        // The text is fetched before the buffer is cleared, so a getter that throws leaves the
        // caller's buffer as it was.
        std::string text = (object.*getter)();
        std::memset(buffer, 0, std::size_t(size));
        // Text that is too long is cut and still counts as success. With size 8, "Hello world"
        // becomes "Hello w", and the last byte stays zero from the memset as the terminator.
        std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), std::size_t(size) - 1));
        return 1;
    });
}

// The counterpart of TextOut for setters. Only null is refused here; an empty string goes on to
// the setter, whose false becomes 0.
int TextIn(HNVQIMAGE image, const char* text, bool (CNvqFormat::*setter)(const char*))
{
    if (!text) {
        platform::SetLastError(kInvalidParameter);
        return 0;
    }
    return OnHandle(image, 0, [&](CNvqFormat& object) { return (object.*setter)(text) ? 1 : 0; });
}

// A new object opened by `open`, added to the list; null with the last error set on failure.
template <typename Open>
HNVQIMAGE OpenHandle(platform::File* owned, Open open)
{
    // This function takes over `owned` on entry: a failure deletes it, and success leaves it to
    // NVQ_CloseImage. The caller must not delete it in either case.
    auto* object = new (std::nothrow) CNvqFormat;
    if (!object) {
        delete owned;
        platform::SetLastError(kOutOfMemory);
        return nullptr;
    }
    object->m_pOwnedFile = owned;
    try {
        open(*object);
        // The object is listed only once it is open, so no other call can find it half opened. If
        // the list cannot grow, the exception goes to the same cleanup as a failed open.
        std::lock_guard<std::mutex> lock(HandleListLock());
        HandleList().push_back(object);
        return reinterpret_cast<HNVQIMAGE>(object);
    } catch (...) {
        RecordFailure();
    }
    // The object goes before the file it was opened on.
    delete object;
    delete owned;
    return nullptr;
}

} // namespace

extern "C" {

// Needs no handle. An exception comes back as 0xFFFFFFFF, so callers must test for that value
// before using the result as an answer.
NVQ_API std::uint32_t NVQ_IsNvqFile(const char* path)
{
    try {
        return CNvqFormat::IsNvqFile(path);
    } catch (...) {
        return 0xFFFFFFFFu; // nothing leaves a flat function
    }
}

NVQ_API HNVQIMAGE NVQ_OpenImage(const char* path, unsigned flags)
{
    if (!path) {
        platform::SetLastError(kInvalidParameter);
        return nullptr;
    }
    return OpenHandle(nullptr, [&](CNvqFormat& object) { object.Open(path, flags); });
}

NVQ_API HNVQIMAGE NVQ_OpenImageFromFile(int fd, unsigned flags)
{
    // The wrapper is passed on twice: as the file the handle owns and, by reference, as the one to
    // open. Deleting it later ends the wrapper's life, while the descriptor remains the caller's.
    auto* wrapper = new (std::nothrow) nvq::BorrowedFile(fd);
    if (!wrapper) {
        platform::SetLastError(kOutOfMemory);
        return nullptr;
    }
    return OpenHandle(wrapper, [&](CNvqFormat& object) { object.Open(*wrapper, flags); });
}

NVQ_API HNVQIMAGE NVQ_OpenImageFromMem(std::uint8_t* data, std::uint32_t length)
{
    if (!data) {
        platform::SetLastError(kInvalidParameter);
        return nullptr;
    }
    // No file object is involved, so the owned pointer stays null and deleting it on close does
    // nothing.
    return OpenHandle(nullptr, [&](CNvqFormat& object) { object.Open(data, length); });
}

NVQ_API int NVQ_CloseImage(HNVQIMAGE image)
{
    auto* object = reinterpret_cast<CNvqFormat*>(image);
    {
        // Finding and removing happen under one lock, so of two threads closing the same handle
        // only one gets the object; the other fails with code 6. Later calls no longer find it.
        std::lock_guard<std::mutex> lock(HandleListLock());
        auto& list = HandleList();
        auto it = std::find(list.begin(), list.end(), object);
        if (it == list.end()) {
            platform::SetLastError(kInvalidHandle);
            return 0;
        }
        list.erase(it);
    }
    // The handle is gone even if Close throws. A result of 0 then reports that closing failed, and
    // calling again would only give an unknown handle.
    int result = 1;
    try {
        object->Close();
    } catch (...) {
        RecordFailure();
        result = 0;
    }
    // Close has run by now, so the object has had its file for any last work. The pointer is
    // cleared before the object is destroyed, leaving it no dangling file.
    delete object->m_pOwnedFile;
    object->m_pOwnedFile = nullptr;
    delete object;
    return result;
}

// The handle is not looked up, so a block can be released without an open image.
NVQ_API int NVQ_FreeMem(HNVQIMAGE, void* block) { return CNvqFormat::Free(block) ? 1 : 0; }

NVQ_API int NVQ_GetHeader(HNVQIMAGE image, BitmapInfo** out)
{
    // The method fills the caller's variable by reference, so `out` must point to one.
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.GetHeader(*out) ? 1 : 0; });
}

NVQ_API int NVQ_GetBitsAndHeader(HNVQIMAGE image, BitmapInfo** header, std::uint8_t** bits, NvqProgressProc progress,
                                 void* user, int sharpen)
{
    return OnHandle(image, 0,
                    [&](CNvqFormat& o) { return o.GetBitsAndHeader(*header, *bits, progress, user, sharpen) ? 1 : 0; });
}

NVQ_API platform::BlockHandle NVQ_GetDibHandle(HNVQIMAGE image, NvqProgressProc progress, void* user, int sharpen)
{
    // Failure is the all-ones handle, not null, so callers must compare with NVQ_BAD_DIB. A null
    // returned by the method itself would pass through unchanged.
    return OnHandle(image, NVQ_BAD_DIB, [&](CNvqFormat& o) { return o.GetDibHandle(progress, user, sharpen); });
}

NVQ_API int NVQ_GetThumbnail(HNVQIMAGE image, BitmapInfo** header, std::uint8_t** bits, unsigned mask)
{
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.GetThumbnail(*header, *bits, mask) ? 1 : 0; });
}

NVQ_API platform::BlockHandle NVQ_GetThumbnailAsDib(HNVQIMAGE image, unsigned mask)
{
    return OnHandle(image, NVQ_BAD_DIB, [&](CNvqFormat& o) { return o.GetThumbnail(mask); });
}

NVQ_API std::uint32_t NVQ_GetSoundData(HNVQIMAGE image, void** out)
{
    // The type of the failure value fixes the return type of OnHandle. A plain 0 would make it int
    // and push large sizes through a signed value.
    return OnHandle(image, std::uint32_t(0), [&](CNvqFormat& o) { return o.GetSoundData(*out); });
}

NVQ_API int NVQ_GetCaption(HNVQIMAGE image, char* buffer, int size)
{
    return TextOut(image, buffer, size, &CNvqFormat::GetCaption);
}

NVQ_API int NVQ_GetDescription(HNVQIMAGE image, char* buffer, int size)
{
    return TextOut(image, buffer, size, &CNvqFormat::GetDescription);
}

NVQ_API int NVQ_GetSound(HNVQIMAGE image, char* buffer, int size)
{
    return TextOut(image, buffer, size, &CNvqFormat::GetSound);
}

NVQ_API int NVQ_GetImageFileName(HNVQIMAGE image, char* buffer, int size)
{
    return TextOut(image, buffer, size, &CNvqFormat::GetImageFileName);
}

NVQ_API int NVQ_GetRollInfo(HNVQIMAGE image, char* buffer, int size)
{
    return TextOut(image, buffer, size, &CNvqFormat::GetRollInfo);
}

NVQ_API int NVQ_SaveBitsAndHeader(HNVQIMAGE image, BitmapInfo* header, std::uint8_t* bits, NvqProgressProc progress,
                                  void* user, int method, int quality, unsigned mask, int sharpen)
{
    return OnHandle(image, 0, [&](CNvqFormat& o) {
        return o.SaveBitsAndHeader(header, bits, progress, user, method, quality, mask, sharpen) ? 1 : 0;
    });
}

NVQ_API int NVQ_SaveDibHandle(HNVQIMAGE image, platform::BlockHandle dib, const char* path, NvqProgressProc progress,
                              void* user, int method, int quality, unsigned mask, int sharpen)
{
    // Checked before the handle, so a null path gives 87 whatever the image is.
    if (!path) {
        platform::SetLastError(kInvalidParameter);
        return 0;
    }
    return OnHandle(image, 0, [&](CNvqFormat& o) {
        // The save to the given path uses the flags the object itself reports, since this function
        // takes none.
        return o.SaveDibHandle(dib, path, o.OpenFlags(), progress, user, method, quality, mask, sharpen) ? 1 : 0;
    });
}

NVQ_API int NVQ_SetThumbnail(HNVQIMAGE image, BitmapInfo* header, std::uint8_t* bits, unsigned mask)
{
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.SetThumbnail(header, bits, mask) ? 1 : 0; });
}

NVQ_API int NVQ_SetThumbnailAsDib(HNVQIMAGE image, platform::BlockHandle dib, unsigned mask)
{
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.SetThumbnail(dib, mask) ? 1 : 0; });
}

NVQ_API int NVQ_SetSoundData(HNVQIMAGE image, const void* data, std::uint32_t size)
{
    // Null is accepted with size 0, and both are passed on to the object; null with a nonzero size
    // is refused.
    if (!data && size) {
        platform::SetLastError(kInvalidParameter);
        return 0;
    }
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.SetSoundData(data, size) ? 1 : 0; });
}

NVQ_API int NVQ_AddRotation(HNVQIMAGE image, int degrees)
{
    // The method's own result is returned, not reduced to 1 or 0 as in the setters around it.
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.AddRotation(degrees); });
}

NVQ_API int NVQ_SetCaption(HNVQIMAGE image, const char* text) { return TextIn(image, text, &CNvqFormat::SetCaption); }

NVQ_API int NVQ_SetDescription(HNVQIMAGE image, const char* text)
{
    return TextIn(image, text, &CNvqFormat::SetDescription);
}

NVQ_API int NVQ_SetSound(HNVQIMAGE image, const char* text) { return TextIn(image, text, &CNvqFormat::SetSound); }

NVQ_API int NVQ_SetImageFileName(HNVQIMAGE image, const char* text)
{
    return TextIn(image, text, &CNvqFormat::SetImageFileName);
}

NVQ_API int NVQ_SetRollInfo(HNVQIMAGE image, const char* roll, const char* frame)
{
    // Both texts are required; use an empty string, not null, for a part that has no text.
    if (!roll || !frame) {
        platform::SetLastError(kInvalidParameter);
        return 0;
    }
    return OnHandle(image, 0, [&](CNvqFormat& o) { return o.SetRollInfo(roll, frame) ? 1 : 0; });
}

NVQ_API int NVQ_GetSharpening(HNVQIMAGE image, int* out)
{
    if (!out) {
        platform::SetLastError(kInvalidParameter);
        return 0;
    }
    // The value goes out through the pointer so that the return can be a plain success flag: a
    // sharpening of 0 is not mistaken for failure. On failure `out` is not written.
    return OnHandle(image, 0, [&](CNvqFormat& o) {
        *out = o.GetSharpening();
        return 1;
    });
}

} // extern "C"
