/*
 * Encodes and decodes standard base64 with '=' padding. Encoding packs three bytes at a time into
 * a 24-bit group and writes four six-bit digits. Decoding reverses this four characters at a time
 * and accepts padding only in the last group.
 */
#include "engine/long/Base64.h"

#include <cstdint>

namespace {

constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char C) noexcept {
  if (C >= 'A' && C <= 'Z') return C - 'A';
  if (C >= 'a' && C <= 'z') return C - 'a' + 26;
  if (C >= '0' && C <= '9') return C - '0' + 52;
  if (C == '+') return 62;
  if (C == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64(std::string_view Bytes) {
  std::string Text;
  // Four characters for each started group of three bytes, so four bytes reserve eight.
  Text.reserve((Bytes.size() + 2) / 3 * 4);
  for (std::size_t I = 0; I < Bytes.size(); I += 3) {
    const std::size_t Left = Bytes.size() - I;
    // The cast through unsigned char keeps bytes above 127 from sign-extending into the group.
    uint32_t Group = static_cast<uint32_t>(static_cast<unsigned char>(Bytes[I])) << 16;
    if (Left > 1) Group |= static_cast<uint32_t>(static_cast<unsigned char>(Bytes[I + 1])) << 8;
    if (Left > 2) Group |= static_cast<unsigned char>(Bytes[I + 2]);
    Text += Base64Alphabet[(Group >> 18) & 63];
    Text += Base64Alphabet[(Group >> 12) & 63];
    // A short last group is padded: one byte left writes two digits and "==", two bytes write
    // three digits and "=".
    Text += Left > 1 ? Base64Alphabet[(Group >> 6) & 63] : '=';
    Text += Left > 2 ? Base64Alphabet[Group & 63] : '=';
  }
  return Text;
}

bool FromBase64(std::string_view Text, std::string& Bytes) {
  Bytes.clear();
  // A length that is not a multiple of four is refused; the empty text decodes to no bytes and
  // returns true.
  if (Text.size() % 4 != 0) return false;
  for (std::size_t I = 0; I < Text.size(); I += 4) {
    const bool Last = I + 4 == Text.size();
    // Padding counts only in the last group; a '=' anywhere else fails as a digit.
    const int Pad = Last ? (Text[I + 3] == '=') + (Text[I + 2] == '=') : 0;
    // A '=' in the third place without one in the fourth, as in "ab=c", is refused.
    if (Pad == 1 && Text[I + 2] == '=') return false;
    uint32_t Group = 0;
    for (int J = 0; J < 4 - Pad; ++J) {
      const int Digit = Base64Digit(Text[I + static_cast<std::size_t>(J)]);
      if (Digit < 0) return false;
      Group |= static_cast<uint32_t>(Digit) << (18 - 6 * J);
    }
    Bytes += static_cast<char>((Group >> 16) & 0xFF);
    // Two pads yield one byte, one pad yields two, and no pad yields three.
    if (Pad < 2) Bytes += static_cast<char>((Group >> 8) & 0xFF);
    if (Pad < 1) Bytes += static_cast<char>(Group & 0xFF);
  }
  return true;
}
