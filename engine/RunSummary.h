#pragma once
// A record's summary beyond the window's four figures: percentiles by nearest rank, failures and
// statuses, over all passes and over the successful ones; the baseline copy; CSV and JSON export.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Bench.h"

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

struct TSummary {
  int64_t Passes = 0;
  double Minimum = 0.0;  // µs
  double Maximum = 0.0;
  double Mean = 0.0;
  double StdDev = 0.0;                                          // population standard deviation, as the window's
  std::array<double, SummaryPercentiles.size()> Percentiles{};  // µs, in SummaryPercentiles' order
};

struct TRunSummary {
  std::string Name;
  int64_t StartedUnixMs = 0;
  int64_t Failed = 0;  // passes whose status is not 0
  TSummary All;
  TSummary Successful;                                 // over passes with status 0; Passes is 0 when none succeeded
  std::vector<std::pair<uint32_t, int64_t>> Statuses;  // each status seen with its count, ascending
};

// Summarises a finished record whose SortedPasses hold its passes, longest first; never sorts the
// passes again. A record without passes gives a summary of zero passes.
TRunSummary SummarizeRecord(const TbufType& Rec);

// A kept copy of a run: its summary and its durations in ascending order.
struct TBaseline {
  TRunSummary Summary;
  std::vector<double> Durations;
};
TBaseline MakeBaseline(const TbufType& Rec);

// The point of the latency-spectrum axis for a fraction P in [0, 1): log10(1 / (1 - P)).
double SpectrumX(double P) noexcept;
// The duration at axis position X of N ascending durations given by At(rank); the end of the axis
// (X >= log10(N)) gives the maximum.
template <typename TAt>
double DurationAtSpectrumX(double X, int64_t N, const TAt& At) {
  const double P = 1.0 - std::pow(10.0, -X);
  double R = std::ceil(P * static_cast<double>(N));
  int64_t Rank = R < 1.0 ? 1 : static_cast<int64_t>(R);
  if (Rank > N || X >= std::log10(static_cast<double>(N))) Rank = N;
  return At(Rank);
}

// What the machine and its clock were when the export was made.
struct TClockDescription {
  std::string Source;
  int64_t TicksPerSecond = 0;
  int64_t ResolutionNs = 0;
  double FloorNs = 0.0;
};
struct TSystemDescription {
  std::string Host;
  std::string Kernel;
  std::string CpuModel;
  int LogicalCpus = 0;
};

// Three decimals, the given separator, no grouping, round half to even on the scaled value.
std::string Fixed3(double Value, char DecimalSeparator = '.');

// ISO 8601 local time with milliseconds and the UTC offset, e.g. 2026-12-17T04:05:06.789+01:00.
std::string IsoLocalTime(int64_t UnixMs);

// The export's CSV text, handed to Out in chunks of about a megabyte: header
// pass,start_us,end_us,duration_ns,status and one row per pass in pass order.
void WriteCsv(const TbufType& Rec, const std::function<void(std::string_view)>& Out);
std::string ExportCsv(const TbufType& Rec);
std::string ExportJson(const TbufType& Rec, const TRunSummary& Summary, const TClockDescription& Clock,
                       const TSystemDescription& System, const TBaseline* Baseline);

// Writes Base.csv and Base.json, each through a temporary file in the same folder renamed at the
// end, so that a failed write leaves nothing under either final name; neither is renamed unless both
// were written in full. Throws std::runtime_error naming the file that failed.
void WriteExportFiles(const std::string& Base, const TbufType& Rec, const std::string& Json);
