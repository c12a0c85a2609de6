#pragma once
// Colours as 0x00BBGGRR values (red in the low byte). A value with its top byte 0xFF names a
// system colour, turned into RGB by ColorToRGB.
#include <cstdint>

using TColor = uint32_t;

inline constexpr TColor clBtnFace = 0xFF00000F;

// The button face's current RGB value; the window sets it from its palette.
void SetButtonFaceRGB(TColor Rgb) noexcept;
TColor ColorToRGB(TColor Color) noexcept;

// (1 - F) parts of A and F parts of B per channel, F in single precision and each channel
// rounded half to even from the extended-precision sum.
TColor BlendColor(TColor A, TColor B, float F) noexcept;
