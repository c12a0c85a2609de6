#pragma once
// The timed run and the three run-button handlers.
#include <cstdint>
#include <functional>

#include "Error.h"
#include "Host.h"

// Runs the benchmark at Index of the list: device test, arrays, priority, the timed loop,
// clean-up, statistics. Errors leave as EVelmoraError after priority is back to normal. False when
// the benchmark was refused with a beep because its device is missing.
bool RunBenchmark(TRunHost& Host, int Index);
// The same with Passes passes instead of the count in the host's box (a block of an interleaved run).
bool RunBenchmark(TRunHost& Host, int Index, int32_t Passes);

// The handlers. Each refuses with a beep while a run or a chart render is in progress (both can
// be reached from the message processing of a run or a render), disables the two run buttons
// for the run and enables them again however it ends.
void BenchButtonClick(TRunHost& Host);
// "Run All Benchmarks" records what became of each benchmark in Engine.LastSweep.
void BenchAllButtonClick(TRunHost& Host);
void ButtonRunThisOneClick(TRunHost& Host);
// Runs Body as the handlers run their runs (a comparison's blocks): refused with a beep (false)
// while a run or a chart render is in progress; the run flag set and the run buttons disabled until
// Body ends, however it ends.
bool RunAsHandler(TRunWindow& Window, const std::function<void()>& Body);
