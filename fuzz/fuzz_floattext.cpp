// Guards FloatText against wrong digits, a lost or doubled separator, a "-0.00" and bad halves:
// every double is compared with a reference built from the value's exact decimal expansion.
//
// Input: the first byte picks the separator (bits 1-2) and the form of the value (bit 0): 0 takes
// the next 8 bytes as the double's bits, 1 reads the rest as decimal text with strtod. With bit 3
// also set, the 8 bytes are a whole number k and the next byte n gives k / 2^(n mod 64): binary
// fractions are where the exact halves lie, at the third decimal and at the 19th digit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/FloatText.h"

namespace {

// A big non-negative integer in base 10^9 limbs, least significant first.
struct TBig {
  std::vector<uint64_t> Limbs{0};

  void Multiply(uint64_t Factor) {  // Factor < 2^31
    uint64_t Carry = 0;
    for (uint64_t& L : Limbs) {
      const uint64_t P = L * Factor + Carry;
      L = P % 1000000000u;
      Carry = P / 1000000000u;
    }
    while (Carry != 0) {
      Limbs.push_back(Carry % 1000000000u);
      Carry /= 1000000000u;
    }
  }

  std::string Decimal() const {
    std::string S = std::to_string(Limbs.back());
    char Buf[16];
    for (std::size_t I = Limbs.size() - 1; I-- > 0;) {
      std::snprintf(Buf, sizeof Buf, "%09llu", static_cast<unsigned long long>(Limbs[I]));
      S += Buf;
    }
    return S;
  }
};

// |Value| exactly as Digits x 10^-Scale (Digits without leading zeros, "0" for zero).
void ExactDecimal(double Value, std::string& Digits, int& Scale) {
  uint64_t Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  const int Biased = static_cast<int>((Bits >> 52) & 0x7FF);
  uint64_t Mantissa = Bits & ((uint64_t{1} << 52) - 1);
  int Exp2 = -1074;
  if (Biased != 0) {
    Mantissa |= uint64_t{1} << 52;
    Exp2 = Biased - 1075;
  }
  TBig N;
  N.Limbs = {Mantissa % 1000000000u, Mantissa / 1000000000u};
  if (N.Limbs.back() == 0) N.Limbs.pop_back();
  Scale = 0;
  if (Exp2 >= 0) {
    for (int K = Exp2; K > 0; K -= 29) N.Multiply(uint64_t{1} << (K < 29 ? K : 29));
  } else {
    // m x 2^-k = m x 5^k / 10^k
    for (int K = -Exp2; K > 0; K -= 13) {
      uint64_t Pow5 = 1;
      for (int J = 0; J < (K < 13 ? K : 13); ++J) Pow5 *= 5;
      N.Multiply(Pow5);
    }
    Scale = -Exp2;
  }
  Digits = N.Decimal();
}

// Adds one to a decimal digit string; may grow it by a digit.
void Increment(std::string& S) {
  for (std::size_t I = S.size(); I-- > 0;) {
    if (S[I] != '9') {
      ++S[I];
      return;
    }
    S[I] = '0';
  }
  S.insert(S.begin(), '1');
}

std::string Reference(double Value, char Separator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  std::string Digits;
  int Scale;
  ExactDecimal(Value, Digits, Scale);

  // Correct rounding to 18 significant digits, halves to the even digit: R x 10^Exp10.
  int Exp10 = -Scale;
  std::string R = Digits;
  if (R.size() > 18) {
    const std::string Rest = R.substr(18);
    R.resize(18);
    Exp10 += static_cast<int>(Rest.size());
    const bool Beyond = Rest.find_first_not_of('0', 1) != std::string::npos;
    const bool Up = Rest[0] > '5' || (Rest[0] == '5' && (Beyond || (R.back() - '0') % 2 == 1));
    if (Up) Increment(R);
  }

  // Thousandths, cut: T = floor(R x 10^(Exp10 + 3)); then add half a hundredth and drop a digit.
  std::string T = R;
  const int Shift = Exp10 + 3;
  if (Shift >= 0)
    T.append(static_cast<std::size_t>(Shift), '0');
  else if (static_cast<std::size_t>(-Shift) >= T.size())
    T = "0";
  else
    T.resize(T.size() - static_cast<std::size_t>(-Shift));
  int Carry = 5;
  for (std::size_t I = T.size(); I-- > 0 && Carry != 0;) {
    const int D = T[I] - '0' + Carry;
    T[I] = static_cast<char>('0' + D % 10);
    Carry = D / 10;
  }
  if (Carry != 0) T.insert(T.begin(), '1');
  std::string H = T.substr(0, T.size() - 1);
  const std::size_t First = H.find_first_not_of('0');
  H = First == std::string::npos ? "" : H.substr(First);
  const bool Zero = H.empty();
  while (H.size() < 3) H.insert(H.begin(), '0');

  std::string Text = (std::signbit(Value) && !Zero) ? "-" : "";
  return Text + H.substr(0, H.size() - 2) + Separator + H.substr(H.size() - 2);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Shape: an optional "-", at least one digit without a superfluous leading zero, the separator
// once, two digits; never "-0.00".
bool WellFormed(const std::string& Text, char Separator) {
  std::size_t I = Text[0] == '-' ? 1 : 0;
  const std::size_t IntStart = I;
  while (I < Text.size() && IsDigit(Text[I])) ++I;
  const std::size_t IntLen = I - IntStart;
  if (IntLen == 0 || (IntLen > 1 && Text[IntStart] == '0')) return false;
  if (I + 3 != Text.size() || Text[I] != Separator || !IsDigit(Text[I + 1]) || !IsDigit(Text[I + 2])) return false;
  if (IntStart == 1 && Text.substr(1, IntLen) == "0" && Text.substr(I + 1) == "00") return false;
  return true;
}

[[noreturn]] void Fail(const char* What, double Value, char Separator, const std::string& Got,
                       const std::string& Want) {
  std::fprintf(stderr, "%s: value %.17g (%a), separator '%c': FloatText \"%s\", reference \"%s\"\n", What, Value, Value,
               Separator, Got.c_str(), Want.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  static const char Separators[4] = {'.', ',', '\'', static_cast<char>(0xB7)};
  const char Separator = Separators[(Data[0] >> 1) & 3];
  double Value;
  if ((Data[0] & 1) == 0) {
    if (Size < 9) return 0;
    std::memcpy(&Value, Data + 1, sizeof Value);
    if ((Data[0] & 8) != 0) {
      int64_t K;
      std::memcpy(&K, Data + 1, sizeof K);
      Value = std::ldexp(static_cast<double>(K), -(Size > 9 ? Data[9] % 64 : 0));
    }
  } else {
    if (Size > 400) return 0;
    const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    Value = std::strtod(Text.c_str(), nullptr);
  }

  const std::string Got = FloatText(Value, Separator);
  const std::string Want = Reference(Value, Separator);
  if (Got != Want) Fail("mismatch", Value, Separator, Got, Want);
  if (std::isfinite(Value) && !WellFormed(Got, Separator)) Fail("malformed", Value, Separator, Got, Want);
  return 0;
}
