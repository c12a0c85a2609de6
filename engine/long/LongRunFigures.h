#pragma once
// The figures of a long run's distributions as text, for the terminal's table and the Markdown
// summary alike: each summary percentile as µs with three decimals and its 95 % interval.
#include <string>
#include <vector>

#include "engine/long/LongRun.h"

struct TFigureRow {
  std::string Name;   // "minimum", "p50", ..., "maximum"
  std::string Value;  // µs
  std::string Low;    // µs, or "open" where the sample is too small for that end
  std::string High;
};

// The rows of a histogram holding at least one value; Separator the decimal separator.
std::vector<TFigureRow> FigureRows(const TTickHistogram& Histogram, int64_t TicksPerSecond, char Separator);

// "12 passes (3 failed) in 8 h 0 min 0 s, ended by its duration" or "..., interrupted (Ctrl-C)".
std::string LongRunCountText(const TLongOutcome& Outcome, int64_t TicksPerSecond);
