#include "engine/stats/PercentileInterval.h"

#include <algorithm>
#include <cmath>

namespace {

// The binomial probabilities of k successes in N trials of probability P (0 < P < 1), summed
// inward from one tail until the sum passes IntervalTail. The sum starts 10 standard deviations
// (and 10 more) beyond the mean, where what lies further out is below 10^-15 of a tail, with the
// first term in logarithms and the others by the ratio of neighbours.
class TBinomial {
 public:
  TBinomial(int64_t N, double P) : N_(N), P_(P) {
    const double Mean = static_cast<double>(N) * P;
    const double Spread = 10.0 * std::sqrt(static_cast<double>(N) * P * (1.0 - P)) + 10.0;
    LowStart_ = static_cast<int64_t>(std::max(0.0, std::floor(Mean - Spread)));
    HighStart_ = static_cast<int64_t>(std::min(static_cast<double>(N), std::ceil(Mean + Spread)));
  }

  // The largest L in 1..N with P(B <= L - 1) <= IntervalTail, or 0.
  int64_t LowRank() const {
    double Term = Probability(LowStart_), Sum = 0.0;
    for (int64_t K = LowStart_; K <= N_; ++K) {
      Sum += Term;
      if (Sum > IntervalTail) return K;  // P(B <= K) passes the tail: L - 1 = K - 1
      Term *= static_cast<double>(N_ - K) / static_cast<double>(K + 1) * P_ / (1.0 - P_);
    }
    return N_;
  }

  // The smallest U in 1..N with P(B >= U) <= IntervalTail, or N + 1.
  int64_t HighRank() const {
    double Term = Probability(HighStart_), Sum = 0.0;
    for (int64_t K = HighStart_; K >= 0; --K) {
      Sum += Term;
      if (Sum > IntervalTail) return K + 1;  // P(B >= K) passes the tail: U = K + 1
      Term *= static_cast<double>(K) / static_cast<double>(N_ - K + 1) * (1.0 - P_) / P_;
    }
    return 1;
  }

 private:
  double Probability(int64_t K) const {
    const double Nd = static_cast<double>(N_), Kd = static_cast<double>(K);
    return std::exp(std::lgamma(Nd + 1) - std::lgamma(Kd + 1) - std::lgamma(Nd - Kd + 1) + Kd * std::log(P_) +
                    (Nd - Kd) * std::log1p(-P_));
  }
  int64_t N_;
  double P_;
  int64_t LowStart_ = 0, HighStart_ = 0;
};

}  // namespace

TRankInterval RankInterval(double P, int64_t N) {
  // No pass lies below the minimum of the distribution, nor above its maximum.
  if (!(P > 0.0)) return {0, 1};
  if (P >= 1.0) return {N, N + 1};
  const TBinomial B(N, P);
  return {B.LowRank(), B.HighRank()};
}

TRankInterval PercentileRankInterval(int32_t Hundredths, int64_t N) {
  return RankInterval(static_cast<double>(Hundredths) / 10000.0, N);
}

int64_t PassesForUpperEnd(int32_t Hundredths) noexcept {
  if (Hundredths >= 10000) return 0;
  if (Hundredths <= 0) return 1;
  const double P = static_cast<double>(Hundredths) / 10000.0;
  auto Closed = [P](int64_t N) { return std::exp(static_cast<double>(N) * std::log(P)) <= IntervalTail; };
  auto N = static_cast<int64_t>(std::ceil(std::log(IntervalTail) / std::log(P)));
  // The logarithms may land a pass off the power's own verdict: settle on the power.
  while (N > 1 && Closed(N - 1)) --N;
  while (!Closed(N)) ++N;
  return N;
}
