// Guards the machine and clock description of an export: a processor model read from the wrong
// line, a clock that is not the one the counter reads.
#include <gtest/gtest.h>

#include "platform/SystemInfo.h"

namespace {

TEST(SystemInfo, DescribesTheMachineAndItsClock) {
  EXPECT_EQ(
      platform::CpuModelFromCpuinfo("processor\t: 0\nvendor_id\t: X\nmodel name\t: Chip 9000  \nmodel name\t: Other\n"),
      "Chip 9000");
  EXPECT_EQ(platform::CpuModelFromCpuinfo("processor\t: 0\n"), "");
  const platform::TSystemInfo Info = platform::ReadSystemInfo();
  EXPECT_FALSE(Info.Host.empty());
  EXPECT_EQ(Info.Kernel.rfind("Linux ", 0), 0u);
  EXPECT_GE(Info.LogicalCpus, 1);
  const platform::TClockInfo Clock = platform::MeasureClock();
  EXPECT_EQ(Clock.Source, "CLOCK_MONOTONIC");
  EXPECT_EQ(Clock.TicksPerSecond, 1'000'000'000);
  EXPECT_GE(Clock.ResolutionNs, 1);
  EXPECT_GE(Clock.FloorNs, 0.0);
}

}  // namespace
