#pragma once
// A request to stop a run, set from anywhere: the window as it closes, a signal handler on Ctrl-C,
// or a console handler, which Windows runs on a thread of its own. A lock-free atomic is safe in
// all three; copying it (a reset of the engine's state) copies its value.
#include <atomic>

class TStopFlag {
 public:
  TStopFlag() noexcept = default;
  TStopFlag(bool Value) noexcept : Value_(Value) {}  // NOLINT: a flag stands where a bool did
  TStopFlag(const TStopFlag& Other) noexcept : Value_(Other.Value_.load()) {}
  TStopFlag& operator=(const TStopFlag& Other) noexcept {
    Value_.store(Other.Value_.load());
    return *this;
  }
  TStopFlag& operator=(bool Value) noexcept {
    Value_.store(Value);
    return *this;
  }
  operator bool() const noexcept { return Value_.load(std::memory_order_relaxed); }  // NOLINT

 private:
  static_assert(std::atomic<bool>::is_always_lock_free, "a stop set from a signal handler needs a lock-free flag");
  std::atomic<bool> Value_{false};
};
