#pragma once
// Microsecond figures as text: fixed point, exactly two decimals, the locale's separator,
// no grouping. The value is first taken to 18 significant digits, then rounded to two decimals
// with a 5 in the third decimal rounding away from zero (so 0.125 gives 0.13 and 1.005, whose
// nearest double lies below, gives 1.00). A value that rounds to zero has no sign.
#include <cstddef>
#include <string>

std::string FloatText(double Value, char DecimalSeparator);
// With the separator of the user's locale (Engine.DecimalSeparator).
std::string FloatText(double Value);

// The same rule with Decimals decimals (0 to 9): taken to 18 significant digits, then a 5 in the
// next place rounds away from zero. The figures that are not whole counter ticks (a mean, a
// standard deviation) use it; durations are written from their ticks (TickText.h).
std::string FixedText(double Value, int Decimals, char DecimalSeparator);

// The longest text FloatText gives (the largest double: 309 digits, a sign, the separator, two decimals).
inline constexpr std::size_t FloatTextMaxChars = 320;
// The same text written at Out, which has room for FloatTextMaxChars; returns the end of it.
char* FloatTextTo(char* Out, double Value, char DecimalSeparator);
