#pragma once
// A long run as JSON: what was asked for and where it ran, its durations (and for a paced run its
// lateness, misses and corrected durations) as figures and as the histogram in HdrHistogram's V2
// compressed encoding, the longest passes and the first failures with their times, each interval's
// summary with what disturbed it, and how the run ended (its duration, or an interrupt).
#include <functional>
#include <string_view>

#include "engine/long/LongBaseline.h"
#include "engine/long/LongRun.h"
#include "engine/long/LongRunFacts.h"

// The text handed to Out in pieces, the intervals one at a time, so that a day of them is never held
// as one text. Comparison: the run against its baseline (nullptr for none), as "baseline".
void WriteLongRunJson(const TLongOutcome& Outcome, const TLongRunFacts& Facts, const TLongComparison* Comparison,
                      const std::function<void(std::string_view)>& Out);
