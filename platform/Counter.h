#pragma once
// The high-resolution counter: ReadCounter() gives ticks of a steady clock, CounterFrequency the
// ticks per second. Each system's header reads the clock as directly as it can, so that a timed
// pass holds little more than the clock read itself.
#if defined(_WIN32)
#include "platform/win/Counter.h"
#else
#include "platform/posix/Counter.h"
#endif
