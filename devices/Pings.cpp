#include "Pings.h"

#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "Devices.h"
#include "engine/Engine.h"
#include "platform/Counter.h"

namespace {

constexpr uint8_t EchoReplyType = 0;
constexpr uint8_t EchoRequestType = 8;

bool IsEchoReply(const TPingData& Data, const uint8_t* Message) noexcept {
  return Message[0] == EchoReplyType && Message[1] == 0 && Message[6] == Data.Request[6] &&
         Message[7] == Data.Request[7] &&
         (Data.Datagram || (Message[4] == Data.Request[4] && Message[5] == Data.Request[5]));
}

// A raw socket's datagram: the IPv4 header, then the message.
bool IsOurRawReply(const TPingData& Data, std::ptrdiff_t Length) noexcept {
  if (Length < 28 || (Data.Reply[0] >> 4) != 4) return false;
  const std::ptrdiff_t HeaderLength = (Data.Reply[0] & 0x0F) * 4;
  return HeaderLength >= 20 && Length == HeaderLength + 8 && IsEchoReply(Data, Data.Reply + HeaderLength);
}

#if !defined(_WIN32)
// The counter ticks in nanoseconds, so its readings convert straight to the timespec of ppoll.
static_assert(platform::CounterFrequency == 1'000'000'000);
constexpr int64_t TimeoutTicks = static_cast<int64_t>(PingTimeoutMs) * 1'000'000;

uint16_t SwapBytes(uint16_t Value) noexcept { return static_cast<uint16_t>(Value << 8 | Value >> 8); }

int MakeSocket(int Type) {
  if (Devices.PingOptions.MakeSocket) return Devices.PingOptions.MakeSocket(AF_INET, Type | SOCK_CLOEXEC, IPPROTO_ICMP);
  return ::socket(AF_INET, Type | SOCK_CLOEXEC, IPPROTO_ICMP);
}

// The error of the call that just failed; a failure that left errno at 0 must not read as success.
uint32_t LastError() noexcept { return errno != 0 ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EIO); }

// The answer to our request and nothing else: an echo reply from the destination carrying our
// identifier (the datagram socket's kernel already matched the identifier) and no data.
bool IsOurReply(const TPingData& Data, ssize_t Length, const sockaddr_in& From) noexcept {
  if (From.sin_family != AF_INET || From.sin_addr.s_addr != Data.Destination.sin_addr.s_addr) return false;
  if (Data.Datagram) return Length == 8 && IsEchoReply(Data, Data.Reply);
  return IsOurRawReply(Data, Length);
}
#endif

}  // namespace

uint16_t IcmpChecksum(const uint8_t* Buffer, std::size_t Length) noexcept {
  uint32_t Sum = 0;
  std::size_t I = 0;
  for (; I + 1 < Length; I += 2) Sum += static_cast<uint32_t>(Buffer[I]) | static_cast<uint32_t>(Buffer[I + 1]) << 8;
  if (I < Length) Sum += Buffer[I];
  Sum = (Sum >> 16) + (Sum & 0xFFFF);
  Sum += Sum >> 16;
  return static_cast<uint16_t>(~Sum & 0xFFFF);
}

void BuildEchoRequest(uint8_t (&Request)[8], uint16_t Identifier) noexcept {
  std::memset(Request, 0, sizeof Request);
  Request[0] = EchoRequestType;
  Request[4] = static_cast<uint8_t>(Identifier & 0xFF);
  Request[5] = static_cast<uint8_t>(Identifier >> 8);
  const uint16_t Checksum = IcmpChecksum(Request, sizeof Request);
  Request[2] = static_cast<uint8_t>(Checksum & 0xFF);
  Request[3] = static_cast<uint8_t>(Checksum >> 8);
}

#if defined(_WIN32)
uint32_t ResolveAddress(const std::string& Host) { return platform::ResolveIPv4(Host.c_str()); }

TPingData* OpenPing(const std::string& Host) {
  if (!Devices.PingOptions.RawAllowed) return nullptr;
  if (Devices.PingOptions.MakeSocket &&
      Devices.PingOptions.MakeSocket(2 /* AF_INET */, 3 /* SOCK_RAW */, 1 /* IPPROTO_ICMP */) < 0)
    return nullptr;
  const platform::TEchoSocket Socket = platform::OpenRawIcmpSocket(PingTimeoutMs);
  if (Socket == platform::NoEchoSocket) return nullptr;
  auto* Data = new TPingData;
  Data->Socket = Socket;
  Data->Identifier = static_cast<uint16_t>(RandomInt(65536));
  BuildEchoRequest(Data->Request, Data->Identifier);
  Data->Destination.sin_family = 2;  // AF_INET
  Data->Destination.sin_addr.s_addr = ResolveAddress(Host);
  return Data;
}

int ClosePing(TPingData* Data) {
  if (Data == nullptr) return 0;
  platform::CloseEchoSocket(Data->Socket);
  delete Data;
  return 0;
}

