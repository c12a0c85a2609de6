// The Windows counter and priority services against the system's own read-back.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/Engine.h"
#include "platform/Counter.h"
#include "platform/Memory.h"
#include "platform/Priority.h"
#include "platform/Usage.h"

namespace {

TEST(WinCounter, FrequencyIsThePerformanceCounters) {
  LARGE_INTEGER Frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&Frequency));
  EXPECT_EQ(platform::CounterFrequency, Frequency.QuadPart);
  // The "tps=" line shows what calibration took over.
  CalibrateCounter();
  // After calibration the engine must hold the system's own frequency, and the tick length is its
  // reciprocal: at 10,000,000 ticks per second, TickSeconds is 0.0000001.
  EXPECT_EQ(Engine.PerfFrequency, Frequency.QuadPart);
  EXPECT_DOUBLE_EQ(Engine.TickSeconds, 1.0 / static_cast<double>(Frequency.QuadPart));
}

TEST(WinCounter, ReadingsAreThePerformanceCountersAndKeepItsRate) {
  LARGE_INTEGER Before{};
  LARGE_INTEGER After{};
  QueryPerformanceCounter(&Before);
  // The platform reading must fall between two system readings taken just before and after it,
  // which holds only if it reads the same counter.
  const int64_t First = platform::ReadCounter();
  QueryPerformanceCounter(&After);
  EXPECT_LE(Before.QuadPart, First);
  EXPECT_LE(First, After.QuadPart);

  // 200 ms of the system's tick count against the counter: the same span within the tick's grain.
  const ULONGLONG TickStart = GetTickCount64();
  const int64_t CounterStart = platform::ReadCounter();
  Sleep(200);
  const int64_t CounterEnd = platform::ReadCounter();
  const ULONGLONG TickEnd = GetTickCount64();
  // Counter ticks become milliseconds through the platform frequency: 2,000,000 ticks at
  // 10,000,000 per second give 200 ms.
  const double CounterMs =
      1000.0 * static_cast<double>(CounterEnd - CounterStart) / static_cast<double>(platform::CounterFrequency);
  EXPECT_NEAR(CounterMs, static_cast<double>(TickEnd - TickStart), 40.0);
}

class WinPriority : public ::testing::Test {
 protected:
  // Putting the class and the thread back to normal after every test keeps a failed assertion from
  // leaving later tests at high or idle priority.
  void TearDown() override {
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  }
};

TEST_F(WinPriority, HighSetsTheHighClassAndNormalRestoresIt) {
  EXPECT_EQ(platform::SetProcessPriorityHigh(), 0);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  EXPECT_EQ(platform::SetThreadPriorityHigh(), 0);
  // SetThreadPriorityHigh is expected to give the highest level within the class, not the
  // time-critical one.
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);

  EXPECT_EQ(platform::SetProcessPriorityNormal(), 0);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(platform::SetThreadPriorityNormal(), 0);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(WinPriority, NormalLeavesAnIdleClassAtNormal) {
  // Starting from the idle class and the lowest thread level checks that Normal raises as well as
  // lowers; the process call's result is not checked here, only what the system reads back.
  SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  platform::SetProcessPriorityNormal();
  EXPECT_EQ(platform::SetThreadPriorityNormal(), 0);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST(WinMemory, AvailableIsThePhysicalMemoryTheSystemReports) {
  MEMORYSTATUSEX Status{};
  Status.dwLength = sizeof Status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&Status));
  const int64_t Available = platform::AvailableMemoryBytes();
  EXPECT_GT(Available, 0);
  // The reported figure must fit under both limits: physical memory and the free part of the
  // address space.
  EXPECT_LE(static_cast<uint64_t>(Available), Status.ullTotalPhys);
  EXPECT_LE(static_cast<uint64_t>(Available), Status.ullAvailVirtual);
}

// A 32-bit process's free addresses are cut into blocks: their sum passed a pass count whose arrays
// then found no room. What the check allows must fit in one block.
TEST(WinMemory, WhatIsAvailableFitsInOneBlockOfTheAddressSpace) {
  const int64_t Available = platform::AvailableMemoryBytes();
  ASSERT_GT(Available, 0);
  // A reservation with no access claims one unbroken address range without committing memory, so
  // this checks room in the address space, not RAM.
  void* Block = VirtualAlloc(nullptr, static_cast<SIZE_T>(Available), MEM_RESERVE, PAGE_NOACCESS);
  EXPECT_NE(Block, nullptr) << Available << " bytes";
  if (Block != nullptr) VirtualFree(Block, 0, MEM_RELEASE);
}

TEST(WinUsage, TheProcessorIsOneTheSystemHas) {
  SYSTEM_INFO Info{};
  GetSystemInfo(&Info);
  // The index must lie in 0 to dwNumberOfProcessors minus one, so 0 to 7 on eight processors.
  const int Cpu = platform::CurrentCpu();
  EXPECT_GE(Cpu, 0);
  EXPECT_LT(Cpu, static_cast<int>(Info.dwNumberOfProcessors));
}

}  // namespace
