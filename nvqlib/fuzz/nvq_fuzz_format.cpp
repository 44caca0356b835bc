// Feeds arbitrary bytes to the picture object opened from memory: header,
// picture, every thumbnail size and the texts; then to the lossless turn and
// the conversion to JPEG, in memory.
#include "nvqformat.h"

#include "platform/files/fileexception.h"
#include "platform/system/memoryexception.h"
#include "platform/system/notsupportedexception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte also steers the options below, so there must be one.
    if (size == 0)
        return 0;
    // Declared outside the try block, so the bytes the picture is opened on outlive it.
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        CNvqFormat picture(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Both are reused by the calls below. Only header is ever passed to Free; bits is never
        // freed on its own.
        BitmapInfo* header = nullptr;
        std::uint8_t* bits = nullptr;
        // An inner handler for CNvqException lets the thumbnails and texts still be tried when the
        // picture itself fails. The other exception types go to the outer handlers and end this
        // half.
        try {
            if (picture.GetHeader(header))
                CNvqFormat::Free(header);
            if (picture.GetBitsAndHeader(header, bits, nullptr, nullptr, data[0] & 1 ? 10 : 0))
                CNvqFormat::Free(header);
        } catch (const CNvqException&) {
        }
        // One size bit at a time, each with its own handler, so a failing size does not hide the
        // next.
        for (unsigned mask : {1u, 2u, 4u, 8u}) {
            try {
                if (picture.GetThumbnail(header, bits, mask))
                    CNvqFormat::Free(header);
            } catch (const CNvqException&) {
            }
        }
        picture.GetCaption();
        picture.GetRollInfo();
        picture.GetSharpening();
        void* sound = nullptr;
        if (picture.GetSoundData(sound))
            CNvqFormat::Free(sound);
    } catch (const CNvqException&) {
    } catch (const platform::FileException&) {
    } catch (const platform::NotSupportedException&) {
    } catch (const platform::MemoryException&) {
    }
    for (int operation = 0; operation < 2; ++operation) {
        // A fresh copy for each operation, so nothing the turn does to its input can reach the
        // conversion.
        std::vector<std::uint8_t> input(data, data + size);
        std::uint8_t* out = nullptr;
        std::uint32_t length = 0;
        try {
            // The remainder gives operations 0 to 4; a first byte of 78 gives 3.
            if (operation == 0)
                CNvqFormat::RotateNvq(input.data(), std::uint32_t(input.size()), data[0] % 5, &out, &length);
            else
                CNvqFormat::NvqToJpeg(input.data(), std::uint32_t(input.size()), &out, &length);
        } catch (const CNvqException&) {
        } catch (const platform::FileException&) {
        } catch (const platform::NotSupportedException&) {
        } catch (const platform::MemoryException&) {
        }
        // Runs after a caught exception too. out starts as null, which free accepts.
        std::free(out);
    }
    return 0;
}
