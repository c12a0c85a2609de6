#pragma once
// Durations in counter ticks counted in bins, in memory that does not grow with the number of
// passes: every value below 2,048 ticks has a bin of its own, and above that each doubling of the
// value is cut into 1,024 bins, so that a bin is at most 1/1,024 of its lowest value wide (within
// 0.1 %). The bins grow with the largest value recorded and reach 2^63 ticks, so no value is ever
// dropped. Count, minimum, maximum and total are kept exactly. The bins are numbered as
// HdrHistogram numbers them at three significant digits with a lowest discernible value of 1, so
// that its encoding writes them as they are.
#include <cstddef>
#include <cstdint>
#include <vector>

class TTickHistogram {
 public:
  static constexpr int HalfBinsMagnitude = 10;                            // 1,024 bins each doubling
  static constexpr int64_t ExactBelow = int64_t{2} << HalfBinsMagnitude;  // 2,048: one bin per value below
  static constexpr int SignificantDigits = 3;

  // Counts one value; a negative one, which a steady counter never gives, counts as 0.
  void Record(int64_t Ticks) {
    if (Ticks < 0) Ticks = 0;
    const std::size_t Index = IndexOf(Ticks);
    if (Index >= Counts_.size()) Grow(Index);
    ++Counts_[Index];
    ++Count_;
    Sum_ += static_cast<uint64_t>(Ticks);
    if (Ticks < Min_) Min_ = Ticks;
    if (Ticks > Max_) Max_ = Ticks;
  }
  // Counts Times values of Ticks.
  void Record(int64_t Ticks, uint64_t Times);
  void Add(const TTickHistogram& Other);
  // A histogram of the given counts by bin, whose values were read back from a file that keeps the
  // exact extremes beside them (Min <= Max, within the first and last bins counted).
  static TTickHistogram FromCounts(std::vector<uint64_t> Counts, int64_t Min, int64_t Max);
  // Empties the bins, keeping their storage.
  void Clear() noexcept;

  uint64_t Count() const noexcept { return Count_; }
  int64_t Min() const noexcept { return Count_ == 0 ? 0 : Min_; }
  int64_t Max() const noexcept { return Count_ == 0 ? 0 : Max_; }
  uint64_t Sum() const noexcept { return Sum_; }  // of the values recorded, in ticks
  // Count per bin, by index, up to the highest bin recorded into so far.
  const std::vector<uint64_t>& Counts() const noexcept { return Counts_; }

  // The bin of a value (>= 0), and the lowest and highest value that fall into bin Index.
  static std::size_t IndexOf(int64_t Ticks) noexcept {
    const auto Value = static_cast<uint64_t>(Ticks);
    const int Bucket = 63 - HalfBinsMagnitude - __builtin_clzll(Value | (ExactBelow - 1));
    const auto Sub = static_cast<std::size_t>(Value >> Bucket);
    return (static_cast<std::size_t>(Bucket + 1) << HalfBinsMagnitude) + Sub - (std::size_t{1} << HalfBinsMagnitude);
  }
  static int64_t BinLow(std::size_t Index) noexcept;
  static int64_t BinHigh(std::size_t Index) noexcept;

  // The bin that holds the value of ascending rank Rank (1 to Count()).
  std::size_t BinOfRank(uint64_t Rank) const noexcept;

 private:
  void Grow(std::size_t Index);
  std::vector<uint64_t> Counts_;
  uint64_t Count_ = 0;
  uint64_t Sum_ = 0;
  int64_t Min_ = INT64_MAX;
  int64_t Max_ = -1;
};
