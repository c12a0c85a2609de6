#pragma once
// A long run's JSON read back as the baseline of another long run: how it was measured (the
// benchmark, its kind and period, the clock, the machine, the conditions) and its durations as a
// histogram, with each summary percentile judged against today's by their 95 % intervals.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/long/TickHistogram.h"
#include "engine/stats/MeasuredAlike.h"

struct TLongBaseline {
  std::string Source;  // the file
  std::string Kind;    // "soak" or "paced"
  int64_t PeriodNs = 0;
  std::string Started;
  TMeasureSetup Setup;  // its pass count left at 0: a long run's passes follow from its duration
  TTickHistogram Durations;
};

// Throws EVelmoraError saying why a file is no long run's JSON that can be read back.
TLongBaseline ReadLongBaseline(const std::string& JsonPath);

// What stands between two long runs of one benchmark: the setups' differences, then the kind and
// the period where they differ ("kind", "period").
std::vector<TSetupDifference> LongDifferences(const TMeasureSetup& Now, const std::string& Kind, int64_t PeriodNs,
                                              const TLongBaseline& Then);

struct TLongChange {
  int32_t Hundredths = 0;
  int64_t Now = 0, Then = 0;  // ticks
  double Ratio = 0.0;         // Now / Then (0 where Then is 0)
  // "slower" where today's interval lies wholly above the baseline's, "faster" wholly below,
  // "no difference shown" where they overlap or an end is open.
  std::string Verdict;
};

// p50 to p99.99 of both histograms (neither empty).
std::vector<TLongChange> CompareLongRuns(const TTickHistogram& Now, const TTickHistogram& Then);

// A long run against its baseline, as its files and table report it.
struct TLongComparison {
  std::string Source;
  std::string Started;
  std::vector<TSetupDifference> Differences;
  std::vector<TLongChange> Changes;
};
