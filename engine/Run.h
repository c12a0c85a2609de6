#pragma once
// The timed run of a request, and the three run-button handlers over the window's host.
#include <cstdint>
#include <functional>

#include "Error.h"
#include "Host.h"
#include "InterleavedRun.h"
#include "RunObserver.h"
#include "RunRequest.h"

// Runs Request into Rec: its arrays sized, the options kept, the priority, the conditions and the
// device's run state taken, the warm-up and the timed loop, all given back, the statistics. Errors
// leave as EVelmoraError once the priority is back to normal; an error from the passes on leaves
// Rec without passes. A pass count refused leaves Rec's passes as they were.
// REQUIRES: Request.Probe is set and its device is present.
TRunOutcome ExecuteRun(const TRunRequest& Request, TbufType& Rec, TRunObserver& Observer);

// Runs the benchmark at Index of the list: the time line, the device test, its tab and a clear
// chart, then the host's request for it with the count in the box (or Passes passes: a block of an
// interleaved run). False when the benchmark was refused with a beep because its device is missing.
bool RunBenchmark(TRunHost& Host, int Index);
bool RunBenchmark(TRunHost& Host, int Index, int32_t Passes);

// The blocks of an interleaved run as the host's list runs them (RunBenchmark with a block's passes).
TBlockRunner HostBlockRunner(TRunHost& Host);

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
