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

// A file's modification time is written in UTC: the same text on every machine, around the dates
// a civil-calendar conversion gets wrong (leap days, the turn of a century, before 1970).
TEST(IsoTime, UtcSecondsOfTheCivilCalendar) {
  const struct {
    int64_t Ms;
    const char* Text;
  } Cases[] = {{0, "1970-01-01T00:00:00Z"},
               {1'797'480'000'123, "2026-12-17T04:00:00Z"},
               {951'782'400'999, "2000-02-29T00:00:00Z"},
               {4'107'542'399'000, "2100-02-28T23:59:59Z"},
               {-1, "1969-12-31T23:59:59Z"}};
  for (const auto& C : Cases) EXPECT_EQ(IsoUtcSeconds(C.Ms), C.Text) << C.Ms;
}

}  // namespace
