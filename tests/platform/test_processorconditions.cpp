// Guards what is read of the processor a run's passes run on: a file read from the wrong processor's
// folder, a sibling that is offline counted as a competitor, a CPU list misread, the "(null)" of an
// unset nohz_full taken as a list, and a reading the system does not give shown as known.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/ProcessorConditions.h"

namespace {

namespace fs = std::filesystem;

// A folder laid out as /sys lays these files out, with the lines given.
class SysTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() / ("velmora-sys-" + std::to_string(getpid()));
    fs::remove_all(Root);
  }
  void TearDown() override { fs::remove_all(Root); }
  void Lay(const std::map<std::string, std::string>& Files) {
    for (const auto& [Path, Line] : Files) {
      const fs::path File = Root / "sys/devices/system" / Path;
      fs::create_directories(File.parent_path());
      std::ofstream(File) << Line << "\n";
    }
  }
  fs::path Root;
};

TEST_F(SysTree, ReadsTheProcessorTheRunAsksFor) {
  Lay({{"cpu/cpu2/cpufreq/scaling_governor", "powersave"},
       {"cpu/cpu2/cpufreq/scaling_min_freq", "800000"},
       {"cpu/cpu2/cpufreq/scaling_max_freq", "4200000"},
       {"cpu/cpu0/cpufreq/scaling_governor", "performance"},
       {"cpu/intel_pstate/no_turbo", "0"},
       {"cpu/cpu2/topology/thread_siblings_list", "2,6"},
       {"cpu/online", "0-5,7"},
       {"cpu/isolated", "1-2"},
       {"cpu/nohz_full", "(null)"},
       {"clocksource/clocksource0/current_clocksource", "hpet"},
       {"clocksource/clocksource0/available_clocksource", "tsc hpet acpi_pm"}});
  const platform::TProcessorConditions C = platform::ReadProcessorConditions(Root.string(), 2);
  EXPECT_EQ(C.Cpu, 2);
  EXPECT_EQ(C.Governor, "powersave");
  EXPECT_EQ(C.MinKHz, 800000);
  EXPECT_EQ(C.MaxKHz, 4200000);
  EXPECT_EQ(C.Turbo, true);
  ASSERT_TRUE(C.SiblingsOnline.has_value());
  EXPECT_TRUE(C.SiblingsOnline->empty()) << "processor 6 is offline";
  EXPECT_EQ(C.Isolated, true);
  EXPECT_EQ(C.NohzFull, false);
  EXPECT_EQ(C.ClockSource, "hpet");
  EXPECT_TRUE(C.TscAvailable);

  // Another processor of the same tree: its own files, and a sibling that is online.
  Lay({{"cpu/cpu5/topology/thread_siblings_list", "1,5"}, {"cpu/nohz_full", "4-5"}, {"cpu/cpufreq/boost", "1"}});
  const platform::TProcessorConditions Five = platform::ReadProcessorConditions(Root.string(), 5);
  EXPECT_FALSE(Five.Governor.has_value());
  EXPECT_EQ(Five.SiblingsOnline, std::vector<int>{1});
  EXPECT_EQ(Five.Isolated, false);
  EXPECT_EQ(Five.NohzFull, true);
  EXPECT_EQ(Five.Turbo, true) << "intel_pstate's no_turbo comes first";
}

TEST_F(SysTree, BoostWithoutIntelPstateAndListsOfEveryForm) {
  Lay({{"cpu/cpufreq/boost", "0"},
       {"cpu/cpu3/topology/thread_siblings_list", "0-1,3,10-11"},
       {"cpu/isolated", ""},
       {"clocksource/clocksource0/current_clocksource", "kvm-clock"},
       {"clocksource/clocksource0/available_clocksource", "kvm-clock "}});
  const platform::TProcessorConditions C = platform::ReadProcessorConditions(Root.string() + "/", 3);
  EXPECT_EQ(C.Turbo, false);
  EXPECT_EQ(C.SiblingsOnline, (std::vector<int>{0, 1, 10, 11})) << "no online list: every one listed counts";
  EXPECT_EQ(C.Isolated, false);
  EXPECT_FALSE(C.NohzFull.has_value());
  EXPECT_EQ(C.ClockSource, "kvm-clock");
  EXPECT_FALSE(C.TscAvailable);
}

TEST_F(SysTree, NothingKnownWhereNothingIsThere) {
  Lay({{"cpu/cpu0/topology/thread_siblings_list", "0-x"}});
  const platform::TProcessorConditions C = platform::ReadProcessorConditions(Root.string(), 0);
  EXPECT_FALSE(C.Governor || C.MinKHz || C.MaxKHz || C.Turbo || C.SiblingsOnline || C.Isolated || C.NohzFull ||
               C.ClockSource);
  EXPECT_FALSE(C.TscAvailable);
}

// Once for real, on this machine: whatever it tells is read, nothing is made up.
TEST(ProcessorConditions, ReadsThisMachine) {
  const platform::TProcessorConditions C = platform::ReadProcessorConditions("/", 0);
  std::ifstream Source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
  std::string Expected;
  if (Source >> Expected) {
    EXPECT_EQ(C.ClockSource, Expected);
  } else {
    EXPECT_FALSE(C.ClockSource.has_value());
  }
  EXPECT_EQ(C.Governor.has_value(), fs::exists("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"));
  if (C.SiblingsOnline) {
    for (const int S : *C.SiblingsOnline) EXPECT_NE(S, 0);
  }
}

}  // namespace
