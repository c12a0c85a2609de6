// Guards the colour mix the chart and the strip are made from: single-precision fractions decide ties.
#include <gtest/gtest.h>

#include "FakeGraphHost.h"

struct TBlendCase {
  TColor A, B;
  float F;
  TColor Expected;
};

class Blend : public testing::TestWithParam<TBlendCase> {};

TEST_P(Blend, MixesChannelByChannel) {
  const TBlendCase C = GetParam();
  EXPECT_EQ(BlendColor(C.A, C.B, C.F), C.Expected) << std::hex << C.A << " " << C.B << " " << C.F;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Blend,
    testing::Values(TBlendCase{0xFFFF00, 0x402020, 0.4f, 0xB3A60D},  // priority line
                    TBlendCase{0x008800, 0xFFFFFF, 0.5f, 0x80C480},  // 127.5 -> 128, 195.5 -> 196
                    TBlendCase{0, 0x00FF00, 0.9f, 0x00E500},         // 229.4999... -> 229
                    TBlendCase{0, 0x00FF00, 0.5f, 0x008000}, TBlendCase{0, 0x00FF00, 0.1f, 0x001A00},
                    TBlendCase{0, 0x00FF00, 0.2f, 0x003300}, TBlendCase{0, 0x00FFFF, 0.7f, 0x00B2B2},
                    TBlendCase{0, 0x00FF00, 0.7f, 0x00B200},
                    TBlendCase{0x402020, 0x00FFFF, 0.2f, SortedBarColor},
                    TBlendCase{0x808080, 0xFFFFFF, 0.2f, HistogramColor}));

TEST(Blend, SystemColourBecomesItsCurrentRgb) {
  SetButtonFaceRGB(0xD4D0C8);
  EXPECT_EQ(BlendColor(0, clBtnFace, 1.0f), 0xD4D0C8u);
  EXPECT_EQ(PixelWord(clBtnFace), 0xFFC8D0D4u);
  SetButtonFaceRGB(0xF0F0F0);
}
