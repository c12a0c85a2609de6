#pragma once
// A run's figure against a baseline's: the difference, the ratio, and whether the change is
// larger than what the two samples themselves allow. One run against one run says nothing of
// "slower" or "faster": runs of the same call drift by more than a run's own interval (repeats
// tell drift from change; see MannWhitney.h).
#include <cstdint>
#include <string>

#include "engine/stats/RunSummary.h"

enum class TNoise { Within, Beyond };

// Beyond when the run's interval lies wholly on one side of the baseline's value, the baseline's
// interval wholly on the other side of the run's value, and the change is at least the least change
// a verdict needs (LeastChangeNs: 1 % of the baseline's value, at least one tick of the coarser of
// the two counters, TicksPerSecond); within otherwise, and where either interval is open on the side
// that matters. Compared in whole nanoseconds, the export's resolution, so that a run and its own
// export read back are equal.
TNoise SamplingNoise(double Now, const TInterval& NowInterval, double Then, const TInterval& ThenInterval,
                     int64_t TicksPerSecond);
// " (beyond sampling noise)" or " (within sampling noise)".
const char* NoiseText(TNoise Noise);

// Now / Then with three significant digits and no trailing zeros, the given separator and no
// grouping: 0.928, 0.00047, 1.07, 12.3, 2130; "0" for 0.
std::string RatioText(double Ratio, char DecimalSeparator);
// "+3.621 (×1.07)": the signed difference with Decimals decimals, then the ratio where Then is not
// 0. The multiplication sign is UTF-8.
std::string ChangeText(double Now, double Then, int Decimals, char DecimalSeparator);
