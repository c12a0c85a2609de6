#include "SortPasses.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t ClassicGaps[] = {701, 301, 132, 57, 23, 10, 4, 1};

// Insertion sort over the classic gaps, longest duration first.
void ShellSort(std::vector<TTimedPass>& A) {
  const std::size_t Len = A.size();
  for (const std::size_t G : ClassicGaps) {
    if (G > Len - 1) continue;
    for (std::size_t I = G; I < Len; ++I) {
      const TTimedPass Taken = A[I];
      const double Key = Duration(Taken);
      std::size_t J = I;
      while (J >= G && Duration(A[J - G]) < Key) {
        A[J] = A[J - G];
        J -= G;
      }
      A[J] = Taken;
    }
  }
}

// A pass's duration as an unsigned key that grows as the duration shrinks: ascending keys put
// the longest pass first. Doubles order as their bits once negative ones are inverted and
// non-negative ones get the sign bit; -0 is taken as +0.
inline uint64_t LongestFirstKey(const TTimedPass& Pass) noexcept {
  const double D = Duration(Pass) + 0.0;
  uint64_t Bits;
  std::memcpy(&Bits, &D, sizeof Bits);
  const uint64_t Ascending = (Bits >> 63) != 0 ? ~Bits : Bits | (uint64_t{1} << 63);
  return ~Ascending;
}

constexpr std::size_t InsertionLimit = 48;

void SortBuckets(TTimedPass* A, std::size_t N, const std::size_t* Count, const uint64_t* Min, const uint64_t* Max,
                 bool Parallel);
// Below this many passes a second thread costs more than it saves.
constexpr std::size_t ParallelFrom = std::size_t{1} << 18;

void InsertionSort(TTimedPass* A, std::size_t N) {
  for (std::size_t I = 1; I < N; ++I) {
    const TTimedPass Taken = A[I];
    const uint64_t Key = LongestFirstKey(Taken);
    std::size_t J = I;
    while (J > 0 && LongestFirstKey(A[J - 1]) > Key) {
      A[J] = A[J - 1];
      --J;
    }
    A[J] = Taken;
  }
}

// In-place most-significant-digit radix sort of keys known to lie in [Low, High]: each level
// spreads the range over 256 buckets by its top 8 bits, swaps every pass into its bucket, and
// goes on in each bucket with that bucket's own range, so that bits all keys share cost nothing
// and a bucket of equal keys ends at once. A range shrinks by 8 bits a level: at most 8 levels.
void RadixSort(TTimedPass* A, std::size_t N, uint64_t Low, uint64_t High, bool Parallel) {
  std::size_t Count[256];
  uint64_t Min[256], Max[256];
  int Shift = 0;
  // While all keys fall in one bucket nothing moves: the count goes on in that bucket's range.
  for (;;) {
    if (Low == High) return;
    if (N <= InsertionLimit) {
      InsertionSort(A, N);
      return;
    }
    Shift = std::max(0, static_cast<int>(std::bit_width(High - Low)) - 8);
    std::fill(std::begin(Count), std::end(Count), std::size_t{0});
    std::fill(std::begin(Min), std::end(Min), ~uint64_t{0});
    std::fill(std::begin(Max), std::end(Max), uint64_t{0});
    for (std::size_t I = 0; I < N; ++I) {
      const uint64_t Key = LongestFirstKey(A[I]);
      const std::size_t B = static_cast<std::size_t>((Key - Low) >> Shift);
      ++Count[B];
      Min[B] = std::min(Min[B], Key);
      Max[B] = std::max(Max[B], Key);
    }
    const std::size_t Only = static_cast<std::size_t>((LongestFirstKey(A[0]) - Low) >> Shift);
    if (Count[Only] != N) break;
    Low = Min[Only];
    High = Max[Only];
  }
  auto Bucket = [Low, Shift](const TTimedPass& P) {
    return static_cast<std::size_t>((LongestFirstKey(P) - Low) >> Shift);
  };
  std::size_t Head[256], End[256];
  std::size_t Sum = 0;
  for (std::size_t B = 0; B < 256; ++B) {
    Head[B] = Sum;
    Sum += Count[B];
    End[B] = Sum;
  }
  for (std::size_t B = 0; B < 256; ++B) {
    while (Head[B] < End[B]) {
      TTimedPass Held = A[Head[B]];
      std::size_t D = Bucket(Held);
      while (D != B) {
        std::swap(Held, A[Head[D]++]);
        D = Bucket(Held);
      }
      A[Head[B]++] = Held;
    }
  }
  SortBuckets(A, N, Count, Min, Max, Parallel);
}

