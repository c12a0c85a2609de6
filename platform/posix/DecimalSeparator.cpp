#include "DecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>

namespace platform {

char UserDecimalSeparator() noexcept {
  // A locale object of its own: the program's C locale, and with it every number it parses, stays.
  const locale_t User = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (User == static_cast<locale_t>(nullptr)) return '.';
  const char* Radix = nl_langinfo_l(RADIXCHAR, User);
  const char Separator = Radix != nullptr && Radix[0] != 0 && Radix[1] == 0 ? Radix[0] : '.';
  freelocale(User);
  return Separator;
}

}  // namespace platform
