#pragma once
// The regression gate of --fail-if-slower: a percentile and, where given, the least change that trips it.
#include <cstddef>
#include <string>

#include "engine/stats/ComparisonRecord.h"

struct TGate {
  std::size_t Percentile = 0;  // an index of SummaryPercentiles
  double MinChange = 0.0;      // a fraction: 0.05 for "5%"
  std::string Text;            // as typed
};

// "p99", "p99.9:5%", "max", "min", ... Throws EVelmoraError naming what it takes.
TGate ParseGate(const std::string& Text);

enum class TGateOutcome { Passed, Tripped, CannotJudge };
// Tripped when the row is judged slower by at least the gate's least change (the ratio's distance
// from 1); cannot judge when the row cannot be judged.
TGateOutcome GateOutcome(const TGate& Gate, const TComparisonRow& Row);
