#pragma once
// What the calling thread has cost the system so far: read before the first pass and after the last,
// never inside the timed loop.
#include <cstdint>
#include <optional>

namespace platform {

struct TThreadUsage {
  bool Known = true;  // false when the system cannot tell: the three counts below are then zero and unknown
  int64_t MinorFaults = 0;
  int64_t VoluntarySwitches = 0;
  int64_t InvoluntarySwitches = 0;
  // Where the system counts page faults only for the whole process (Windows: GetProcessMemoryInfo's
  // PageFaultCount, soft and hard faults alike, modulo 2^32), that count.
  std::optional<uint32_t> ProcessPageFaults = std::nullopt;
};

// The calling thread's counts; Known false (and those counts zero) when the system cannot tell.
TThreadUsage ReadThreadUsage() noexcept;

// The processor the calling thread runs on, or -1 when the system cannot tell.
int CurrentCpu() noexcept;

}  // namespace platform
