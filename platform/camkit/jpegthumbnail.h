#pragma once
// Small JPEG pictures for the simulated camera: a thumbnail of a JPEG picture
// (libjpeg's reduced decoding, then an average over the pixels each
// thumbnail pixel covers), and the encoder that writes it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::camkit {

// Thumbnails fit this box, as a camera's did.
inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;

// The thumbnail of a JPEG picture as a JPEG file; false when the bytes are
// not a JPEG picture libjpeg decodes to gray or RGB.
bool MakeJpegThumbnail(const uint8_t* jpeg, std::size_t size, std::vector<uint8_t>& thumbnail);

// Encodes packed 8-bit RGB rows as a baseline JPEG file.
std::vector<uint8_t> EncodeJpeg(const uint8_t* rgb, int width, int height, int quality);

} // namespace platform::camkit
