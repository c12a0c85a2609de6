// Guards the chart's colour constants and pixel words against drifting from the mixes they stand
// for (the mix itself is tested with the engine).
#include <gtest/gtest.h>

#include "FakeGraphHost.h"

TEST(ChartColors, PrecomputedBlendsAreTheirMix) {
  EXPECT_EQ(BlendColor(0x402020, 0x00FFFF, 0.2f), SortedBarColor);
  EXPECT_EQ(BlendColor(0x808080, 0xFFFFFF, 0.2f), HistogramColor);
}

TEST(ChartColors, SystemColourReachesThePixelWordAsItsCurrentRgb) {
  SetButtonFaceRGB(0xD4D0C8);
  EXPECT_EQ(PixelWord(clBtnFace), 0xFFC8D0D4u);
  SetButtonFaceRGB(0xF0F0F0);
}
