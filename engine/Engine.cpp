/*
 * Holds the single engine state, sets the counter's calibration and advances the one linear
 * congruential state that both random functions share.
 */
#include "Engine.h"

#include "platform/Counter.h"

TEngineState Engine;

void CalibrateCounter() {
  Engine.PerfFrequency = platform::CounterFrequency;
  Engine.TickSeconds = 1.0 / static_cast<double>(Engine.PerfFrequency);
}

double NextRandom() noexcept {
  Engine.RandomState = Engine.RandomState * 134775813u + 1u;
  return static_cast<double>(Engine.RandomState) / 4294967296.0;
}

uint32_t RandomInt(uint32_t Range) noexcept {
  Engine.RandomState = Engine.RandomState * 134775813u + 1u;
  // The multiply-shift maps the state into [0, Range): state 2^31 with Range 10 gives 5, and Range
  // 0 gives 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(Engine.RandomState) * Range) >> 32);
}
