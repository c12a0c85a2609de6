#include "SystemInfo.h"

#include <windows.h>

// The processor's identification: MSVC's intrinsic, else GCC's (mingw-w64).
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#include <algorithm>
#include <cstring>
#include <vector>

#include "Counter.h"

namespace platform {

namespace {

// The system's own version: RtlGetVersion is not subject to the manifest-based version lie of
// GetVersionEx.
std::string KernelText() {
  using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW Version{};
  Version.dwOSVersionInfoSize = sizeof Version;
  const HMODULE Ntdll = GetModuleHandleA("ntdll.dll");
  const auto Get =
      Ntdll == nullptr
          ? nullptr
          : reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(GetProcAddress(Ntdll, "RtlGetVersion")));
  if (Get == nullptr || Get(&Version) != 0) return "Windows";
  return "Windows " + std::to_string(Version.dwMajorVersion) + "." + std::to_string(Version.dwMinorVersion) + "." +
         std::to_string(Version.dwBuildNumber);
}

// One leaf of the processor's identification: EAX, EBX, ECX, EDX.
void Cpuid(unsigned Leaf, unsigned (&Regs)[4]) {
#if defined(_MSC_VER)
  int Values[4] = {};
  __cpuid(Values, static_cast<int>(Leaf));
  for (int I = 0; I < 4; ++I) Regs[I] = static_cast<unsigned>(Values[I]);
#else
  __cpuid(Leaf, Regs[0], Regs[1], Regs[2], Regs[3]);
#endif
}

// The processor's brand string (leaves 0x80000002..4); empty when the processor has none.
std::string CpuBrand() {
  unsigned Regs[4] = {};
  Cpuid(0x80000000u, Regs);
  if (Regs[0] < 0x80000004u) return {};
  char Brand[49] = {};
  for (unsigned Leaf = 0; Leaf < 3; ++Leaf) {
    Cpuid(0x80000002u + Leaf, Regs);
    std::memcpy(Brand + Leaf * 16, Regs, sizeof Regs);
  }
  std::string Text(Brand);
  const std::size_t First = Text.find_first_not_of(' ');
  if (First == std::string::npos) return {};
  return Text.substr(First, Text.find_last_not_of(' ') - First + 1);
}

}  // namespace

TSystemInfo ReadSystemInfo() {
  TSystemInfo Info;
  char Host[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD Size = sizeof Host;
  if (GetComputerNameA(Host, &Size)) Info.Host.assign(Host, Size);
  Info.Kernel = KernelText();
  Info.CpuModel = CpuBrand();
  const DWORD Active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (Active > 0) {
    Info.LogicalCpus = static_cast<int>(Active);
  } else {
    SYSTEM_INFO System{};
    GetSystemInfo(&System);
    Info.LogicalCpus = static_cast<int>(System.dwNumberOfProcessors);
  }
  return Info;
}

TClockInfo MeasureClock(int Pairs) {
  TClockInfo Info;
  Info.Source = "QueryPerformanceCounter";
  Info.TicksPerSecond = CounterFrequency;
  // One tick of the performance counter, rounded up to whole nanoseconds.
  if (CounterFrequency > 0) Info.ResolutionNs = (1'000'000'000 + CounterFrequency - 1) / CounterFrequency;
  if (Pairs <= 0) return Info;
  const double Median = MedianReadingPairTicks(Pairs);
  // The floor in nanoseconds, whatever the counter's rate.
  Info.FloorNs = CounterFrequency > 0 ? Median * 1e9 / static_cast<double>(CounterFrequency) : 0.0;
  return Info;
}

}  // namespace platform
