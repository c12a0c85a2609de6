#pragma once
// What the files of a long run say beside its outcome: what was asked for, and where it ran.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/RunConditions.h"
#include "platform/FileIdentity.h"
#include "platform/SystemInfo.h"

struct TLongRunFacts {
  std::string Benchmark;
  int64_t TicksPerSecond = 0;
  double DurationSeconds = 0.0;  // asked for; 0: until stopped
  double IntervalSeconds = 0.0;
  int64_t PeriodTicks = 0;  // 0: back to back
  int32_t Warmup = 0;
  bool HighPriorityRequested = false;
  bool HighPriorityObtained = false;
  TRunConditions Conditions;
  platform::TClockInfo Clock;
  platform::TSystemInfo System;
  std::string Machine;                             // as the exports name it
  std::optional<platform::TFileIdentity> Library;  // the device-library file measured
  bool Paced() const noexcept { return PeriodTicks > 0; }
};

// The resolution every file of a long run states.
inline constexpr const char* LongRunResolution =
    "exact below 2048 counter ticks; above, bins at most 1/1024 of their value wide (within 0.1 %)";
