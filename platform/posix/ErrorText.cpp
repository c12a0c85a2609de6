#include "ErrorText.h"

#include <cstring>

namespace platform {

std::string SystemErrorText(uint32_t Code) {
  char Buffer[256];
  // The GNU strerror_r gives a pointer to the text, which may or may not be the buffer.
  const char* Text = strerror_r(static_cast<int>(Code), Buffer, sizeof Buffer);
  return Text != nullptr ? Text : "";
}

}  // namespace platform
