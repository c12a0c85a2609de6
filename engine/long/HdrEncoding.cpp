#include "engine/long/HdrEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/long/Base64.h"

namespace {

constexpr uint32_t HdrV2Cookie = 0x1c849303 | 0x10;
constexpr uint32_t HdrV2CompressedCookie = 0x1c849304 | 0x10;

void PutBigEndian(std::string& Out, uint64_t Value, int Bytes) {
  for (int I = Bytes - 1; I >= 0; --I) Out += static_cast<char>((Value >> (8 * I)) & 0xFF);
}

// HdrHistogram's variant of LEB128: up to eight groups of seven bits, then a ninth byte that
// carries the last eight bits whole.
void PutZigZag(std::string& Out, int64_t Value) {
  uint64_t Bits = (static_cast<uint64_t>(Value) << 1) ^ static_cast<uint64_t>(Value >> 63);
  for (int Group = 0; Group < 8; ++Group) {
    if ((Bits >> 7) == 0) {
      Out += static_cast<char>(Bits);
      return;
    }
    Out += static_cast<char>((Bits & 0x7F) | 0x80);
    Bits >>= 7;
  }
  Out += static_cast<char>(Bits & 0xFF);
}

std::string Uncompressed(const TTickHistogram& H) {
  const std::vector<uint64_t>& Counts = H.Counts();
  // The bins up to the maximum's; an empty histogram writes its single empty first bin.
  const std::size_t Used = std::min(Counts.size(), TTickHistogram::IndexOf(H.Max()) + 1);
  std::string Payload;
  if (Used == 0) PutZigZag(Payload, 0);
  for (std::size_t I = 0; I < Used;) {
    if (Counts[I] != 0) {
      PutZigZag(Payload, static_cast<int64_t>(std::min<uint64_t>(Counts[I], INT64_MAX)));
      ++I;
      continue;
    }
    int64_t Zeros = 0;
    while (I < Used && Counts[I] == 0) {
      ++Zeros;
      ++I;
    }
    PutZigZag(Payload, Zeros > 1 ? -Zeros : 0);
  }
  std::string Out;
  PutBigEndian(Out, HdrV2Cookie, 4);
  PutBigEndian(Out, Payload.size(), 4);
  PutBigEndian(Out, 0, 4);  // normalizing index offset
  PutBigEndian(Out, TTickHistogram::SignificantDigits, 4);
  PutBigEndian(Out, 1, 8);  // lowest discernible value
  // The highest trackable value sizes the reader's bins: the maximum, at least the smallest range
  // a reader accepts.
  PutBigEndian(Out, static_cast<uint64_t>(std::max<int64_t>(H.Max(), 2)), 8);
  const double Ratio = 1.0;  // integer to double conversion ratio
  uint64_t RatioBits = 0;
  std::memcpy(&RatioBits, &Ratio, sizeof Ratio);
  PutBigEndian(Out, RatioBits, 8);
  return Out + Payload;
}

}  // namespace

std::string CompressedHistogram(const TTickHistogram& Histogram) {
  const std::string Plain = Uncompressed(Histogram);
  uLongf Size = compressBound(static_cast<uLong>(Plain.size()));
  std::string Deflated(Size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(Deflated.data()), &Size, reinterpret_cast<const Bytef*>(Plain.data()),
                static_cast<uLong>(Plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("The histogram could not be compressed.");
  Deflated.resize(Size);
  std::string Out;
  PutBigEndian(Out, HdrV2CompressedCookie, 4);
  PutBigEndian(Out, Deflated.size(), 4);
  return Out + Deflated;
}

std::string CompressedHistogramText(const TTickHistogram& Histogram) { return Base64(CompressedHistogram(Histogram)); }
