#pragma once
// The regression gate of --fail-if-slower: a percentile and, where given, the least change that trips it.
#include <cstddef>
#include <string>


struct TGate {
  std::size_t Percentile = 0;  // an index of SummaryPercentiles
  double MinChange = 0.0;      // a fraction: 0.05 for "5%"
  std::string Text;            // as typed
};

// "p99", "p99.9:5%", "max", "min", ... Throws EVelmoraError naming what it takes.
TGate ParseGate(const std::string& Text);
