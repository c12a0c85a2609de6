#include "engine/stats/MannWhitney.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

// Twice the mid-rank of every pooled value, so that ties keep whole numbers.
std::vector<int> DoubledRanks(const std::vector<double>& Pooled) {
  std::vector<std::size_t> Order(Pooled.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&Pooled](std::size_t X, std::size_t Y) { return Pooled[X] < Pooled[Y]; });
  std::vector<int> Ranks(Pooled.size());
  for (std::size_t I = 0; I < Order.size();) {
    std::size_t J = I;
    while (J + 1 < Order.size() && Pooled[Order[J + 1]] == Pooled[Order[I]]) ++J;
    const int Doubled = static_cast<int>(I + J + 2);  // (I + 1) + (J + 1): the tie's first and last rank
    for (std::size_t K = I; K <= J; ++K) Ranks[Order[K]] = Doubled;
    I = J + 1;
  }
  return Ranks;
}

}  // namespace

double MannWhitneyP(const std::vector<double>& A, const std::vector<double>& B) {
  if (A.empty() || B.empty()) return 1.0;
  std::vector<double> Pooled = A;
  Pooled.insert(Pooled.end(), B.begin(), B.end());
  const std::vector<int> Ranks = DoubledRanks(Pooled);
  const std::size_t M = A.size();
  const int Total = std::accumulate(Ranks.begin(), Ranks.end(), 0);
  int Seen = 0;
  for (std::size_t I = 0; I < M; ++I) Seen += Ranks[I];
  // Ways[k][s]: the number of sets of k pooled values whose doubled ranks sum to s (as doubles: the
  // counts outgrow 64 bits long before the sets grow large).
  std::vector<std::vector<double>> Ways(M + 1, std::vector<double>(static_cast<std::size_t>(Total) + 1, 0.0));
  Ways[0][0] = 1.0;
  for (const int R : Ranks)
    for (std::size_t K = M; K >= 1; --K)
      for (int S = Total; S >= R; --S)
        Ways[K][static_cast<std::size_t>(S)] += Ways[K - 1][static_cast<std::size_t>(S - R)];
  // Twice the distance from the mean sum M x Total / N, in whole numbers: |N x s - M x Total|.
  const int64_t N = static_cast<int64_t>(Pooled.size());
  auto Distance = [&](int Sum) { return std::llabs(N * Sum - static_cast<int64_t>(M) * Total); };
  const int64_t Observed = Distance(Seen);
  double AsFar = 0.0, All = 0.0;
  for (int S = 0; S <= Total; ++S) {
    const double W = Ways[M][static_cast<std::size_t>(S)];
    All += W;
    if (W > 0.0 && Distance(S) >= Observed) AsFar += W;
  }
  return std::min(1.0, AsFar / All);
}

bool SplitCanGiveFivePercent(int M, int N) {
  if (M <= 0 || N <= 0) return false;
  // C(N + I, I) grows with I and each step's quotient is whole; it stops past 40, far from overflow.
  uint64_t Splits = 1;
  for (int I = 1; I <= M && Splits <= 40; ++I)
    Splits = Splits * static_cast<uint64_t>(N + I) / static_cast<uint64_t>(I);
  return Splits > 40;
}

int RepeatsNeeded(int N) {
  for (int M = 1; M <= 1000; ++M)
    if (SplitCanGiveFivePercent(M, N)) return M;
  return 0;
}
