/*
 * Turns a Windows error code into its US-English system message, trimmed so it can sit inside a
 * longer sentence.
 */
#include "ErrorText.h"

#include <windows.h>

namespace platform {

std::string SystemErrorText(uint32_t Code) {
  char Buffer[512];
  const DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code,
                                      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), Buffer, sizeof Buffer, nullptr);
  std::string Text(Buffer, Length);
  // Trailing line breaks, spaces and the full stop go; a code the system cannot describe yields an
  // empty string.
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' ' || Text.back() == '.'))
    Text.pop_back();
  return Text;
}

}  // namespace platform
