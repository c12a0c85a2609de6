#pragma once
// Pieces every substitute library compiles into itself: the call log and the busy spin.
// Everything here has internal linkage, so each library keeps its own log.
#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "SimControl.h"

#if defined(_WIN32)
#define SIM_EXPORT extern "C" __declspec(dllexport)
#define SIM_HIDDEN extern "C"
#else
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))
#define SIM_HIDDEN extern "C" __attribute__((visibility("hidden")))
#endif

namespace {

struct TSimBuffer {
  const void* Address;
  std::size_t Size;  // the size the caller is expected to have allocated
};

// A fixed log: a call never allocates, so long runs see no reallocation spikes. Calls past its
// end are not logged (tests clear it long before).
constexpr int32_t LogCapacity = 4096;
TSimCall LogEntries[LogCapacity];
int32_t LogCount = 0;

// The clock the tool's counter reads, in its ticks: CLOCK_MONOTONIC in nanoseconds, on Windows
// the performance counter.
#if defined(_WIN32)
int64_t NowTicks() {
  LARGE_INTEGER Now;
  QueryPerformanceCounter(&Now);
  return Now.QuadPart;
}
int64_t TicksFromNs(int64_t Ns) {
  LARGE_INTEGER Frequency;
  QueryPerformanceFrequency(&Frequency);
  return static_cast<int64_t>(static_cast<long double>(Ns) * Frequency.QuadPart / 1e9L);
}
#else
int64_t NowTicks() {
  timespec Ts;
  clock_gettime(CLOCK_MONOTONIC, &Ts);
  return static_cast<int64_t>(Ts.tv_sec) * 1'000'000'000 + Ts.tv_nsec;
}
int64_t TicksFromNs(int64_t Ns) { return Ns; }
#endif

// Stands for the device's turnaround: spins so that the caller sees a real, short duration.
void Busy(int64_t Ns) {
  if (Ns <= 0) return;
  const int64_t Until = NowTicks() + TicksFromNs(Ns);
  while (NowTicks() < Until) {
  }
}

void LogCall(const char* Name, std::initializer_list<int64_t> Args, std::initializer_list<TSimBuffer> Buffers = {}) {
  if (LogCount >= LogCapacity) return;
  TSimCall& Call = LogEntries[LogCount++];
  Call = TSimCall{};
  Call.TimeNs = NowTicks();
  std::strncpy(Call.Name, Name, sizeof(Call.Name) - 1);
  for (int64_t Arg : Args) {
    if (Call.ArgCount < 6) Call.Args[Call.ArgCount++] = Arg;
  }
  Call.BufferZero = 1;
  for (const TSimBuffer& Buffer : Buffers) {
    if (Buffer.Address == nullptr) continue;
    const auto* Bytes = static_cast<const uint8_t*>(Buffer.Address);
    if (std::any_of(Bytes, Bytes + Buffer.Size, [](uint8_t B) { return B != 0; })) Call.BufferZero = 0;
    const std::size_t Room = sizeof(Call.Data) - Call.DataSize;
    const std::size_t Copied = std::min(Room, Buffer.Size);
    std::memcpy(Call.Data + Call.DataSize, Bytes, Copied);
    Call.DataSize += static_cast<uint32_t>(Copied);
  }
}

// What a fault knob makes of the call it is set for: a driver stuck for good (a wait that no signal
// ends: an interrupted sleep sleeps again), or one that faults, as a real one does by its own bad
// access or by aborting. The store to page 0 is the point: the sanitizer build is told to leave it
// to the system, so that the process ends by the signal there too.
#if defined(__GNUC__)
__attribute__((no_sanitize("null")))
#endif
[[maybe_unused]] void
Misbehave(int32_t Kind) {
  if (Kind == SimFaultHang) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (Kind == SimFaultCrash) {
    volatile std::uintptr_t Address = 0;  // unknown to the compiler: a real load from page 0
    *reinterpret_cast<volatile int*>(Address) = 1;
  }
  if (Kind == SimFaultAbort) std::abort();
}

[[maybe_unused]] int64_t Flag(const void* Pointer) { return Pointer != nullptr ? 1 : 0; }

int32_t GetLoggedCall(int32_t Index, TSimCall* Out) {
  if (Index < 0 || Index >= LogCount || Out == nullptr) return 0;
  *Out = LogEntries[Index];
  return 1;
}

}  // namespace
