#pragma once
// A long run as a Markdown summary, as a short run's: the benchmark, its passes and p50 and p99 in
// one line, the resolution, the machine, then every percentile with its 95 % interval (a paced
// run's lateness, misses and corrected durations too), and the ten longest passes with their times.
#include <string>

#include "engine/long/LongRun.h"
#include "engine/long/LongRunFacts.h"

std::string LongRunMarkdown(const TLongOutcome& Outcome, const TLongRunFacts& Facts, char DecimalSeparator);
