/*
 * Checks that DurationAtSpectrumX turns an axis position into the duration at a rank of the sorted
 * durations, from the minimum at 0 up to the maximum from 3 on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/stats/SpectrumAxis.h"

namespace {

TEST(SpectrumAxis, RunsFromMinimumToMaximum) {
  std::vector<double> D(1000);
  for (int I = 0; I < 1000; ++I) D[static_cast<std::size_t>(I)] = I + 1;
  // Ranks count from 1, so rank R reads D[R - 1]; as D holds 1 to 1000, each expected value is
  // also its rank.
  const auto At = [&D](int64_t Rank) { return D[static_cast<std::size_t>(Rank - 1)]; };
  EXPECT_EQ(DurationAtSpectrumX(0.0, 1000, At), 1);
  EXPECT_EQ(DurationAtSpectrumX(1.0, 1000, At), 900);
  EXPECT_EQ(DurationAtSpectrumX(2.0, 1000, At), 990);
  EXPECT_EQ(DurationAtSpectrumX(3.0, 1000, At), 1000);
  EXPECT_EQ(DurationAtSpectrumX(5.0, 1000, At), 1000);
  EXPECT_EQ(DurationAtSpectrumX(0.0, 1, At), 1);
}

}  // namespace
