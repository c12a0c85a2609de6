#pragma once
// A long run as JSON: what was asked for and where it ran, its durations (and for a paced run its
// lateness, misses and corrected durations) as figures and as the histogram in HdrHistogram's V2
// compressed encoding, the longest passes and the first failures with their times, each interval's
// summary with what disturbed it, and how the run ended (its duration, or an interrupt).
#include <string>

#include "engine/long/LongBaseline.h"
#include "engine/long/LongRun.h"
#include "engine/long/LongRunFacts.h"

// Comparison: the run against its baseline (nullptr for none), as "baseline".
std::string LongRunJson(const TLongOutcome& Outcome, const TLongRunFacts& Facts,
                        const TLongComparison* Comparison = nullptr);
