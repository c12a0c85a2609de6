#pragma once
// The lines of an interval log in HdrHistogram's log format (version 1.3), which its own tools
// read: a comment saying what the values are, the StartTime and BaseTime lines (seconds since
// 1970), the legend, then one line per histogram: its start in seconds since BaseTime, its length
// in seconds, its maximum in milliseconds and the histogram in the V2 compressed encoding as
// base64. A paced run's lateness and corrected durations follow each interval's durations as
// tagged lines (Tag=wake_lateness, Tag=completion_lateness, Tag=corrected_durations).
#include <cstdint>
#include <string>

#include "engine/long/LongRun.h"

// StartUnixUs: the run's start, the log's StartTime and BaseTime.
std::string IntervalLogHeader(const std::string& Benchmark, int64_t TicksPerSecond, int64_t StartUnixUs);
// The lines of one interval.
std::string IntervalLogLines(const TIntervalSummary& Summary, const TTickHistogram& Durations,
                             const TPacedHistograms* Paced, int64_t TicksPerSecond, int64_t StartUnixUs);
