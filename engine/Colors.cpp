#include "Colors.h"

#include <cmath>

namespace {
// The window's button face, which it sets from its palette: a colour of the window, not of a run.
TColor ButtonFaceRGB = 0xF0F0F0;
}  // namespace

void SetButtonFaceRGB(TColor Rgb) noexcept { ButtonFaceRGB = Rgb & 0xFFFFFF; }

TColor ColorToRGB(TColor Color) noexcept {
  if ((Color & 0xFF000000u) == 0xFF000000u) {
    // Only the button face is used as a system colour.
    return ButtonFaceRGB;
  }
  return Color;
}

TColor BlendColor(TColor A, TColor B, float F) noexcept {
  const TColor Ra = ColorToRGB(A);
  const TColor Rb = ColorToRGB(B);
  const float G = 1.0f - F;
  TColor Result = 0;
  for (int Shift = 0; Shift <= 16; Shift += 8) {
    const long double Mix =
        static_cast<long double>(G) * ((Ra >> Shift) & 0xFF) + static_cast<long double>(F) * ((Rb >> Shift) & 0xFF);
    long Byte = std::lrint(Mix);  // default rounding mode: half to even
    if (Byte < 0) Byte = 0;
    if (Byte > 255) Byte = 255;
    Result |= static_cast<TColor>(Byte) << Shift;
  }
  return Result;
}
