// Guards the histogram's encoding as a long run's JSON keeps it and reads it back as a baseline:
// counts that do not come back bin for bin (runs of empty bins, counts past seven bits, the top of
// the range), a wrong cookie, and damaged text taken for a histogram.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/long/HdrDecoding.h"
#include "engine/long/HdrEncoding.h"

namespace hdr_encoding_test {

struct TCountsCase {
  const char* Label;
  std::vector<std::pair<int64_t, uint64_t>> Values;  // value, times
};

class HdrRoundTripTest : public ::testing::TestWithParam<TCountsCase> {};

TEST_P(HdrRoundTripTest, GivesBackEveryBin) {
  TTickHistogram H;
  for (const auto& [Value, Times] : GetParam().Values) H.Record(Value, Times);
  const std::string Text = CompressedHistogramText(H);
  EXPECT_EQ(Text.rfind("HISTFAAA", 0), 0u);
  const std::optional<TTickHistogram> Back = DecodeHistogramText(Text, H.Min(), H.Max());
  ASSERT_TRUE(Back.has_value());
  EXPECT_EQ(Back->Count(), H.Count());
  EXPECT_EQ(Back->Min(), H.Min());
  EXPECT_EQ(Back->Max(), H.Max());
  const std::size_t Bins = std::max(Back->Counts().size(), H.Counts().size());
  for (std::size_t I = 0; I < Bins; ++I) {
    const uint64_t Want = I < H.Counts().size() ? H.Counts()[I] : 0;
    const uint64_t Got = I < Back->Counts().size() ? Back->Counts()[I] : 0;
    ASSERT_EQ(Got, Want) << "bin " << I;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Histograms, HdrRoundTripTest,
    ::testing::Values(TCountsCase{"Empty", {}}, TCountsCase{"OneValue", {{37, 1}}},
                      TCountsCase{"GapsAndBigCounts",
                                  {{0, 3}, {2047, 200}, {2048, 1'000'000}, {90'000, 70'000'000'000}}},
                      TCountsCase{"TopOfTheRange", {{12, 1}, {INT64_MAX, 2}}}),
    [](const ::testing::TestParamInfo<TCountsCase>& Info) { return std::string(Info.param.Label); });

TEST(HdrDecoding, RefusesWhatIsNoEncodingOfThisToolsBins) {
  TTickHistogram H;
  H.Record(1234, 5);
  const std::string Good = CompressedHistogramText(H);
  const std::vector<std::string> Bad = {"", "HISTFAAA", "not base64!", Good.substr(0, Good.size() - 4),
                                        "A" + Good.substr(1)};
  for (const std::string& Text : Bad) EXPECT_FALSE(DecodeHistogramText(Text, 1234, 1234).has_value()) << Text;
}

}  // namespace hdr_encoding_test
