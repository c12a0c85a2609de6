#include "store/UtcTime.h"

#include <chrono>
#include <cstdio>

#include "engine/IsoTime.h"

std::string UtcIsoTime(int64_t UnixMs) {
  int64_t Ms = UnixMs % 1000;
  if (Ms < 0) Ms += 1000;
  // The engine's UTC text to the second (the same floor for times before 1970), with the milliseconds.
  std::string Text = IsoUtcSeconds(UnixMs);
  Text.pop_back();
  char Fraction[8];
  std::snprintf(Fraction, sizeof Fraction, ".%03lldZ", static_cast<long long>(Ms));
  return Text + Fraction;
}

int64_t NowUnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
