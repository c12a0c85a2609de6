#pragma once
// The mean and the population standard deviation of durations summed as whole counter ticks,
// exactly: the sums do not depend on the order of the passes, and a mean that lies exactly half-way
// between two texts rounds the same way in every text, away from zero as a duration does.
#include <cstdint>

#include "engine/WideUnsigned.h"

class TTickMoments {
 public:
  // One duration of Ticks whole ticks.
  void Add(int64_t Ticks) noexcept {
    const uint64_t Magnitude = Ticks < 0 ? 0 - static_cast<uint64_t>(Ticks) : static_cast<uint64_t>(Ticks);
    AddTo(Ticks < 0 ? Negative_ : Positive_, Magnitude);
    // The square in two 64-bit halves, from 32-bit pieces.
    const uint64_t Low = Magnitude & 0xFFFFFFFFu, High = Magnitude >> 32;
    const uint64_t Middle = Low * High;
    uint64_t SquareLow = Low * Low, SquareHigh = High * High + (Middle >> 31);
    const uint64_t MiddleLow = Middle << 33;
    SquareLow += MiddleLow;
    SquareHigh += SquareLow < MiddleLow ? 1 : 0;
    AddTo(Squares_, SquareLow, SquareHigh);
    ++Count_;
  }
  int64_t Count() const noexcept { return Count_; }
  // In µs of a counter of TicksPerSecond ticks a second; 0 without durations.
  double MeanUs(int64_t TicksPerSecond) const noexcept;
  double StdDevUs(int64_t TicksPerSecond) const noexcept;

 private:
  struct TSum {
    uint64_t Words[3] = {0, 0, 0};
  };
  static void AddTo(TSum& Sum, uint64_t Low, uint64_t High = 0) noexcept {
    Sum.Words[0] += Low;
    const uint64_t Carry = Sum.Words[0] < Low ? 1 : 0;
    const uint64_t Middle = Sum.Words[1] + High;
    Sum.Words[2] += Middle < High ? 1 : 0;
    Sum.Words[1] = Middle + Carry;
    Sum.Words[2] += Sum.Words[1] < Carry ? 1 : 0;
  }
  static TWideUnsigned Wide(const TSum& Sum) noexcept;

  TSum Positive_, Negative_, Squares_;
  int64_t Count_ = 0;
};