uint32_t PingOnce(TPingData& Data) {
  const uint32_t SendError =
      platform::SendDatagram(Data.Socket, Data.Request, sizeof Data.Request, Data.Destination.sin_addr.s_addr);
  if (SendError != 0) return SendError;
  // Our own request looped back, and every other ICMP message, is skipped within the limit.
  const int64_t Deadline = platform::ReadCounter() + platform::CounterFrequency * PingTimeoutMs / 1000;
  for (;;) {
    const int64_t Left = Deadline - platform::ReadCounter();
    const int64_t LeftMicroseconds = Left > 0 ? Left * 1'000'000 / platform::CounterFrequency : 0;
    uint32_t From = 0;
    uint32_t Error = 0;
    const int32_t Length =
        platform::ReceiveDatagram(Data.Socket, Data.Reply, sizeof Data.Reply, LeftMicroseconds, From, Error);
    if (Length < 0) return Error;
    if (From == Data.Destination.sin_addr.s_addr && IsOurRawReply(Data, Length)) return 0;
  }
}
#else
uint32_t ResolveAddress(const std::string& Host) {
  const in_addr_t Address = ::inet_addr(Host.c_str());
  if (Address != INADDR_NONE) return Address;
  addrinfo Hints{};
  Hints.ai_family = AF_INET;
  Hints.ai_socktype = SOCK_RAW;
  addrinfo* Found = nullptr;
  if (::getaddrinfo(Host.c_str(), nullptr, &Hints, &Found) != 0 || Found == nullptr) return INADDR_NONE;
  uint32_t Result = INADDR_NONE;
  if (Found->ai_addr != nullptr && Found->ai_family == AF_INET) {
    const uint32_t First = reinterpret_cast<const sockaddr_in*>(Found->ai_addr)->sin_addr.s_addr;
    if (First != 0) Result = First;
  }
  ::freeaddrinfo(Found);
  return Result;
}

TPingData* OpenPing(const std::string& Host) {
  bool Datagram = false;
  int Fd = Devices.PingOptions.RawAllowed ? MakeSocket(SOCK_RAW) : -1;
  if (Fd < 0 && Devices.PingOptions.DatagramAllowed) {
    Fd = MakeSocket(SOCK_DGRAM);
    Datagram = Fd >= 0;
  }
  if (Fd < 0) return nullptr;

  if (!Datagram) {
    // Spares the receive our own request looped back on 127.0.0.1 and every other ICMP type;
    // where the filter is refused, the reply check still skips them.
    icmp_filter Filter{};
    Filter.data = ~(1U << ICMP_ECHOREPLY);
    ::setsockopt(Fd, SOL_RAW, ICMP_FILTER, &Filter, sizeof Filter);
  }

  auto* Data = new TPingData;
  Data->Socket = Fd;
  Data->Datagram = Datagram;
  Data->Identifier = static_cast<uint16_t>(RandomInt(65536));
  if (Datagram) {
    // The kernel writes the socket's port, in network order, over the identifier field, which
    // holds ours low byte first: bind to that port, or to any free one when it is taken (or 0),
    // so that the request holds what goes on the wire.
    sockaddr_in Local{};
    Local.sin_family = AF_INET;
    Local.sin_port = htons(SwapBytes(Data->Identifier));
    if (::bind(Fd, reinterpret_cast<const sockaddr*>(&Local), sizeof Local) != 0) {
      Local.sin_port = 0;
      ::bind(Fd, reinterpret_cast<const sockaddr*>(&Local), sizeof Local);
    }
    socklen_t Length = sizeof Local;
    if (::getsockname(Fd, reinterpret_cast<sockaddr*>(&Local), &Length) == 0)
      Data->Identifier = SwapBytes(ntohs(Local.sin_port));
  }
  BuildEchoRequest(Data->Request, Data->Identifier);
  Data->Destination.sin_family = AF_INET;
  Data->Destination.sin_addr.s_addr = ResolveAddress(Host);
  return Data;
}

int ClosePing(TPingData* Data) {
  if (Data == nullptr) return 0;
  if (Data->Socket >= 0) ::close(Data->Socket);
  delete Data;
  return 0;
}

uint32_t PingOnce(TPingData& Data) {
  errno = 0;
  const ssize_t Sent = ::sendto(Data.Socket, Data.Request, sizeof Data.Request, 0,
                                reinterpret_cast<const sockaddr*>(&Data.Destination), sizeof Data.Destination);
  if (Sent != static_cast<ssize_t>(sizeof Data.Request)) return LastError();

  // Every wait runs against the deadline with ppoll, whose timer is not rounded up to the
  // kernel's tick as a socket receive time-out is: a lost answer costs the limit and no more.
  const int64_t Deadline = platform::ReadCounter() + TimeoutTicks;
  for (;;) {
    sockaddr_in From{};
    socklen_t FromLength = sizeof From;
    errno = 0;
    // MSG_TRUNC: a longer datagram reports its whole length and is not the answer.
    const ssize_t Length = ::recvfrom(Data.Socket, Data.Reply, sizeof Data.Reply, MSG_TRUNC | MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&From), &FromLength);
    if (Length >= 0) {
      if (IsOurReply(Data, Length, From)) return 0;
      continue;  // something else: look again, then wait out what is left of the limit
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return LastError();
    const int64_t Left = Deadline - platform::ReadCounter();
    if (Left <= 0) return EAGAIN;
    pollfd Poll{Data.Socket, POLLIN, 0};
    const timespec Wait{static_cast<time_t>(Left / 1'000'000'000), static_cast<long>(Left % 1'000'000'000)};
    const int Ready = ::ppoll(&Poll, 1, &Wait, nullptr);
    if (Ready < 0) return LastError();
    if (Ready == 0) return EAGAIN;
  }
}

#endif

uint32_t ProbeEthPing(int64_t& Start, int64_t& End) {
  if (Devices.PingData == nullptr) Devices.PingData = OpenPing(DefaultDeviceAddress);
  if (Devices.PingData == nullptr) return PingOpenFailed;
  Start = platform::ReadCounter();
  const uint32_t Status = PingOnce(*Devices.PingData);
  End = platform::ReadCounter();
  return Status;
}
