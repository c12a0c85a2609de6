// Guards ParsePassCount against accepting what is not a 32-bit decimal integer, rejecting one that
// is, a wrong value near the range ends, or a wrong error text: compared with std::from_chars.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/Error.h"
#include "engine/PassCount.h"

namespace {

// Leading blanks, then an optional '+' or '-', then decimal digits to the end, within int32.
std::optional<int32_t> Reference(const std::string& Text) {
  std::size_t I = Text.find_first_not_of(' ');
  if (I == std::string::npos) return std::nullopt;
  // from_chars takes a '-' itself but no '+'; after a '+' a further sign is not allowed.
  if (Text[I] == '+') {
    ++I;
    if (I < Text.size() && Text[I] == '-') return std::nullopt;
  }
  const char* First = Text.data() + I;
  const char* Last = Text.data() + Text.size();
  int32_t Value = 0;
  const auto [Ptr, Ec] = std::from_chars(First, Last, Value, 10);
  if (Ec != std::errc{} || Ptr != Last) return std::nullopt;
  return Value;
}

[[noreturn]] void Fail(const std::string& Text, const std::string& What) {
  std::fprintf(stderr, "input \"%s\" (%zu bytes): %s\n", Text.c_str(), Text.size(), What.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 64) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  const std::optional<int32_t> Want = Reference(Text);
  try {
    const int32_t Got = ParsePassCount(Text);
    if (!Want) Fail(Text, "accepted as " + std::to_string(Got) + ", the reference rejects it");
    if (Got != *Want) Fail(Text, "gave " + std::to_string(Got) + ", the reference " + std::to_string(*Want));
  } catch (const EVelmoraError& E) {
    if (Want) Fail(Text, "rejected (" + std::string(E.what()) + "), the reference gives " + std::to_string(*Want));
    // what() ends at the first NUL of the text, so both sides are compared as C strings.
    const std::string Expected = "'" + Text + "' is not a valid integer value";
    if (std::strcmp(E.what(), Expected.c_str()) != 0) Fail(Text, "error text \"" + std::string(E.what()) + "\"");
  }
  return 0;
}
