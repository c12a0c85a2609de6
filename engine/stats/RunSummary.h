#pragma once
// A record's summary beyond the window's four figures: percentiles by nearest rank, failures and
// statuses, over all passes and over the successful ones.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Bench.h"
#include "engine/StatusMeanings.h"

// The percentiles reported, in hundredths of a percent so that ranks are exact integer arithmetic.
inline constexpr std::array<int32_t, 7> SummaryPercentiles = {0, 5000, 9000, 9900, 9990, 9999, 10000};
// Their keys in the export: "0", "50", "90", "99", "99.9", "99.99", "100".
std::string PercentileKey(int32_t Hundredths);

// Nearest rank: ceil(Hundredths / 10000 * N), at least 1 (p0 is the minimum). N > 0.
int64_t NearestRank(int32_t Hundredths, int64_t N) noexcept;

// The value of ascending rank Rank (1..N) among the record's passes, read from SortedPasses,
// which hold the longest first.
inline double DurationAtRank(const TbufType& Rec, int64_t Rank) noexcept {
  return Duration(Rec.SortedPasses[Rec.SortedPasses.size() - static_cast<std::size_t>(Rank)]);
}

// A 95 % interval of a percentile in µs (PercentileInterval.h); an end the sample is too small for
// is empty.
struct TInterval {
  std::optional<double> Low;
  std::optional<double> High;
};

struct TSummary {
  int64_t Passes = 0;
  double Minimum = 0.0;  // µs
  double Maximum = 0.0;
  double Mean = 0.0;
  double StdDev = 0.0;                                           // population standard deviation, as the window's
  std::array<double, SummaryPercentiles.size()> Percentiles{};   // µs, in SummaryPercentiles' order
  std::array<TInterval, SummaryPercentiles.size()> Intervals{};  // the same order
};

struct TStatusCount {
  uint32_t Status = 0;
  int64_t Count = 0;
  std::string Meaning;  // StatusMeaning's words
  bool operator==(const TStatusCount&) const = default;
};

struct TRunSummary {
  std::string Name;
  int64_t StartedUnixMs = 0;
  int64_t TicksPerSecond = 0;  // the rate of the counter that timed the passes: durations are whole ticks of it
  int64_t Failed = 0;          // passes whose status is not 0
  TSummary All;
  TSummary Successful;                 // over passes with status 0; Passes is 0 when none succeeded
  std::vector<TStatusCount> Statuses;  // each status seen, ascending
};

// Summarises a finished record whose SortedPasses hold its passes, longest first; never sorts the
// passes again. A record without passes gives a summary of zero passes. Kind says where the
// benchmark's statuses come from, for their meanings.
TRunSummary SummarizeRecord(const TbufType& Rec, TStatusKind Kind);

// The figures of N > 0 durations given in ascending order, each a whole number of ticks of a counter
// of TicksPerSecond.
TSummary SummarizeAscending(const std::vector<double>& Ascending, int64_t TicksPerSecond);
