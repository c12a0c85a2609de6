#pragma once
// A long run's figures for the terminal: how it ended, the resolution, each distribution's
// percentiles with their 95 % intervals, a paced run's misses, and the ten longest passes.
#include <string>

#include "engine/long/LongRun.h"
#include "engine/long/LongRunFacts.h"

std::string LongRunTable(const TLongOutcome& Outcome, const TLongRunFacts& Facts, char DecimalSeparator);
