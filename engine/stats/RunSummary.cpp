#include "engine/stats/RunSummary.h"

#include <algorithm>
#include <map>

#include "engine/Engine.h"
#include "engine/TickMoments.h"
#include "engine/TickText.h"
#include "engine/stats/PercentileInterval.h"

std::string PercentileKey(int32_t Hundredths) {
  std::string Key = std::to_string(Hundredths / 100);
  int32_t Fraction = Hundredths % 100;
  if (Fraction != 0) {
    Key += '.';
    Key += static_cast<char>('0' + Fraction / 10);
    if (Fraction % 10 != 0) Key += static_cast<char>('0' + Fraction % 10);
  }
  return Key;
}

int64_t NearestRank(int32_t Hundredths, int64_t N) noexcept {
  const int64_t Rank = (static_cast<int64_t>(Hundredths) * N + 9999) / 10000;
  return std::clamp<int64_t>(Rank, 1, N);
}

namespace {

// Ranks, extremes and the spread of N durations, given in ascending order by At(rank) and in any
// order by Each(visitor) for the mean and the spread, summed exactly in whole ticks of a counter
// of TicksPerSecond, as the window's figures are.
template <typename TAt, typename TEach>
TSummary Summarize(int64_t N, int64_t TicksPerSecond, const TAt& At, const TEach& Each) {
  TSummary S;
  S.Passes = N;
  if (N == 0) return S;
  S.Minimum = At(1);
  S.Maximum = At(N);
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    S.Percentiles[I] = At(NearestRank(SummaryPercentiles[I], N));
    const TRankInterval R = PercentileRankInterval(SummaryPercentiles[I], N);
    if (R.Low >= 1) S.Intervals[I].Low = At(R.Low);
    if (R.High <= N) S.Intervals[I].High = At(R.High);
  }
  if (TicksPerSecond > 0) {
    TTickMoments Moments;
    Each([&Moments, TicksPerSecond](double D) { Moments.Add(TicksOf(D, TicksPerSecond)); });
    S.Mean = Moments.MeanUs(TicksPerSecond);
    S.StdDev = Moments.StdDevUs(TicksPerSecond);
    return S;
  }
  // Without a counter rate there are no ticks to count: durations summed as they are.
  double Sum = 0.0;
  Each([&Sum](double D) { Sum += D; });
  S.Mean = Sum / static_cast<double>(N);
  double Squares = 0.0;
  Each([&Squares, Mean = S.Mean](double D) { Squares += (Mean - D) * (Mean - D); });
  S.StdDev = std::sqrt(Squares / static_cast<double>(N));
  return S;
}

// The successful passes' durations at the given ascending ranks (ascending, 1-based), read from the
// sorted passes by skipping the failed passes' durations (equal durations are interchangeable). Only
// the failed passes' durations are sorted; nothing is copied.
std::vector<double> SuccessfulAtRanks(const TbufType& Rec, const std::vector<int64_t>& Ranks) {
  std::vector<double> Failed;
  for (std::size_t I = 0; I < Rec.Passes.size(); ++I)
    if (Rec.Results[I] != 0) Failed.push_back(Duration(Rec.Passes[I]));
  std::sort(Failed.begin(), Failed.end());
  std::vector<double> Values(Ranks.size());
  std::size_t J = 0, Next = 0;
  int64_t Rank = 0;
  for (auto It = Rec.SortedPasses.rbegin(); It != Rec.SortedPasses.rend() && Next < Ranks.size(); ++It) {
    const double D = Duration(*It);
    while (J < Failed.size() && Failed[J] < D) ++J;
    if (J < Failed.size() && Failed[J] == D) {
      ++J;
      continue;
    }
    ++Rank;
    while (Next < Ranks.size() && Ranks[Next] == Rank) Values[Next++] = D;
  }
  return Values;
}

}  // namespace

TRunSummary SummarizeRecord(const TbufType& Rec, TStatusKind Kind) {
  TRunSummary R;
  R.Name = Rec.Name;
  R.StartedUnixMs = Rec.StartedUnixMs;
  R.TicksPerSecond = Engine.PerfFrequency;
  if (!Consistent(Rec) || Rec.Passes.empty()) return R;
  const int64_t N = static_cast<int64_t>(Rec.Passes.size());
  int64_t Zero = 0;
  std::map<uint32_t, int64_t> Others;
  for (const uint32_t Status : Rec.Results) {
    if (Status == 0)
      ++Zero;
    else
      ++Others[Status];
  }
  if (Zero > 0) R.Statuses.push_back({0u, Zero, StatusMeaning(Kind, 0)});
  for (const auto& [Status, Count] : Others) R.Statuses.push_back({Status, Count, StatusMeaning(Kind, Status)});
  R.Failed = N - Zero;
  R.All = Summarize(
      N, R.TicksPerSecond, [&Rec](int64_t Rank) { return DurationAtRank(Rec, Rank); },
      [&Rec](const auto& Visit) {
        for (const TTimedPass& Pass : Rec.Passes) Visit(Duration(Pass));
      });
  if (R.Failed == 0) {
    R.Successful = R.All;
  } else if (Zero > 0) {
    // The ranks asked for: minimum, the percentiles and their intervals' ends, maximum, ascending.
    std::vector<int64_t> Ranks = {1, Zero};
    for (const int32_t P : SummaryPercentiles) {
      const TRankInterval Interval = PercentileRankInterval(P, Zero);
      Ranks.insert(Ranks.end(), {NearestRank(P, Zero), Interval.Low, Interval.High});
    }
    std::erase_if(Ranks, [Zero](int64_t Rank) { return Rank < 1 || Rank > Zero; });
    std::sort(Ranks.begin(), Ranks.end());
    Ranks.erase(std::unique(Ranks.begin(), Ranks.end()), Ranks.end());
    const std::vector<double> Values = SuccessfulAtRanks(Rec, Ranks);
    auto At = [&Ranks, &Values](int64_t Rank) {
      return Values[static_cast<std::size_t>(std::lower_bound(Ranks.begin(), Ranks.end(), Rank) - Ranks.begin())];
    };
    R.Successful = Summarize(Zero, R.TicksPerSecond, At, [&Rec](const auto& Visit) {
      for (std::size_t I = 0; I < Rec.Passes.size(); ++I)
        if (Rec.Results[I] == 0) Visit(Duration(Rec.Passes[I]));
    });
  }
  return R;
}

TSummary SummarizeAscending(const std::vector<double>& Ascending, int64_t TicksPerSecond) {
  return Summarize(
      static_cast<int64_t>(Ascending.size()), TicksPerSecond,
      [&Ascending](int64_t Rank) { return Ascending[static_cast<std::size_t>(Rank - 1)]; },
      [&Ascending](const auto& Visit) {
        for (const double D : Ascending) Visit(D);
      });
}