void SortBuckets(TTimedPass* A, std::size_t N, const std::size_t* Count, const uint64_t* Min, const uint64_t* Max,
                 bool Parallel) {
  std::size_t Start[257];
  Start[0] = 0;
  for (std::size_t B = 0; B < 256; ++B) Start[B + 1] = Start[B] + Count[B];
  auto Sort = [&](std::size_t From, std::size_t To, bool MaySplit) {
    for (std::size_t B = From; B < To; ++B)
      if (Count[B] > 1) RadixSort(A + Start[B], Count[B], Min[B], Max[B], MaySplit && Count[B] * 4 > N * 3);
  };
  // A large array on a machine with a second core: the buckets in two halves of about equal
  // passes, one half on a thread of its own. A bucket that holds most passes keeps the chance
  // to split further down.
  std::size_t Largest = 0;
  for (std::size_t B = 0; B < 256; ++B) Largest = std::max(Largest, Count[B]);
  if (Parallel && Largest * 4 <= N * 3) {
    std::size_t Middle = 0;
    while (Middle < 256 && Start[Middle + 1] * 2 <= N) ++Middle;
    if (Middle < 256 && (Start[Middle + 1] - N / 2) < (N / 2 - Start[Middle])) ++Middle;
    try {
      std::thread Other([&] { Sort(Middle, 256, false); });
      Sort(0, Middle, false);
      Other.join();
      return;
    } catch (const std::system_error&) {
      // No thread to be had: one thread does both halves.
    }
  }
  Sort(0, 256, Parallel);
}

bool MayRunInParallel(std::size_t Len) { return Len >= ParallelFrom && std::thread::hardware_concurrency() > 1; }

}  // namespace

void ShellSortPasses(TbufType& Rec) {
  std::vector<TTimedPass>& A = Rec.SortedPasses;
  const std::size_t Len = A.size();
  if (Len < 2) return;
  if (Len <= ShellSortLimit) {
    ShellSort(A);
    return;
  }
  uint64_t Low = ~uint64_t{0}, High = 0;
  for (const TTimedPass& P : A) {
    const uint64_t Key = LongestFirstKey(P);
    Low = std::min(Low, Key);
    High = std::max(High, Key);
  }
  RadixSort(A.data(), Len, Low, High, MayRunInParallel(Len));
}

// Copies the passes into SortedPasses already spread over 256 buckets of their keys, in chunks
// of one progress step with the copy's reports, then shows "Sorting" and sorts the buckets.
// The buckets cover the middle of a sample of the keys: one bucket below, 254 across, one above,
// so that a few passes far out (a pass the system interrupted) do not squeeze the rest into one.
void BucketCopyAndSort(TStageHost& Host, TbufType& Rec, std::size_t Step) {
  const TTimedPass* const From = Rec.Passes.data();
  TTimedPass* const To = Rec.SortedPasses.data();
  const std::size_t N = Rec.Passes.size();
  constexpr std::size_t Samples = 1024;
  uint64_t Sample[Samples];
  for (std::size_t I = 0; I < Samples; ++I) Sample[I] = LongestFirstKey(From[I * (N / Samples)]);
  std::sort(std::begin(Sample), std::end(Sample));
  const uint64_t Low = Sample[Samples / 100], Spread = Sample[Samples - 1 - Samples / 100] - Low;
  int Shift = 0;
  while ((Spread >> Shift) >= 254) ++Shift;
  auto Bucket = [Low, Shift](uint64_t Key) {
    return Key < Low ? std::size_t{0} : static_cast<std::size_t>(std::min<uint64_t>(((Key - Low) >> Shift) + 1, 255));
  };

  std::size_t Count[256] = {};
  uint64_t Min[256], Max[256];
  std::fill(std::begin(Min), std::end(Min), ~uint64_t{0});
  std::fill(std::begin(Max), std::end(Max), uint64_t{0});
  for (std::size_t I = 0; I < N; ++I) {
    const uint64_t Key = LongestFirstKey(From[I]);
    const std::size_t B = Bucket(Key);
    ++Count[B];
    Min[B] = std::min(Min[B], Key);
    Max[B] = std::max(Max[B], Key);
  }
  std::size_t Head[256];
  for (std::size_t B = 0, Sum = 0; B < 256; Sum += Count[B], ++B) Head[B] = Sum;
  for (std::size_t I = 0; I < N; I += Step) {
    const std::size_t End = std::min(N, I + Step);
    for (std::size_t J = I; J < End; ++J) To[Head[Bucket(LongestFirstKey(From[J]))]++] = From[J];
    Host.ShowProgress(static_cast<double>(I) / static_cast<double>(N));
  }
  Host.ShowStage("Sorting", 0x00FFFF, 0.7f);
  SortBuckets(To, N, Count, Min, Max, MayRunInParallel(N));
}
