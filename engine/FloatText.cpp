#include "FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Engine.h"

std::string FloatText(double Value, char DecimalSeparator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";

  // 18 significant digits: d.ddddddddddddddddde+XX, always with a point: to_chars does not
  // follow the C library's locale, whose separator the digits would otherwise pick up.
  char Buf[64];
  const std::to_chars_result End =
      std::to_chars(Buf, Buf + sizeof Buf - 1, std::fabs(Value), std::chars_format::scientific, 17);
  *End.ptr = 0;
  std::string Digits;
  const char* P = Buf;
  for (; *P != 'e'; ++P)
    if (*P != '.') Digits += *P;
  const int Exponent = std::atoi(P + 1);  // value = D0.D1D2... x 10^Exponent

  // Hundredths: the digits whose place is 10^-2 or above, i.e. indices 0 .. Exponent + 2.
  const int Last = Exponent + 2;
  std::string Hundredths;
  for (int I = 0; I <= Last; ++I) Hundredths += I < static_cast<int>(Digits.size()) ? Digits[I] : '0';
  const int Third = Exponent + 3;
  const bool RoundUp = Third >= 0 && Third < static_cast<int>(Digits.size()) && Digits[Third] >= '5';
  if (RoundUp) {
    int I = static_cast<int>(Hundredths.size()) - 1;
    while (I >= 0 && Hundredths[I] == '9') Hundredths[I--] = '0';
    if (I >= 0)
      ++Hundredths[I];
    else
      Hundredths.insert(Hundredths.begin(), '1');
  }
  while (Hundredths.size() < 3) Hundredths.insert(Hundredths.begin(), '0');
  std::size_t Lead = 0;
  while (Lead + 3 < Hundredths.size() && Hundredths[Lead] == '0') ++Lead;
  Hundredths.erase(0, Lead);

  const bool IsZero = Hundredths.find_first_not_of('0') == std::string::npos;
  std::string Text = (Value < 0 && !IsZero) ? "-" : "";
  Text += Hundredths.substr(0, Hundredths.size() - 2);
  Text += DecimalSeparator;
  Text += Hundredths.substr(Hundredths.size() - 2);
  return Text;
}

std::string FloatText(double Value) { return FloatText(Value, Engine.DecimalSeparator); }
