#include "DecimalSeparator.h"

#include <windows.h>

namespace platform {

char UserDecimalSeparator() noexcept {
  char Text[8] = {};
  const int Length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Text, sizeof Text);
  // The length counts the terminating zero: a one-byte separator gives 2.
  return Length == 2 ? Text[0] : '.';
}

}  // namespace platform
