#include "PassWatch.h"

#include <algorithm>
#include <cstring>

namespace {
TPassWatch OwnWatch;
TPassWatch* Current = &OwnWatch;
}  // namespace

void TPassWatch::Begin(const std::string& Benchmark, int32_t WarmupPasses, int32_t TimedPasses, int64_t Now) noexcept {
  std::memset(Name, 0, sizeof Name);
  std::memcpy(Name, Benchmark.data(), std::min(Benchmark.size(), sizeof Name - 1));
  Warmup = WarmupPasses;
  Passes = TimedPasses;
  Returned.store(0, std::memory_order_relaxed);
  LastReturn.store(Now, std::memory_order_relaxed);
  Active.store(true, std::memory_order_release);
}

TPassWatch& PassWatch() noexcept { return *Current; }
void WatchPassesIn(TPassWatch& Watch) noexcept { Current = &Watch; }

std::string GroupedCount(int64_t Count) {
  std::string Digits = std::to_string(Count < 0 ? -Count : Count);
  for (int I = static_cast<int>(Digits.size()) - 3; I > 0; I -= 3) Digits.insert(static_cast<std::size_t>(I), ",");
  return Count < 0 ? "-" + Digits : Digits;
}

std::string PassUnderWayText(int64_t Returned, int32_t Warmup) {
  if (Returned < Warmup) return "warm-up pass " + GroupedCount(Returned + 1);
  return "pass " + GroupedCount(Returned - Warmup + 1);
}
