#pragma once
// The comparison as velmora-run prints it below the figures: what was compared with what, the
// differences, the notes, a row per percentile and each gate's outcome.
#include <string>

#include "engine/stats/ComparisonRecord.h"

// Durations in µs with three decimals and the given separator.
std::string ComparisonTable(const TComparisonRecord& Comparison, char Separator);
