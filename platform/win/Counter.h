#pragma once
// The performance counter: QueryPerformanceFrequency once per process, QueryPerformanceCounter
// for every reading. The reading is a call into win/Counter.cpp so that no header of ours drags
// <windows.h> and its macros into the engine and the devices.
#include <cstdint>

namespace platform {

int64_t ReadCounterFrequency() noexcept;

// Ticks per second, fixed at system start; read once before main.
inline const int64_t CounterFrequency = ReadCounterFrequency();

int64_t ReadCounter() noexcept;

}  // namespace platform
