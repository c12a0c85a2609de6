#include "WideUnsigned.h"

#include <cmath>

namespace {
constexpr int WordCount = 8;
}

TWideUnsigned TWideUnsigned::Of(uint64_t Value) noexcept {
  TWideUnsigned W;
  W.Words[0] = static_cast<uint32_t>(Value);
  W.Words[1] = static_cast<uint32_t>(Value >> 32);
  return W;
}

int TWideUnsigned::Bits() const noexcept {
  for (int I = WordCount - 1; I >= 0; --I)
    if (Words[I] != 0) {
      int Bits = 32;
      while ((Words[I] >> (Bits - 1)) == 0) --Bits;
      return I * 32 + Bits;
    }
  return 0;
}

TWideUnsigned operator+(const TWideUnsigned& A, const TWideUnsigned& B) noexcept {
  TWideUnsigned R;
  uint64_t Carry = 0;
  for (int I = 0; I < WordCount; ++I) {
    // The sum is at most 2^33 - 1, so Carry is 0 or 1; a carry out of the top word is dropped.
    const uint64_t Sum = uint64_t{A.Words[I]} + B.Words[I] + Carry;
    R.Words[I] = static_cast<uint32_t>(Sum);
    Carry = Sum >> 32;
  }
  return R;
}

TWideUnsigned operator-(const TWideUnsigned& A, const TWideUnsigned& B) noexcept {
  TWideUnsigned R;
  uint64_t Borrow = 0;
  for (int I = 0; I < WordCount; ++I) {
    // When the subtraction wraps, the high half is all ones, which sets Borrow: 0 - 1 gives low
    // word 0xFFFFFFFF and Borrow 1.
    const uint64_t Difference = uint64_t{A.Words[I]} - B.Words[I] - Borrow;
    R.Words[I] = static_cast<uint32_t>(Difference);
    Borrow = (Difference >> 32) != 0 ? 1 : 0;
  }
  return R;
}

TWideUnsigned operator*(const TWideUnsigned& A, const TWideUnsigned& B) noexcept {
  TWideUnsigned R;
  for (int I = 0; I < WordCount; ++I) {
    uint64_t Carry = 0;
    // Products that would land at word 8 or above are skipped. Each step stays within 64 bits:
    // (2^32 - 1)^2 + 2(2^32 - 1) = 2^64 - 1.
    for (int J = 0; I + J < WordCount; ++J) {
      const uint64_t Product = uint64_t{A.Words[I]} * B.Words[J] + R.Words[I + J] + Carry;
      R.Words[I + J] = static_cast<uint32_t>(Product);
      Carry = Product >> 32;
    }
  }
  return R;
}

TWideUnsigned operator<<(const TWideUnsigned& A, int Shift) noexcept {
  TWideUnsigned R;
  // A Shift of 40 gives WordShift 1 and BitShift 8; a Shift of 256 or more leaves the loop empty
  // and the result zero.
  const int WordShift = Shift / 32, BitShift = Shift % 32;
  for (int I = WordCount - 1; I >= WordShift; --I) {
    uint64_t Value = uint64_t{A.Words[I - WordShift]} << BitShift;
    // Brings in the top BitShift bits of the next lower word, where there is one.
    if (BitShift != 0 && I - WordShift - 1 >= 0) Value |= uint64_t{A.Words[I - WordShift - 1]} >> (32 - BitShift);
    R.Words[I] = static_cast<uint32_t>(Value);
  }
  return R;
}

int Compare(const TWideUnsigned& A, const TWideUnsigned& B) noexcept {
  for (int I = WordCount - 1; I >= 0; --I)
    if (A.Words[I] != B.Words[I]) return A.Words[I] < B.Words[I] ? -1 : 1;
  return 0;
}

namespace {
bool Bit(const TWideUnsigned& A, int N) noexcept { return ((A.Words[N / 32] >> (N % 32)) & 1u) != 0; }
void SetBit(TWideUnsigned& A, int N) noexcept { A.Words[N / 32] |= 1u << (N % 32); }
}  // namespace

// Binary long division: a few hundred steps, for a handful of figures per summary.
void DivMod(const TWideUnsigned& A, const TWideUnsigned& B, TWideUnsigned& Quotient,
            TWideUnsigned& Remainder) noexcept {
  Quotient = {};
  Remainder = {};
  // Before each step the remainder is below B, so after shifting in one bit it is below 2B, and
  // one subtraction is enough. For A = 13 and B = 3 this gives Q = 4 and R = 1.
  for (int N = A.Bits() - 1; N >= 0; --N) {
    Remainder = Remainder << 1;
    if (Bit(A, N)) Remainder.Words[0] |= 1u;
    if (Compare(Remainder, B) >= 0) {
      Remainder = Remainder - B;
      SetBit(Quotient, N);
    }
  }
}

// Digit by digit, two bits of A at a time.
TWideUnsigned SquareRoot(const TWideUnsigned& A) noexcept {
  TWideUnsigned Root, Rest;
  // Starts at the even position of A's highest bit pair, so A = 5 (3 bits) starts at N = 2. For
  // zero, N starts at -2 and the root stays 0.
  for (int N = (A.Bits() + 1) / 2 * 2 - 2; N >= 0; N -= 2) {
    Rest = Rest << 2;
    Rest.Words[0] |= (Bit(A, N + 1) ? 2u : 0u) | (Bit(A, N) ? 1u : 0u);
    Root = Root << 1;
    // Trial is 2*Root + 1 with Root already doubled. For A = 10 the root goes 1 and then 3, and
    // Rest ends at 1 = 10 - 9.
    const TWideUnsigned Trial = (Root << 1) + TWideUnsigned::Of(1);
    if (Compare(Rest, Trial) >= 0) {
      Rest = Rest - Trial;
      Root.Words[0] |= 1u;
    }
  }
  return Root;
}

// The top 64 bits, with the lowest of them set when any bit below is set, convert to the same
// double as the whole number: 64 bits leave more than the two a correct rounding needs.
double ToDouble(const TWideUnsigned& A) noexcept {
  const int Bits = A.Bits();
  if (Bits <= 64) return static_cast<double>(uint64_t{A.Words[1]} << 32 | A.Words[0]);
  const int Drop = Bits - 64;
  uint64_t Top = 0;
  for (int N = Bits - 1; N >= Drop; --N) Top = Top << 1 | (Bit(A, N) ? 1u : 0u);
  for (int N = 0; N < Drop; ++N)
    if (Bit(A, N)) {
      Top |= 1u;
      break;
    }
  // Scaling by 2^Drop is exact, so the only rounding is the conversion of Top.
  return std::ldexp(static_cast<double>(Top), Drop);
}

TWideUnsigned FromWholeDouble(double Value) noexcept {
  // The literal is 2^64; anything below it fits a uint64_t directly.
  if (Value < 18446744073709551616.0) return TWideUnsigned::Of(static_cast<uint64_t>(Value));
  int Exponent = 0;
  const double Fraction = std::frexp(Value, &Exponent);  // Value = Fraction x 2^Exponent, Fraction in [0.5, 1)
  // Fraction x 2^64 is a whole number below 2^64, and the shift restores the scale. For 2^70,
  // frexp gives 0.5 and 71, so 2^63 << 7.
  return TWideUnsigned::Of(static_cast<uint64_t>(std::ldexp(Fraction, 64))) << (Exponent - 64);
}
