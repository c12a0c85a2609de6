#pragma once
// One percentile of a run's repeats against a baseline's repeats, judged by the exact Mann-Whitney
// test in whole nanoseconds (the resolution of the export, so that rounding never breaks a tie).
// Repeats are judged against repeats only: one run holds no spread between runs to judge by.
#include <cstdint>
#include <vector>

#include "engine/stats/ComparisonRecord.h"

// Now and Then: each repeat's value of the percentile in µs, whole ticks of counters of NowTicks and
// ThenTicks a second (an export read back holds whole nanoseconds). Slower or faster when p < 0.05 and the
// medians differ by at least the least change; cannot judge with fewer than 2 repeats on a side or
// sizes whose smallest p is not below 0.05 (the row then says how many repeats a verdict needs).
TComparisonRow JudgeRepeats(int32_t Hundredths, const std::vector<double>& Now, int64_t NowTicks,
                            const std::vector<double>& Then, int64_t ThenTicks);
