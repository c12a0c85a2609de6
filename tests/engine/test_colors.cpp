// Guards the colour mix: single-precision fractions decide ties, halves round to even.
#include <gtest/gtest.h>

#include "engine/Colors.h"

namespace {

// One row of the blend table: BlendColor(A, B, F) must give Expected as a whole value, so all
// three channels have to match at once.
struct TBlendCase {
  TColor A, B;
  float F;
  TColor Expected;
};

class BlendCases : public ::testing::TestWithParam<TBlendCase> {};

TEST_P(BlendCases, MixesChannelByChannel) {
  const TBlendCase& C = GetParam();
  // The result is streamed again in hex so that a failure shows the colour actually produced
  // beside the expected one.
  EXPECT_EQ(BlendColor(C.A, C.B, C.F), C.Expected) << std::hex << BlendColor(C.A, C.B, C.F);
}

// In the second row the green channel lies exactly halfway: 0x88 = 136 toward 255 at 0.5 is 195.5,
// and 0xC4 = 196, the even neighbour, is expected.
INSTANTIATE_TEST_SUITE_P(
    Examples, BlendCases,
    ::testing::Values(TBlendCase{0xFFFF00, 0x402020, 0.4f, 0xB3A60D}, TBlendCase{0x008800, 0xFFFFFF, 0.5f, 0x80C480},
                      TBlendCase{0, 0x00FF00, 0.9f, 0x00E500}, TBlendCase{0, 0x00FF00, 0.5f, 0x008000},
                      TBlendCase{0, 0x00FF00, 0.1f, 0x001A00}, TBlendCase{0, 0x00FF00, 0.2f, 0x003300},
                      TBlendCase{0, 0x00FFFF, 0.7f, 0x00B2B2}, TBlendCase{0, 0x00FF00, 0.7f, 0x00B200},
                      TBlendCase{0x402020, 0x00FFFF, 0.2f, 0x334D4D}, TBlendCase{0x808080, 0xFFFFFF, 0.2f, 0x999999},
                      TBlendCase{0x000080, 0xFFFFFF, 0.5f, 0x8080C0}, TBlendCase{0x800000, 0xFFFFFF, 0.5f, 0xC08080},
                      TBlendCase{0x405050, 0xFFFFFF, 0.5f, 0xA0A8A8}, TBlendCase{0x552222, 0xFFFFFF, 0.5f, 0xAA9090}));

// clBtnFace is resolved at each call, so the second SetButtonFaceRGB must change the result; F =
// 1.0 makes the result B alone.
TEST(BlendColor, ButtonFaceBecomesItsCurrentRgb) {
  SetButtonFaceRGB(0xD4D0C8);
  EXPECT_EQ(BlendColor(0, clBtnFace, 1.0f), 0xD4D0C8u);
  SetButtonFaceRGB(0xF0F0F0);
  EXPECT_EQ(BlendColor(0, clBtnFace, 1.0f), 0xF0F0F0u);
}

}  // namespace
