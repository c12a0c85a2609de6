#pragma once
// The ICMP echo prober: one echo request to the Ethernet device's address per pass, one answer
// awaited for at most 100 ms.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/EchoSocket.h"

// The IPv4 socket address as sockets lay it out (sockaddr_in, 16 bytes), so that this header
// brings in no system header.
struct TIPv4SocketAddress {
  uint16_t sin_family = 0;
  uint16_t sin_port = 0;
  struct {
    uint32_t s_addr = 0;
  } sin_addr;
  uint8_t sin_zero[8] = {};
};
using TPingSocket = platform::TEchoSocket;
inline constexpr TPingSocket NoPingSocket = platform::NoEchoSocket;

struct TPingData {
  TPingSocket Socket = NoPingSocket;
  TIPv4SocketAddress Destination{};
  uint8_t Request[8] = {};
  // Room for an IPv4 header with options and the 8-byte message; the answer to our request
  // carries no data, so anything longer is not it.
  uint8_t Reply[68] = {};
  // The unprivileged datagram socket: answers come without the IPv4 header, and the kernel
  // only hands over replies that carry the socket's identifier.
  bool Datagram = false;
  uint16_t Identifier = 0;  // as it goes on the wire
};

inline constexpr int PingTimeoutMs = 100;

// A new prober for Host, or nullptr when no socket can be made (then nothing is drawn from the
// random generator). An unresolvable host still opens, aimed at INADDR_NONE.
TPingData* OpenPing(const std::string& Host);
// Closes the socket and frees the record; gives 0.
int ClosePing(TPingData* Data);
// Sends the request once and waits for the echo reply from the destination with our identifier;
// other datagrams are skipped within the same time limit. Gives 0 or the failed call's errno
// (EAGAIN when nothing answered in time); on Windows WSAGetLastError's code (WSAETIMEDOUT when
// nothing answered in time).
uint32_t PingOnce(TPingData& Data);
// Dotted quad first, then a name lookup; INADDR_NONE when neither gives an address. Network order.
uint32_t ResolveAddress(const std::string& Host);
// The Internet checksum (RFC 1071) of Length bytes, the first byte of a pair the low one.
uint16_t IcmpChecksum(const uint8_t* Buffer, std::size_t Length) noexcept;
// The echo request for an identifier, checksum filled in.
void BuildEchoRequest(uint8_t (&Request)[8], uint16_t Identifier) noexcept;

// Probe of "ZUK_ addr ping": opens Devices.PingData on first use (StatusNoEchoSocket when it cannot, counters
// untouched), then times one PingOnce.
uint32_t ProbeEthPing(int64_t& Start, int64_t& End);
