/*
 * Groups the store's sorted rows into one series per machine and benchmark, counting builds and
 * gate trips as it goes. FindChanges then finds where each percentile moved and ties each change
 * to a nearby build change.
 */
#include "TrendSeries.h"

#include <cstdint>

namespace {

// FNV-1a of the machine and the benchmark, so that a series keeps its files from one report to the next.
std::string SeriesId(const std::string& Machine, const std::string& Benchmark) {
  // The 64-bit FNV offset basis and prime.
  uint64_t Hash = 14695981039346656037ULL;
  // The newline between the names keeps ("ab","c") and ("a","bc") from hashing alike.
  for (const char C : Machine + '\n' + Benchmark) {
    Hash ^= static_cast<unsigned char>(C);
    Hash *= 1099511628211ULL;
  }
  std::string Id = "series-";
  // Sixteen hex digits, most significant first.
  for (int Shift = 60; Shift >= 0; Shift -= 4) Id += "0123456789abcdef"[(Hash >> Shift) & 15];
  return Id;
}

// A detected change is located within a session or two: a new build that close is the one named.
constexpr std::size_t BuildReach = 2;

void FindChanges(TTrendSeries& S, const TChangeRule& Rule) {
  const auto& Sessions = S.Sessions;
  for (const std::string& Percentile : TrendPercentiles) {
    std::vector<double> Values;
    std::vector<std::size_t> At;
    for (std::size_t I = 0; I < Sessions.size(); ++I)
      if (const TStoredPercentile* P = TrendFigure(*Sessions[I], Percentile)) {
        Values.push_back(static_cast<double>(P->ValueNs));
        At.push_back(I);
      }
    for (const TChangePoint& C : FindChangePoints(Values, Rule)) {
      // At maps a position in Values back to a session index, since sessions without this figure
      // are skipped.
      TTrendChange Change{Percentile, At[C.Index], C.Before, C.After, std::nullopt, std::nullopt, false};
      // From never goes below 1, so J - 1 is valid. Index 5 scans sessions 3 to 7, while Index 1
      // scans 1 to 3.
      const std::size_t From = Change.Index > BuildReach ? Change.Index - BuildReach : 1;
      for (std::size_t J = From; J <= Change.Index + BuildReach && J < Sessions.size(); ++J)
        if (Sessions[J]->LibrarySha256 != Sessions[J - 1]->LibrarySha256) {
          Change.NewBuild = true;
          Change.Build = Sessions[J]->LibrarySha256;
          Change.PreviousBuild = Sessions[J - 1]->LibrarySha256;
          break;
        }
      if (!Change.NewBuild) Change.Build = Sessions[Change.Index]->LibrarySha256;
      S.Changes.push_back(std::move(Change));
    }
  }
}

}  // namespace

const TStoredPercentile* TrendFigure(const TTrendRow& Row, const std::string& Percentile) {
  for (const TStoredPercentile& P : Row.Percentiles)
    if (P.Key == Percentile) return &P;
  return nullptr;
}

bool GateTripped(const TTrendRow& Row) {
  // Padding makes "tripped" match only as a whole word that ends the text or comes before a
  // semicolon; "untripped" does not match.
  return Row.GateOutcome && (" " + *Row.GateOutcome + ";").find(" tripped;") != std::string::npos;
}

std::vector<TTrendSeries> TrendSeriesOf(const std::vector<TTrendRow>& Rows, const TChangeRule& Rule) {
  std::vector<TTrendSeries> Series;
  for (const TTrendRow& R : Rows) {
    // A series runs only while rows are adjacent, so unsorted rows split one machine and benchmark
    // into several series.
    if (Series.empty() || Series.back().Machine != R.Machine || Series.back().Benchmark != R.Benchmark)
      Series.push_back({SeriesId(R.Machine, R.Benchmark), R.Machine, R.Benchmark, {}, {}, 0, 0});
    TTrendSeries& S = Series.back();
    // Builds counts changes between neighbouring sessions, so going back to an earlier build
    // counts again.
    if (S.Sessions.empty() || S.Sessions.back()->LibrarySha256 != R.LibrarySha256) ++S.Builds;
    S.GateTrips += GateTripped(R) ? 1 : 0;
    S.Sessions.push_back(&R);
  }
  for (TTrendSeries& S : Series) FindChanges(S, Rule);
  return Series;
}
