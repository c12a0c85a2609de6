#pragma once
// The pass count: the text the user types, checked against the memory its arrays need, and the
// count that follows the chart (one pass per pixel column of the data area, times the multiplier
// of the speed button that is down).
#include <cstdint>
#include <string>

#include "Bench.h"

// The pass-count text as a 32-bit decimal integer: optional leading blanks, an optional sign,
// digits. Anything else throws EVelmoraError "'<text>' is not a valid integer value".
int32_t ParsePassCount(const std::string& Text);

// Throws EVelmoraError when N passes are negative or the arrays that Repeats runs of them keep
// (RepeatArrayBytes) cannot fit in the memory available now (ReleasableBytes: what the run frees
// before it allocates).
void CheckPassCount(int32_t N, int64_t ReleasableBytes, int32_t Repeats = 1);

// Bytes that the three arrays of N passes take.
inline int64_t PassArrayBytes(int64_t N) noexcept {
  return N * static_cast<int64_t>(2 * sizeof(TTimedPass) + sizeof(uint32_t));
}

// Bytes that Repeats runs of N passes keep until they are summarised together: each run's three
// arrays, and for more than one run their pooled copy.
inline int64_t RepeatArrayBytes(int64_t N, int64_t Repeats) noexcept {
  return Repeats * PassArrayBytes(N) + (Repeats > 1 ? PassArrayBytes(N * Repeats) : 0);
}

// What a run keeps at its peak, whatever its kind: Benchmarks results of Repeats runs of Passes
// passes each, kept together until their files are written; or, Interleaved, two sides of Passes
// passes each, run in blocks that are pooled per side and then compared.
struct TRunMemory {
  int64_t Passes = 0;
  int64_t Repeats = 1;
  int64_t Benchmarks = 1;
  bool Interleaved = false;
};
int64_t RunMemoryBytes(const TRunMemory& Run) noexcept;
// Throws EVelmoraError when Run cannot fit in the memory available now, plus ReleasableBytes that
// it frees first; the text says what the run is, what it needs and what there is.
void CheckRunMemory(const TRunMemory& Run, int64_t ReleasableBytes);

// The data area's width for Rec on a pane PaneWidth pixels wide: PaneWidth - ChartMargin - LabelWidth.
int32_t ChartWidth(int32_t PaneWidth, const TbufType& Rec) noexcept;
// Width x Factor, formed in extended precision and rounded half to even, as decimal text.
std::string PassCountFor(int32_t Width, double Factor);

// The window's drawing pane at its design size and the multiplier that is down when it opens ("x10"):
// the first resize writes the count that these give for a record without a chart.
inline constexpr int32_t DesignPaneWidth = 968;
inline constexpr double StartMultiplier = 10.0;
// That count as the box shows it.
std::string DesignPassCount();
