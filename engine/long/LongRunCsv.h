#pragma once
// A long run as CSV: one row per interval, in order. The header
// interval,start_utc,length_s,count,failed,p50_us,p99_us,p99.9_us,max_us,misses,skipped_periods,disturbed;
// durations are whole counter ticks written exactly in µs with three decimals, '.' whatever the
// locale. An interval beyond those kept in memory is in the interval log only.
#include <functional>
#include <string_view>

#include "engine/long/LongRun.h"
#include "engine/long/LongRunFacts.h"

// Each row handed to Out as it is made.
void WriteLongRunCsv(const TLongOutcome& Outcome, const TLongRunFacts& Facts,
                     const std::function<void(std::string_view)>& Out);
