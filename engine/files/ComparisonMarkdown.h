#pragma once
// A comparison as a Markdown table, the form CI systems show on a job's page: what was compared, the
// differences, a row per percentile (both values, change, ratio and interval, p, verdict) and the
// gates' outcomes.
#include <string>

#include "engine/stats/ComparisonRecord.h"

// Durations in µs with three decimals and the given separator.
std::string ComparisonMarkdown(const TComparisonRecord& Comparison, char DecimalSeparator);
