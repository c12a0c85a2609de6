#pragma once
// A comparison as the export's "comparison" object: the mode, every difference checked, per
// percentile both values, the change, the ratio and its interval, the test, p and the verdict, and
// each gate's rule, outcome and exit status.
#include <string>

#include "engine/stats/ComparisonRecord.h"

// The object's JSON text (one line).
std::string ComparisonJson(const TComparisonRecord& Comparison);
