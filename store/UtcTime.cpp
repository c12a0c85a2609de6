#include "store/UtcTime.h"

#include <chrono>
#include <cstdio>

std::string UtcIsoTime(int64_t UnixMs) {
  int64_t Days = UnixMs / 86400000, Ms = UnixMs % 86400000;
  if (Ms < 0) {
    Ms += 86400000;
    --Days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian), without the C library's time zone.
  const int64_t Z = Days + 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  const int64_t Day = DayOfYear - (153 * MonthIndex + 2) / 5 + 1;
  const int64_t Month = MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9;
  const int64_t Year = YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0);
  char Text[96];
  std::snprintf(Text, sizeof Text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(Year),
                static_cast<long long>(Month), static_cast<long long>(Day), static_cast<long long>(Ms / 3600000),
                static_cast<long long>(Ms / 60000 % 60), static_cast<long long>(Ms / 1000 % 60),
                static_cast<long long>(Ms % 1000));
  return Text;
}

int64_t NowUnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
