#pragma once
// The planes of an image and of a pixel request: bits 0..3 colour channels
// (1: one plane, 7: three, 15: CMYK), 0x80 the 8-bit selection mask plane
// (0 unselected, 255 selected). A request's bytes per pixel are its set bits,
// except on a Bilevel image, whose rows, of colour and of the mask plane
// alike, travel packed: 8 pixels a byte, leftmost pixel in the top bit, a set
// bit white (selected).
#include <cstdint>

using ChannelMask = uint32_t;

inline constexpr ChannelMask ChannelsGray = 0x01;
inline constexpr ChannelMask ChannelsRGB = 0x07;
inline constexpr ChannelMask ChannelsCMYK = 0x0F;
inline constexpr ChannelMask ChannelsColour = 0x0F; // every colour bit
inline constexpr ChannelMask ChannelMaskPlane = 0x80;
