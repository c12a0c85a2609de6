#include "PassCount.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "Error.h"
#include "platform/Memory.h"

int32_t ParsePassCount(const std::string& Text) {
  std::size_t I = 0;
  while (I < Text.size() && Text[I] == ' ') ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '+' || Text[I] == '-')) Negative = Text[I++] == '-';
  const std::size_t FirstDigit = I;
  int64_t Value = 0;
  for (; I < Text.size() && std::isdigit(static_cast<unsigned char>(Text[I])); ++I) {
    Value = Value * 10 + (Text[I] - '0');
    if (Value > static_cast<int64_t>(INT32_MAX) + 1) break;
  }
  if (I == FirstDigit || I != Text.size() || (Negative ? -Value < INT32_MIN : Value > INT32_MAX))
    throw EVelmoraError("'" + Text + "' is not a valid integer value");
  return static_cast<int32_t>(Negative ? -Value : Value);
}

void CheckPassCount(int32_t N, int64_t ReleasableBytes, int32_t Repeats) {
  if (N < 0) throw EVelmoraError("The pass count " + std::to_string(N) + " is negative: enter 0 or more passes.");
  CheckRunMemory({N, Repeats, 1, false}, ReleasableBytes);
}

// Beyond its arrays, each pass of an interleaved side costs the comparison and the files this much
// at their peak: velmora-run NOP -n 1000000 --versus NOP peaked at 149 MB, 170 MB with --json and
// --csv, 11 bytes a pass of each side above its blocks and pooled copy (144 MB).
constexpr int64_t InterleavedCompareBytesPerPass = 16;

// An interleaved side keeps its blocks until they are pooled, the pooled copy, and for the
// comparison the sorted durations of both sides and their ranks.
int64_t RunMemoryBytes(const TRunMemory& Run) noexcept {
  if (Run.Interleaved) return 2 * (2 * PassArrayBytes(Run.Passes) + InterleavedCompareBytesPerPass * Run.Passes);
  return Run.Benchmarks * RepeatArrayBytes(Run.Passes, Run.Repeats);
}

void CheckRunMemory(const TRunMemory& Run, int64_t ReleasableBytes) {
  const int64_t Needed = RunMemoryBytes(Run);
  const int64_t Available = platform::AvailableMemoryBytes();
  if (Available < 0 || Needed <= Available + ReleasableBytes) return;
  constexpr int64_t Mb = 1024 * 1024;
  std::string What = (Run.Repeats > 1 ? std::to_string(Run.Repeats) + " repeats of " : std::string()) +
                     std::to_string(Run.Passes) + " passes";
  if (Run.Interleaved) What += " on each of two sides";
  if (Run.Benchmarks > 1) What += " for each of " + std::to_string(Run.Benchmarks) + " benchmarks";
  throw EVelmoraError("Not enough memory for " + What + ": they need " + std::to_string(Needed / Mb) + " MB and " +
                      std::to_string((Available + ReleasableBytes) / Mb) + " MB are available.");
}

int32_t ChartWidth(int32_t PaneWidth, const TbufType& Rec) noexcept { return PaneWidth - ChartMargin - Rec.LabelWidth; }

std::string PassCountFor(int32_t Width, double Factor) {
  const long double Count = static_cast<long double>(Width) * static_cast<long double>(Factor);
  return std::to_string(std::llrint(Count));
}

std::string DesignPassCount() { return PassCountFor(ChartWidth(DesignPaneWidth, TbufType{}), StartMultiplier); }
