#pragma once
// Pieces every substitute library compiles into itself: the call log and the busy spin.
// Everything here has internal linkage, so each library keeps its own log.
#include <time.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "SimControl.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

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

int64_t NowNs() {
  timespec Ts;
  clock_gettime(CLOCK_MONOTONIC, &Ts);
  return static_cast<int64_t>(Ts.tv_sec) * 1'000'000'000 + Ts.tv_nsec;
}

// Stands for the device's turnaround: spins so that the caller sees a real, short duration.
void Busy(int64_t Ns) {
  if (Ns <= 0) return;
  const int64_t Until = NowNs() + Ns;
  while (NowNs() < Until) {
  }
}

void LogCall(const char* Name, std::initializer_list<int64_t> Args, std::initializer_list<TSimBuffer> Buffers = {}) {
  if (LogCount >= LogCapacity) return;
  TSimCall& Call = LogEntries[LogCount++];
  Call = TSimCall{};
  Call.TimeNs = NowNs();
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

[[maybe_unused]] int64_t Flag(const void* Pointer) { return Pointer != nullptr ? 1 : 0; }

int32_t GetLoggedCall(int32_t Index, TSimCall* Out) {
  if (Index < 0 || Index >= LogCount || Out == nullptr) return 0;
  *Out = LogEntries[Index];
  return 1;
}

}  // namespace
