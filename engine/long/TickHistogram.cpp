/*
 * Maps tick values to bins and back: IndexOf gives a value's bin, PlaceOf splits a bin index into
 * its doubling and its place there, and BinLow and BinHigh build the bin's range from those.
 * Record and Add grow the bin vector on demand and keep count, sum and extremes beside it.
 */
#include "engine/long/TickHistogram.h"

#include <algorithm>

namespace {

// The doubling a bin lies in (0 for the exact bins) and its place among that doubling's bins.
struct TBinPlace {
  int Bucket = 0;
  int64_t Sub = 0;
};

// Indexes below 1,024 are the values themselves, and each further 1,024 indexes are one doubling.
// Index 3,298 gives Bucket 2 and Sub 226 + 1,024 = 1,250, so BinLow is 1,250 << 2 = 5,000 and
// BinHigh is 5,003.
TBinPlace PlaceOf(std::size_t Index) noexcept {
  constexpr int64_t Half = int64_t{1} << TTickHistogram::HalfBinsMagnitude;
  int Bucket = static_cast<int>(Index >> TTickHistogram::HalfBinsMagnitude) - 1;
  int64_t Sub = static_cast<int64_t>(Index & static_cast<std::size_t>(Half - 1)) + Half;
  if (Bucket < 0) {
    Sub -= Half;
    Bucket = 0;
  }
  return {Bucket, Sub};
}

}  // namespace

void TTickHistogram::Record(int64_t Ticks, uint64_t Times) {
  // Returning before the extremes keeps an empty histogram's INT64_MAX and -1 from being replaced.
  if (Times == 0) return;
  if (Ticks < 0) Ticks = 0;
  const std::size_t Index = IndexOf(Ticks);
  if (Index >= Counts_.size()) Grow(Index);
  Counts_[Index] += Times;
  Count_ += Times;
  Sum_ += static_cast<uint64_t>(Ticks) * Times;
  Min_ = std::min(Min_, Ticks);
  Max_ = std::max(Max_, Ticks);
}

void TTickHistogram::Add(const TTickHistogram& Other) {
  if (Other.Count_ == 0) return;
  if (Other.Counts_.size() > Counts_.size()) Grow(Other.Counts_.size() - 1);
  for (std::size_t I = 0; I < Other.Counts_.size(); ++I) Counts_[I] += Other.Counts_[I];
  Count_ += Other.Count_;
  Sum_ += Other.Sum_;
  Min_ = std::min(Min_, Other.Min_);
  Max_ = std::max(Max_, Other.Max_);
}

TTickHistogram TTickHistogram::FromCounts(std::vector<uint64_t> Counts, int64_t Min, int64_t Max) {
  TTickHistogram H;
  for (std::size_t I = 0; I < Counts.size(); ++I) {
    H.Count_ += Counts[I];
    // Sum is rebuilt as each bin's lowest value times its count.
    H.Sum_ += Counts[I] * static_cast<uint64_t>(BinLow(I));
  }
  H.Counts_ = std::move(Counts);
  if (H.Count_ > 0) {
    H.Min_ = Min;
    H.Max_ = Max;
  }
  return H;
}

void TTickHistogram::Clear() noexcept {
  std::fill(Counts_.begin(), Counts_.end(), 0);
  Count_ = 0;
  Sum_ = 0;
  Min_ = INT64_MAX;
  Max_ = -1;
}

int64_t TTickHistogram::BinLow(std::size_t Index) noexcept {
  const TBinPlace P = PlaceOf(Index);
  return P.Sub << P.Bucket;
}

int64_t TTickHistogram::BinHigh(std::size_t Index) noexcept {
  const TBinPlace P = PlaceOf(Index);
  return (P.Sub << P.Bucket) + ((int64_t{1} << P.Bucket) - 1);
}

std::size_t TTickHistogram::BinOfRank(uint64_t Rank) const noexcept {
  uint64_t Below = 0;
  for (std::size_t I = 0; I < Counts_.size(); ++I) {
    Below += Counts_[I];
    // Counts {2, 0, 3} put rank 3 in bin 2, and a rank past the total falls to the last bin.
    if (Below >= Rank) return I;
  }
  return Counts_.empty() ? 0 : Counts_.size() - 1;
}

// The storage grows a doubling of values at a time, so that a slowly rising maximum does not
// reallocate at every new bin.
void TTickHistogram::Grow(std::size_t Index) {
  const std::size_t Doubling = std::size_t{1} << HalfBinsMagnitude;
  // Index 3,298 gives (3 + 1) × 1,024 = 4,096 bins.
  Counts_.resize((Index / Doubling + 1) * Doubling, 0);
}
