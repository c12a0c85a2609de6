#pragma once
// A comparison row as the texts of its cells, the same wherever a comparison is shown or written:
// the percentile's name, both values in µs, the change, the ratio with its interval, p and the verdict.
#include <string>

#include "engine/stats/ComparisonRecord.h"

struct TComparisonCells {
  std::string Percentile;  // "minimum", "p50", ..., "maximum"
  std::string Now;         // µs with three decimals, "-" where there is no value
  std::string Then;
  std::string Change;   // the signed difference in µs, "-" without both
  std::string Ratio;    // "×1.023 (1.010 to 1.040)", an end the test gives none of "open"; "-" without a ratio
  std::string P;        // PText
  std::string Verdict;  // FindingText
};

// The cells of Row, numbers with the decimal separator Sep.
TComparisonCells ComparisonCellsOf(const TComparisonRow& Row, char Sep);
