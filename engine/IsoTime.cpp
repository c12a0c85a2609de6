/*
 * Formats Unix times as ISO 8601 text and parses them back. Local text comes from the platform's
 * calendar with its UTC offset. UTC text comes from a day-count-to-civil-date conversion, and
 * ParseIsoTime applies the inverse of that conversion.
 */
#include "engine/IsoTime.h"

#include <cstdio>
#include <ctime>

#include "platform/LocalTime.h"

std::string IsoLocalTime(int64_t UnixMs) {
  // This floors toward the past for negative times: -1 ms gives Seconds -1 and Ms 999.
  int64_t Seconds = UnixMs / 1000, Ms = UnixMs % 1000;
  if (Ms < 0) {
    Ms += 1000;
    --Seconds;
  }
  tm Local{};
  long Offset = 0;
  // Offset is in seconds, and its sign picks the sign that is printed; 3600 prints "+01:00".
  platform::LocalCalendar(Seconds, Local, Offset);
  const long AbsOffset = Offset < 0 ? -Offset : Offset;
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", Local.tm_year + 1900,
                Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec, static_cast<int>(Ms),
                Offset < 0 ? '-' : '+', AbsOffset / 3600, AbsOffset % 3600 / 60);
  return Buf;
}

std::string IsoLocalSeconds(int64_t UnixMs) {
  // This keeps "YYYY-MM-DDTHH:MM:SS" for a four-digit year and puts a space in place of the T.
  std::string Text = IsoLocalTime(UnixMs).substr(0, 19);
  Text[10] = ' ';
  return Text;
}

std::string IsoUtcSeconds(int64_t UnixMs) {
  int64_t Seconds = UnixMs / 1000;
  // A negative time with a fraction belongs to the earlier second, so the seconds are floored.
  if (UnixMs % 1000 < 0) --Seconds;
  int64_t Days = Seconds / 86400, Rest = Seconds % 86400;
  if (Rest < 0) {
    Rest += 86400;
    --Days;
  }
  // The civil date of a day count from 1970-01-01, in eras of 400 years (proleptic Gregorian).
  const int64_t Z = Days + 719468;
  // 719468 moves day 0 to 0000-03-01, so years run from March and the leap day falls last. An era
  // is 146097 days, and the subtraction makes the division floor for negative counts.
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  const int64_t Day = DayOfYear - (153 * MonthIndex + 2) / 5 + 1;
  const int64_t Month = MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9;
  // January and February, which are months 11 and 12 of a March year, belong to the next civil
  // year.
  const int64_t Year = YearOfEra + Era * 400 + (Month <= 2);
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(Year),
                static_cast<long long>(Month), static_cast<long long>(Day), static_cast<long long>(Rest / 3600),
                static_cast<long long>(Rest % 3600 / 60), static_cast<long long>(Rest % 60));
  return Buf;
}

std::string IsoUtcMicroseconds(int64_t UnixUs) {
  int64_t Fraction = UnixUs % 1'000'000;
  if (Fraction < 0) Fraction += 1'000'000;
  // The fraction is floored, so -1 µs gives ".999999" after 1969-12-31T23:59:59.
  const std::string Seconds = IsoUtcSeconds((UnixUs - Fraction) / 1000);
  char Digits[8];
  std::snprintf(Digits, sizeof Digits, ".%06lld", static_cast<long long>(Fraction));
  // The trailing Z is cut, the six digits are inserted, and the Z is put back.
  return Seconds.substr(0, Seconds.size() - 1) + Digits + "Z";
}

bool ParseIsoTime(const std::string& Text, int64_t& UnixMs) {
  int Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0, OffH = 0, OffM = 0;
  char Sign = 0;
  int Used = 0;
  // %n counts the characters read, so any trailing text fails the check Used == size.
  if (std::sscanf(Text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%2d:%2d%n", &Y, &Mo, &D, &H, &Mi, &S, &Ms, &Sign, &OffH,
                  &OffM, &Used) != 10 ||
      static_cast<std::size_t>(Used) != Text.size() || (Sign != '+' && Sign != '-') || Mo < 1 || Mo > 12 || D < 1 ||
      D > 31)
    return false;
  // Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
  const int64_t Year = Mo <= 2 ? Y - 1 : Y;
  const int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  const int64_t YearOfEra = Year - Era * 400;
  // The month index counts from March, matching the conversion above.
  const int64_t DayOfYear = (153 * (Mo + (Mo > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  const int64_t Days = Era * 146097 + DayOfEra - 719468;
  const int64_t Offset = (Sign == '-' ? -1 : 1) * (OffH * 3600 + OffM * 60);
  // Subtracting the offset gives UTC: 2026-12-17T04:05:06.789+01:00 becomes 03:05:06.789 UTC.
  UnixMs = ((Days * 86400 + H * 3600 + Mi * 60 + S) - Offset) * 1000 + Ms;
  return true;
}
