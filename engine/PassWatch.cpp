/*
 * Keeps the process's pass watch and the texts that number a pass. Begin resets the watch and
 * publishes it; the timed loop then updates Returned and LastReturn, and a watcher on another
 * thread or process reads them.
 */
#include "PassWatch.h"

#include <algorithm>
#include <cstring>

namespace {
// Current starts at this process's own watch until WatchPassesIn points it elsewhere.
TPassWatch OwnWatch;
TPassWatch* Current = &OwnWatch;
}  // namespace

void TPassWatch::Begin(const std::string& Benchmark, int32_t WarmupPasses, int32_t TimedPasses, int64_t Now) noexcept {
  std::memset(Name, 0, sizeof Name);
  // At most 63 bytes are copied into the zeroed buffer, so the name always ends in a zero.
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
  const std::string Digits = std::to_string(Count < 0 ? -Count : Count);
  std::string Text = Count < 0 ? "-" : "";
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    // A comma goes before each group of three counted from the right: 48211 gives "48,211".
    if (I > 0 && (Digits.size() - I) % 3 == 0) Text += ',';
    Text += Digits[I];
  }
  return Text;
}

std::string PassUnderWayText(int64_t Returned, int32_t Warmup) {
  // With Warmup 5, Returned 2 gives "warm-up pass 3" and Returned 7 gives "pass 3".
  if (Returned < Warmup) return "warm-up pass " + GroupedCount(Returned + 1);
  return "pass " + GroupedCount(Returned - Warmup + 1);
}
