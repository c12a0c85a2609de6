#pragma once
// A run kept to compare others with: taken from a record in this program, or read back from an
// export (ExportReader.h), possibly of several repeats of the same run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/stats/RunSummary.h"
#include "platform/FileIdentity.h"

struct TBaseline {
  TRunSummary Summary;
  std::vector<double> Durations;  // every pass in ascending order, µs; empty when only a summary was read
  std::string Host;               // the machine it ran on
  std::string Source;             // the export it was read from; empty for a run of this program
  std::vector<TSummary> Repeats;  // each repeat's figures, where the export holds more than one run
  std::optional<platform::TFileIdentity> Library;  // the device-library file it measured, where known
  // Each run's (each repeat's, or the one run's) disturbance as its export recorded it; empty where
  // the export holds no usage.
  std::vector<bool> RunsDisturbed;
};

// A copy of a finished record that outlives it.
TBaseline MakeBaseline(const TbufType& Rec, TStatusKind Kind, const std::string& Host);

// Where the baseline has repeats: the median of the repeats' values of each percentile and their
// range (low = the least, high = the greatest). Empty when there are fewer than two repeats.
struct TRepeatSpread {
  std::array<double, SummaryPercentiles.size()> Median{};
  std::array<TInterval, SummaryPercentiles.size()> Range{};
};
std::optional<TRepeatSpread> SpreadOfRepeats(const std::vector<TSummary>& Repeats);

// What the baseline's column header says: benchmark, start, passes, host (and the file's name).
std::string BaselineCaption(const TBaseline& Baseline);
