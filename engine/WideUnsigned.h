#pragma once
// A 256-bit unsigned integer from 32-bit words, for sums of tick counts and of their squares that
// 64 bits cannot hold. No compiler's 128-bit type: the 32-bit Windows build has none.
#include <array>
#include <cstdint>

struct TWideUnsigned {
  std::array<uint32_t, 8> Words{};  // least significant first

  static TWideUnsigned Of(uint64_t Value) noexcept;
  // Bits up to the highest one set (0 for zero).
  int Bits() const noexcept;
  bool IsZero() const noexcept { return Bits() == 0; }
  friend bool operator==(const TWideUnsigned&, const TWideUnsigned&) = default;
};

// Arithmetic modulo 2^256; callers keep their values well below it.
TWideUnsigned operator+(const TWideUnsigned& A, const TWideUnsigned& B) noexcept;
TWideUnsigned operator-(const TWideUnsigned& A, const TWideUnsigned& B) noexcept;  // A >= B
TWideUnsigned operator*(const TWideUnsigned& A, const TWideUnsigned& B) noexcept;
TWideUnsigned operator<<(const TWideUnsigned& A, int Shift) noexcept;
int Compare(const TWideUnsigned& A, const TWideUnsigned& B) noexcept;  // -1, 0, 1
// Quotient and remainder; B > 0.
void DivMod(const TWideUnsigned& A, const TWideUnsigned& B, TWideUnsigned& Quotient, TWideUnsigned& Remainder) noexcept;
// The greatest integer whose square is at most A.
TWideUnsigned SquareRoot(const TWideUnsigned& A) noexcept;
// The double nearest to A (ties to even).
double ToDouble(const TWideUnsigned& A) noexcept;
// A whole, non-negative double below 2^256.
TWideUnsigned FromWholeDouble(double Value) noexcept;
