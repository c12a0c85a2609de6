#pragma once
// Across sessions (repeats against a baseline's, today against earlier nights) the tail of a call's
// times moves with whatever else the machine did at the time, by far more than a change to find: on
// a loaded machine identical code was called different at p99 in one comparison of four. The tail is
// therefore judged across sessions only between runs the machine left undisturbed.
#include <cstdint>
#include <vector>

#include "engine/stats/ComparisonRecord.h"

// The least percentile (hundredths) judged only between undisturbed runs across sessions: p90.
inline constexpr int32_t DisturbedTailFrom = 9000;

// Every row of p90 and above (the maximum too) cannot be judged when any run on either side was
// disturbed: "disturbed: 2 of 5 runs today, 0 of 19 earlier runs". ThenWhat names the other side's runs.
void RefuseDisturbedTails(std::vector<TComparisonRow>& Rows, int DisturbedNow, int RunsNow, int DisturbedThen,
                          int RunsThen, const char* ThenWhat);
