#pragma once
// The timed run and the three run-button handlers.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Host.h"

// An error that ends the current event handler and shows in the error box with its text.
class EVelmoraError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pass-count text as a 32-bit decimal integer: optional leading blanks, an optional sign,
// digits. Anything else throws EVelmoraError "'<text>' is not a valid integer value".
int32_t ParsePassCount(const std::string& Text);

// Throws EVelmoraError when N passes are negative or their three arrays cannot fit in the
// memory available now (ReleasableBytes: what the run frees before it allocates).
void CheckPassCount(int32_t N, int64_t ReleasableBytes);

// Bytes that the three arrays of N passes take.
inline int64_t PassArrayBytes(int64_t N) noexcept {
  return N * static_cast<int64_t>(2 * sizeof(TTimedPass) + sizeof(uint32_t));
}

// Runs the benchmark at Index of the list: device test, arrays, priority, the timed loop,
// clean-up, statistics. Errors leave as EVelmoraError after priority is back to normal.
void RunBenchmark(TRunHost& Host, int Index);

// The handlers. Each refuses with a beep while a run or a chart render is in progress (both can
// be reached from the message processing of a run or a render), disables the two run buttons
// for the run and enables them again however it ends.
void BenchButtonClick(TRunHost& Host);
void BenchAllButtonClick(TRunHost& Host);
void ButtonRunThisOneClick(TRunHost& Host);
