/*
 * Reads a histogram back from base64 text of HdrHistogram's V2 compressed form. It decodes the
 * base64, checks the compressed header's cookie and length, and inflates with zlib into a buffer
 * sized for the largest encoding this tool's bins allow. It then checks the V2 header against this
 * tool's settings and expands the ZigZag counts, where a negative number stands for that many
 * empty bins. Any mismatch gives no histogram rather than an exception.
 */
#include "engine/long/HdrDecoding.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "engine/long/Base64.h"

namespace {

// Reads Size bytes from At as a big-endian unsigned number; the callers check that the bytes exist
// before each read.
uint64_t ReadBigEndian(std::string_view Bytes, std::size_t At, int Size) {
  uint64_t Value = 0;
  for (int I = 0; I < Size; ++I)
    Value = (Value << 8) | static_cast<unsigned char>(Bytes[At + static_cast<std::size_t>(I)]);
  return Value;
}

// HdrHistogram's LEB128 variant (HdrEncoding.cpp); false past the end.
bool ReadZigZag(std::string_view Bytes, std::size_t& At, int64_t& Value) {
  uint64_t Bits = 0;
  // Up to eight bytes give seven bits each while their top bit is set; a ninth byte, if reached,
  // gives all eight of its bits.
  for (int Group = 0; Group < 9; ++Group) {
    if (At >= Bytes.size()) return false;
    const auto Byte = static_cast<unsigned char>(Bytes[At++]);
    if (Group == 8) {
      Bits |= static_cast<uint64_t>(Byte) << 56;
      break;
    }
    Bits |= static_cast<uint64_t>(Byte & 0x7F) << (7 * Group);
    if ((Byte & 0x80) == 0) break;
  }
  // Undoes ZigZag: bits 1 give -1, 2 give 1, and 3 give -2.
  Value = static_cast<int64_t>(Bits >> 1) ^ -static_cast<int64_t>(Bits & 1);
  return true;
}

}  // namespace

std::optional<TTickHistogram> DecodeHistogramText(std::string_view Text, int64_t Min, int64_t Max) {
  std::string Compressed;
  if (!FromBase64(Text, Compressed) || Compressed.size() < 8 || ReadBigEndian(Compressed, 0, 4) != 0x1c849314)
    return std::nullopt;
  const uint64_t Length = ReadBigEndian(Compressed, 4, 4);
  // The length after the 8-byte header must match exactly what remains.
  if (Length != Compressed.size() - 8) return std::nullopt;
  // The largest encoding of this tool's bins: 40 header bytes and at most 9 bytes for each bin up to 2^63.
  const std::size_t Largest = 40 + 9 * (TTickHistogram::IndexOf(INT64_MAX) + 1);
  // If the inflated data would be longer than this buffer, uncompress returns an error, so the
  // decode fails.
  std::string Plain(Largest, '\0');
  uLongf Size = static_cast<uLongf>(Plain.size());
  if (uncompress(reinterpret_cast<Bytef*>(Plain.data()), &Size, reinterpret_cast<const Bytef*>(Compressed.data() + 8),
                 static_cast<uLong>(Length)) != Z_OK ||
      Size < 40)
    return std::nullopt;
  Plain.resize(Size);
  // The header must give a payload length equal to what was inflated after its 40 bytes, an offset
  // of 0, this tool's significant digits and a lowest discernible value of 1. Bytes 24 to 40 are
  // not checked.
  if (ReadBigEndian(Plain, 0, 4) != 0x1c849313 || ReadBigEndian(Plain, 4, 4) != Size - 40 ||
      ReadBigEndian(Plain, 8, 4) != 0 || ReadBigEndian(Plain, 12, 4) != TTickHistogram::SignificantDigits ||
      ReadBigEndian(Plain, 16, 8) != 1)
    return std::nullopt;
  const std::string_view Payload = std::string_view(Plain).substr(40);
  std::vector<uint64_t> Counts;
  const std::size_t Bins = TTickHistogram::IndexOf(INT64_MAX) + 1;
  for (std::size_t At = 0; At < Payload.size();) {
    int64_t Value = 0;
    if (!ReadZigZag(Payload, At, Value)) return std::nullopt;
    if (Value < 0) {
      // A run of empty bins may not go past the last bin; with 3 bins left, -4 is refused.
      if (static_cast<uint64_t>(-Value) > Bins - Counts.size()) return std::nullopt;
      Counts.resize(Counts.size() + static_cast<std::size_t>(-Value), 0);
    } else {
      // A count past the last bin is refused.
      if (Counts.size() >= Bins) return std::nullopt;
      Counts.push_back(static_cast<uint64_t>(Value));
    }
  }
  // Min and Max come from beside the histogram and are checked only for their order.
  if (Min > Max) return std::nullopt;
  return TTickHistogram::FromCounts(std::move(Counts), Min, Max);
}
