#include "FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Engine.h"

namespace {

// Any finite value, by its 18 significant digits in text (d.ddddddddddddddddde+XX), with Decimals
// decimals: the digits down to the place 10^-Decimals, a 5 in the next place rounding away from zero.
char* SlowText(char* Out, double Value, int Decimals, char DecimalSeparator) {
  // to_chars does not follow the C library's locale, whose separator the digits would otherwise pick up.
  char Buf[64];
  const std::to_chars_result End =
      std::to_chars(Buf, Buf + sizeof Buf - 1, std::fabs(Value), std::chars_format::scientific, 17);
  *End.ptr = 0;
  std::string Digits;
  const char* P = Buf;
  for (; *P != 'e'; ++P)
    if (*P != '.') Digits += *P;
  const int Exponent = std::atoi(P + 1);  // value = D0.D1D2... x 10^Exponent

  // The digits whose place is 10^-Decimals or above, i.e. indices 0 .. Exponent + Decimals.
  const int Last = Exponent + Decimals;
  std::string Kept;
  for (int I = 0; I <= Last; ++I) Kept += I < static_cast<int>(Digits.size()) ? Digits[I] : '0';
  const int Next = Last + 1;
  const bool RoundUp = Next >= 0 && Next < static_cast<int>(Digits.size()) && Digits[Next] >= '5';
  if (RoundUp) {
    int I = static_cast<int>(Kept.size()) - 1;
    while (I >= 0 && Kept[I] == '9') Kept[I--] = '0';
    if (I >= 0)
      ++Kept[I];
    else
      Kept.insert(Kept.begin(), '1');
  }
  const std::size_t Places = static_cast<std::size_t>(Decimals);
  while (Kept.size() < Places + 1) Kept.insert(Kept.begin(), '0');
  std::size_t Lead = 0;
  while (Lead + Places + 1 < Kept.size() && Kept[Lead] == '0') ++Lead;
  Kept.erase(0, Lead);

  const bool IsZero = Kept.find_first_not_of('0') == std::string::npos;
  if (Value < 0 && !IsZero) *Out++ = '-';
  const std::size_t Whole = Kept.size() - Places;
  std::memcpy(Out, Kept.data(), Whole);
  Out += Whole;
  if (Places == 0) return Out;
  *Out++ = DecimalSeparator;
  std::memcpy(Out, Kept.data() + Whole, Places);
  return Out + Places;
}

constexpr uint64_t Pow10[18] = {1,
                                10,
                                100,
                                1000,
                                10000,
                                100000,
                                1000000,
                                10000000,
                                100000000,
                                1000000000,
                                10000000000,
                                100000000000,
                                1000000000000,
                                10000000000000,
                                100000000000000,
                                1000000000000000,
                                10000000000000000,
                                100000000000000000};

int DigitCount(uint64_t V) {
  int N = 1;
  while (N < 18 && V >= Pow10[N]) ++N;
  return N;
}

}  // namespace

// Below 10^14 the text comes from exact integer arithmetic. With v = m x 2^e, the thousandths
// T = floor(1000 v) and the rest of 1000 v are exact in 64 bits. Rounding at the third decimal
// steps only at the halves h = (10k + 5) / 1000, each of which has at most 17 significant digits
// here, so taking v to 18 digits first changes the result only where v lies below such a half by
// at most half a unit of its 18th digit: 18-digit rounding then gives h (at an exact tie too, h's
// 18th digit being an even 0) and the half rounds away from zero.
char* FloatTextTo(char* Out, double Value, char DecimalSeparator) {
  if (std::isnan(Value)) return std::copy_n("NAN", 3, Out);
  if (std::isinf(Value)) return Value < 0 ? std::copy_n("-INF", 4, Out) : std::copy_n("INF", 3, Out);
  const double Magnitude = std::fabs(Value);
  if (!(Magnitude < 1e14)) return SlowText(Out, Value, 2, DecimalSeparator);

  uint64_t Bits;
  std::memcpy(&Bits, &Magnitude, sizeof Bits);
  const int Biased = static_cast<int>(Bits >> 52);
  uint64_t Mantissa = Bits & ((uint64_t{1} << 52) - 1);
  int Exp2 = -1074;
  if (Biased != 0) {
    Mantissa |= uint64_t{1} << 52;
    Exp2 = Biased - 1075;
  }
  uint64_t Thousandths = 0;
  bool NearHalf = false;
  if (Exp2 >= 0) {
    Thousandths = (Mantissa << Exp2) * 1000;
  } else if (Exp2 > -64) {
    const int Shift = -Exp2;
    const uint64_t Scaled = Mantissa * 1000;  // below 2^63
    const uint64_t One = uint64_t{1} << Shift;
    Thousandths = Scaled >> Shift;
    const uint64_t Rest = Scaled & (One - 1);
    if (Thousandths % 10 == 4 && Rest != 0) {
      // v = (T + Rest / 2^Shift) / 1000 lies below h = (T + 1) / 1000; v's leading digit has
      // the place 10^(DigitCount(T) - 4), its 18th digit 10^(DigitCount(T) - 21).
      const int Places = 18 - DigitCount(Thousandths);
      // (One - Rest) / One <= 10^-Places / 2, in whole numbers.
      NearHalf = One - Rest <= One / (2 * Pow10[Places]);
    }
  }
  const uint64_t Hundredths = (Thousandths + 5 + (NearHalf ? 1 : 0)) / 10;
  if (Value < 0 && Hundredths != 0) *Out++ = '-';
  Out = std::to_chars(Out, Out + 24, Hundredths / 100).ptr;
  *Out++ = DecimalSeparator;
  *Out++ = static_cast<char>('0' + Hundredths / 10 % 10);
  *Out++ = static_cast<char>('0' + Hundredths % 10);
  return Out;
}

std::string FloatText(double Value, char DecimalSeparator) {
  char Buf[FloatTextMaxChars];
  return std::string(Buf, FloatTextTo(Buf, Value, DecimalSeparator));
}

std::string FloatText(double Value) { return FloatText(Value, Engine.DecimalSeparator); }

std::string FixedText(double Value, int Decimals, char DecimalSeparator) {
  if (Decimals == 2) return FloatText(Value, DecimalSeparator);
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  char Buf[FloatTextMaxChars + 16];
  return std::string(Buf, SlowText(Buf, Value, Decimals, DecimalSeparator));
}
