#include <gtest/gtest.h>

#include <cstdint>

#include "engine/IsoTime.h"

namespace {

TEST(IsoTime, ReadsBackWhatTheExportWrites) {
  for (const int64_t Ms :
       {int64_t{0}, int64_t{1'797'480'000'123}, int64_t{951'782'400'999}, int64_t{4'102'444'800'000}}) {
    int64_t Back = -1;
    ASSERT_TRUE(ParseIsoTime(IsoLocalTime(Ms), Back)) << IsoLocalTime(Ms);
    EXPECT_EQ(Back, Ms) << IsoLocalTime(Ms);
  }
  int64_t Ms = 0;
  EXPECT_TRUE(ParseIsoTime("2026-12-17T04:05:06.789-03:30", Ms));
  EXPECT_EQ(Ms, 1'797'492'906'789);
  for (const char* Bad : {"", "2026-12-17", "2026-13-17T04:05:06.789+01:00", "2026-12-17T04:05:06.789Z",
                          "2026-12-17T04:05:06.789+01:00 and more"})
    EXPECT_FALSE(ParseIsoTime(Bad, Ms)) << Bad;
}

}  // namespace
