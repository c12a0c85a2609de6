// Guards the text of a duration written from its whole counter ticks against a lost digit, a
// wrong half or an overflow at any counter rate: every input is compared with 128-bit arithmetic.
//
// Input: 8 bytes of tick count (its sign kept), 8 bytes of counter rate (taken modulo 2^40, at
// least 1), one byte whose low bit picks µs or ns and whose next bits the decimals (0 to 9).
// Inputs whose value does not fit in 64 bits of the last decimal's units are outside the
// function's range and skipped.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/TickText.h"

namespace {
__extension__ typedef __int128 TWide;
__extension__ typedef unsigned __int128 TUWide;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size < 17) return 0;
  int64_t Ticks = 0;
  uint64_t RawRate = 0;
  std::memcpy(&Ticks, Data, 8);
  std::memcpy(&RawRate, Data + 8, 8);
  const int64_t Rate = static_cast<int64_t>(RawRate % (uint64_t{1} << 40)) + 1;
  const int64_t Unit = (Data[16] & 1) != 0 ? Nanoseconds : Microseconds;
  const int Decimals = (Data[16] >> 1) % 10;
  TUWide Scale = static_cast<TUWide>(Unit);
  for (int D = 0; D < Decimals; ++D) Scale *= 10;
  const TUWide Magnitude = Ticks < 0 ? static_cast<TUWide>(-static_cast<TWide>(Ticks)) : static_cast<TUWide>(Ticks);
  // |Ticks| x Scale < 2^63 x 10^18 < 2^127: exact.
  const TUWide Product = Magnitude * Scale;
  TUWide Value = Product / static_cast<TUWide>(Rate);
  if ((Product % static_cast<TUWide>(Rate)) * 2 >= static_cast<TUWide>(Rate)) ++Value;
  if (Value >> 63 != 0 || Scale >> 63 != 0) return 0;

  std::string Want;
  for (TUWide V = Value; V > 0 || Want.size() <= static_cast<std::size_t>(Decimals); V /= 10)
    Want.insert(Want.begin(), static_cast<char>('0' + static_cast<int>(V % 10)));
  if (Decimals > 0) Want.insert(Want.end() - Decimals, ',');
  if (Ticks < 0 && Value != 0) Want.insert(Want.begin(), '-');
  const std::string Got = TickText(Ticks, Rate, Unit, Decimals, ',');
  if (Got != Want) std::abort();
  if (Decimals == 0 && std::to_string(WholeUnits(Ticks, Rate, Unit)) != Want) std::abort();
  return 0;
}
