#pragma once
// What identifies a file that was measured (a device library): where it is, its size, when it was
// last written and its SHA-256, and on Windows the file version of its version resource.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct TFileIdentity {
  std::string Path;            // as given (a loader's resolved path where the loader chose the file)
  int64_t Size = 0;            // bytes
  int64_t ModifiedUnixMs = 0;  // the last write, milliseconds since 1970 (UTC)
  std::string Sha256;          // 64 lower-case hexadecimal digits
  std::string FileVersion;     // "1.2.3.4" from the version resource (Windows); empty elsewhere or without one
};

// The identity of the file at Path; nothing when it cannot be read whole (the reason in Why).
std::optional<TFileIdentity> ReadFileIdentity(const std::string& Path, std::string* Why = nullptr);

}  // namespace platform
