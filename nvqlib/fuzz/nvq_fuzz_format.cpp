// Feeds arbitrary bytes to the picture object opened from memory: header,
// picture, every thumbnail size and the texts.
#include "nvqformat.h"

#include "fileexception.h"
#include "memoryexception.h"
#include "notsupportedexception.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        CNvqFormat picture(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        BitmapInfo* header = nullptr;
        std::uint8_t* bits = nullptr;
        try {
            if (picture.GetHeader(header))
                CNvqFormat::Free(header);
            if (picture.GetBitsAndHeader(header, bits, nullptr, nullptr, data[0] & 1 ? 10 : 0))
                CNvqFormat::Free(header);
        } catch (const CNvqException&) {
        }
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
    return 0;
}
