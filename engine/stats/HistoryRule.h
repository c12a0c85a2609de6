#pragma once
// Today's session against the earlier sessions of the same benchmark, measured alike: the spread
// between sessions, not within one, is what a nightly run must beat. Distribution-free: with no
// change, today's value is above all of M earlier ones with probability 1 / (M + 1).
#include <cstdint>
#include <vector>

#include "engine/stats/ComparisonRecord.h"

// 19 earlier sessions: "slower" by chance in 1 of 20 nights, 5 %.
inline constexpr int HistorySessions = 19;

// Slower when today lies above every one of the last M earlier values by at least the least change
// (of their median), faster when below every one by as much; p is today's rank among them, (1 + the
// earlier values at least as far out) / (M + 1). Fewer than M earlier values cannot be judged.
// Earlier holds the sessions' values oldest first, in whole nanoseconds.
TComparisonRow JudgeHistory(int32_t Hundredths, int64_t TodayNs, const std::vector<int64_t>& Earlier,
                            int64_t TicksPerSecond, int M = HistorySessions);
