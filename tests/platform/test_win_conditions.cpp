// Guards the conditions a run can ask for on Windows against being reported other than the system
// set them: the real-time class and the thread's level read back, and given back as they were; the
// run's arrays locked in RAM and unlocked after; and the process's page faults counted only where
// the system keeps the count.
#include <gtest/gtest.h>

#include <windows.h>
// <psapi.h> after <windows.h>, which it needs.
#include <psapi.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/MemoryLock.h"
#include "platform/RealtimeScheduling.h"
#include "platform/Usage.h"

namespace velmora_win_conditions {

class WinRealtime : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::RestoreScheduling();
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  }
};

TEST_F(WinRealtime, GrantedIsTheRealtimeClassAtTheLevelAndGivenBackAsItWas) {
  struct TCase {
    DWORD ClassBefore;
    int Level;
    int ThreadPriority;  // what the level is in the class's own terms
  };
  for (const TCase& Case : {TCase{NORMAL_PRIORITY_CLASS, 24, THREAD_PRIORITY_NORMAL},
                            TCase{HIGH_PRIORITY_CLASS, 31, THREAD_PRIORITY_TIME_CRITICAL},
                            TCase{NORMAL_PRIORITY_CLASS, 16, THREAD_PRIORITY_IDLE},
                            TCase{NORMAL_PRIORITY_CLASS, 20, -4}, TCase{NORMAL_PRIORITY_CLASS, 30, 6}}) {
    SCOPED_TRACE(Case.Level);
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), Case.ClassBefore));
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    const std::string Refusal = platform::SetFifoScheduling(Case.Level);
    if (Refusal.empty()) {
      EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS));
      EXPECT_EQ(GetThreadPriority(GetCurrentThread()), Case.ThreadPriority);
    } else {
      // A refusal leaves the process and the thread as they were.
      EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), Case.ClassBefore) << Refusal;
      EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL) << Refusal;
    }
    platform::RestoreScheduling();
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), Case.ClassBefore);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
  }
}

TEST_F(WinRealtime, ALevelOutsideTheClassIsRefusedAndChangesNothing) {
  for (int Level : {15, 32, 10}) {
    const std::string Refusal = platform::SetFifoScheduling(Level);
    EXPECT_NE(Refusal.find("levels run from 16 to 31"), std::string::npos) << Refusal;
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  }
  EXPECT_STREQ(platform::RealtimePolicy.Name, "REALTIME_PRIORITY_CLASS");
}

// The kilobytes the process has locked, where the system shows them: under wine the process is a
// Linux process, whose status the Z: drive reaches; none on Windows itself.
std::optional<int64_t> LockedKilobytes() {
  std::ifstream Status("Z:\\proc\\self\\status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmLck:", 0) == 0) return std::stoll(Line.substr(6));
  return std::nullopt;
}

TEST(WinMemoryLock, LocksTheArraysAndUnlocksThemAfter) {
  std::vector<uint8_t> Passes(8 << 20, 1), Results(2 << 20, 2);
  const std::optional<int64_t> Before = LockedKilobytes();
  const std::string Refusal =
      platform::LockProcessMemory({{Passes.data(), Passes.size()}, {nullptr, 0}, {Results.data(), Results.size()}});
  const std::optional<int64_t> During = LockedKilobytes();
  platform::UnlockProcessMemory();
  const std::optional<int64_t> After = LockedKilobytes();
  if (!Before)
    GTEST_SKIP() << "the system does not show what a process has locked; lock: "
                 << (Refusal.empty() ? "granted" : Refusal);
  if (Refusal.empty())
    EXPECT_GE(*During - *Before, static_cast<int64_t>((Passes.size() + Results.size()) / 1024));
  else
    EXPECT_EQ(*During, *Before) << Refusal;
  EXPECT_EQ(*After, *Before);
}

TEST(WinUsage, ProcessPageFaultsAreCountedOnlyWhereTheSystemKeepsThem) {
  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters));
  const platform::TThreadUsage Before = platform::ReadThreadUsage();
  EXPECT_FALSE(Before.Known);
  // A process that has run this far has faulted pages in: a count of 0 is a count not kept.
  EXPECT_EQ(Before.ProcessPageFaults.has_value(), Counters.PageFaultCount != 0);
  if (!Before.ProcessPageFaults) return;
  // Each page of fresh memory faults at its first touch.
  constexpr SIZE_T Bytes = 4 << 20;
  auto* Fresh = static_cast<volatile uint8_t*>(VirtualAlloc(nullptr, Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(Fresh, nullptr);
  for (SIZE_T At = 0; At < Bytes; At += 4096) Fresh[At] = 1;
  const platform::TThreadUsage After = platform::ReadThreadUsage();
  VirtualFree(const_cast<uint8_t*>(Fresh), 0, MEM_RELEASE);
  ASSERT_TRUE(After.ProcessPageFaults.has_value());
  EXPECT_GE(static_cast<uint32_t>(*After.ProcessPageFaults - *Before.ProcessPageFaults), Bytes / 4096);
}

}  // namespace velmora_win_conditions
