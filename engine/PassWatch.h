#pragma once
// Where the passes of the run under way have got to, for whoever watches them from another thread
// or process while the probe may not return: an interrupt's report of the pass that waits, an
// isolated run's time limit per pass. The loop writes it between passes, outside the timed region.
#include <atomic>
#include <cstdint>
#include <string>

struct TPassWatch {
  // Set before Active (release); read only after Active is seen (acquire).
  char Name[64] = {};
  int32_t Warmup = 0;  // warm-up passes before the timed ones
  int32_t Passes = 0;  // timed passes
  std::atomic<bool> Active{false};
  std::atomic<int64_t> Returned{0};    // probe calls returned this run, warm-up ones first
  std::atomic<int64_t> LastReturn{0};  // counter reading at the latest return, at first the passes' start

  static_assert(std::atomic<int64_t>::is_always_lock_free,
                "a watch shared with a child process needs lock-free atomics");

  void Begin(const std::string& Benchmark, int32_t WarmupPasses, int32_t TimedPasses, int64_t Now) noexcept;
  void End() noexcept { Active.store(false, std::memory_order_release); }
};

// The watch of this process's runs: its own, or one placed in memory shared with a child process.
// Chosen once, before any run or watching thread starts.
TPassWatch& PassWatch() noexcept;
void WatchPassesIn(TPassWatch& Watch) noexcept;

// "pass 1,002" or "warm-up pass 3" (counted from 1): the call that follows Returned calls.
std::string PassUnderWayText(int64_t Returned, int32_t Warmup);
// A count with a comma between groups of three digits, as the messages about passes write it: 48,211.
std::string GroupedCount(int64_t Count);
