#pragma once
// What a pass's status means. The probes give the device libraries' own codes unchanged, and a
// few codes of their own, which are the system's error codes of the design's platform.
#include <cstdint>
#include <string>

// The probes' own codes.
inline constexpr uint32_t StatusNoSerialPort = 6;     // ERROR_INVALID_HANDLE: no port is open
inline constexpr uint32_t StatusWriteFailed = 31;     // ERROR_GEN_FAILURE: a write failed without a code
inline constexpr uint32_t StatusProcNotFound = 127;   // ERROR_PROC_NOT_FOUND: the library lacks the call
inline constexpr uint32_t StatusNoEchoSocket = 1203;  // ERROR_NO_NET_OR_BAD_PATH: no echo socket opens

// Where a benchmark's statuses come from.
enum class TStatusKind {
  DeviceCall,   // a call into a device library: its result, or StatusProcNotFound
  SerialWrite,  // StatusNoSerialPort, StatusWriteFailed, or the write's system error
  Echo,         // StatusNoEchoSocket, the time-out, or a socket's system error
  None,         // the floor: nothing that can fail
};

// A short meaning of Status for a benchmark of the kind: "success", the probes' own words, the
// system's text for its errors, or "the device library's code N".
std::string StatusMeaning(TStatusKind Kind, uint32_t Status);
