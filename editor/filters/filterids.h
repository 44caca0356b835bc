#pragma once
// Menu commands of the editing filters and the string ids of their names
// (what the recent-filter entries show) and progress captions.
#include <cstdint>

namespace filterid {
inline constexpr unsigned kRotateLeft = 32889;
inline constexpr unsigned kRotateRight = 32890;
inline constexpr unsigned kFlipHorizontal = 33408;
inline constexpr unsigned kFlipVertical = 33409;
inline constexpr unsigned kGray = 33417;
inline constexpr unsigned kSepia = 33754;
inline constexpr unsigned kCrop = 33524;
inline constexpr unsigned kCopy = 57634;
inline constexpr unsigned kCut = 57635;
inline constexpr unsigned kPaste = 57637;
inline constexpr unsigned kToolCrop = 33431;
inline constexpr unsigned kToolRedEye = 33434;
} // namespace filterid

namespace filtername {
inline constexpr unsigned kRotateLeft = 33507;
inline constexpr unsigned kRotateRight = 33508;
inline constexpr unsigned kFlipHorizontal = 33511;
inline constexpr unsigned kFlipVertical = 33510;
inline constexpr unsigned kGray = 33515;
inline constexpr unsigned kSepia = 33547;
inline constexpr unsigned kCrop = 33525;
} // namespace filtername

namespace filtercaption {
inline constexpr unsigned kCropping = 34006;
inline constexpr unsigned kFlipping = 34007;
inline constexpr unsigned kChangingDepth = 34009;
inline constexpr unsigned kRotating = 34011;
inline constexpr unsigned kCopying = 34016;
inline constexpr unsigned kCutting = 34017;
inline constexpr unsigned kPasting = 34018;
inline constexpr unsigned kSepia = 34032;
} // namespace filtercaption
