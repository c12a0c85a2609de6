#include "EchoSocket.h"

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "Counter.h"

namespace platform {
namespace {

// The counter ticks in nanoseconds, so its readings convert straight to the timespec of ppoll.
static_assert(CounterFrequency == 1'000'000'000);

// The error of the call that just failed; a failure that left errno at 0 must not read as success.
uint32_t LastError() noexcept { return errno != 0 ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EIO); }

uint16_t SwapBytes(uint16_t Value) noexcept { return static_cast<uint16_t>(Value << 8 | Value >> 8); }

int MakeSocket(int Type, const TSocketMaker& Make) {
  if (Make) return Make(AF_INET, Type | SOCK_CLOEXEC, IPPROTO_ICMP);
  return ::socket(AF_INET, Type | SOCK_CLOEXEC, IPPROTO_ICMP);
}

}  // namespace

TEchoSocket OpenRawIcmpSocket(uint32_t ReceiveTimeoutMs, const TSocketMaker& Make) {
  const int Fd = MakeSocket(SOCK_RAW, Make);
  if (Fd < 0) return NoEchoSocket;
  const timeval Timeout{static_cast<time_t>(ReceiveTimeoutMs / 1000),
                        static_cast<suseconds_t>(ReceiveTimeoutMs % 1000) * 1000};
  (void)::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
  // Spares the receive our own request looped back on 127.0.0.1 and every other ICMP type.
  icmp_filter Filter{};
  Filter.data = ~(1U << ICMP_ECHOREPLY);
  (void)::setsockopt(Fd, SOL_RAW, ICMP_FILTER, &Filter, sizeof Filter);
  return Fd;
}

TEchoSocket OpenDatagramIcmpSocket(const TSocketMaker& Make) {
  const int Fd = MakeSocket(SOCK_DGRAM, Make);
  return Fd < 0 ? NoEchoSocket : Fd;
}

uint16_t BindEchoIdentifier(TEchoSocket Socket, uint16_t Wanted) noexcept {
  // The field holds the identifier low byte first and the port high byte first.
  sockaddr_in Local{};
  Local.sin_family = AF_INET;
  Local.sin_port = htons(SwapBytes(Wanted));
  if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Local), sizeof Local) != 0) {
    Local.sin_port = 0;
    ::bind(Socket, reinterpret_cast<const sockaddr*>(&Local), sizeof Local);
  }
  socklen_t Length = sizeof Local;
  if (::getsockname(Socket, reinterpret_cast<sockaddr*>(&Local), &Length) != 0) return Wanted;
  return SwapBytes(ntohs(Local.sin_port));
}

void CloseEchoSocket(TEchoSocket Socket) noexcept {
  if (Socket >= 0) ::close(Socket);
}

uint32_t ResolveIPv4(const char* Host) noexcept {
  const in_addr_t Address = ::inet_addr(Host);
  if (Address != INADDR_NONE) return Address;
  addrinfo Hints{};
  Hints.ai_family = AF_INET;
  Hints.ai_socktype = SOCK_RAW;
  addrinfo* Found = nullptr;
  if (::getaddrinfo(Host, nullptr, &Hints, &Found) != 0 || Found == nullptr) return INADDR_NONE;
  uint32_t Result = INADDR_NONE;
  if (Found->ai_addr != nullptr && Found->ai_family == AF_INET) {
    const uint32_t First = reinterpret_cast<const sockaddr_in*>(Found->ai_addr)->sin_addr.s_addr;
    if (First != 0) Result = First;
  }
  ::freeaddrinfo(Found);
  return Result;
}

uint32_t SendDatagram(TEchoSocket Socket, const uint8_t* Data, std::size_t Size, uint32_t Address) noexcept {
  sockaddr_in To{};
  To.sin_family = AF_INET;
  To.sin_addr.s_addr = Address;
  errno = 0;
  const ssize_t Sent = ::sendto(Socket, Data, Size, 0, reinterpret_cast<const sockaddr*>(&To), sizeof To);
  return Sent == static_cast<ssize_t>(Size) ? 0 : LastError();
}

int32_t ReceiveDatagram(TEchoSocket Socket, uint8_t* Buffer, std::size_t Size, int64_t WaitMicroseconds, uint32_t& From,
                        uint32_t& Error) noexcept {
  // The wait runs with ppoll, whose timer is not rounded up to the kernel's tick as a socket
  // receive time-out is: a wait that nothing ends costs its length and no more.
  const int64_t Until = ReadCounter() + (WaitMicroseconds > 0 ? WaitMicroseconds * 1000 : 0);
  for (;;) {
    sockaddr_in Sender{};
    iovec Part{Buffer, Size};
    msghdr Message{};
    Message.msg_name = &Sender;
    Message.msg_namelen = sizeof Sender;
    Message.msg_iov = &Part;
    Message.msg_iovlen = 1;
    errno = 0;
    // MSG_TRUNC: a raw socket gives a longer datagram's whole length; the datagram kind gives the
    // part it copied, and says it cut the datagram only in the flags.
    const ssize_t Length = ::recvmsg(Socket, &Message, MSG_TRUNC | MSG_DONTWAIT);
    if (Length >= 0) {
      if (Sender.sin_family != AF_INET) continue;
      From = Sender.sin_addr.s_addr;
      Error = 0;
      const bool Cut = (Message.msg_flags & MSG_TRUNC) != 0;
      return Cut && static_cast<std::size_t>(Length) <= Size ? static_cast<int32_t>(Size) + 1
                                                             : static_cast<int32_t>(Length);
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      Error = LastError();
      return -1;
    }
    const int64_t Left = Until - ReadCounter();
    if (Left <= 0) {
      Error = EAGAIN;
      return -1;
    }
    pollfd Poll{Socket, POLLIN, 0};
    const timespec Wait{static_cast<time_t>(Left / 1'000'000'000), static_cast<long>(Left % 1'000'000'000)};
    const int Ready = ::ppoll(&Poll, 1, &Wait, nullptr);
    if (Ready < 0) {
      Error = LastError();
      return -1;
    }
    if (Ready == 0) {
      Error = EAGAIN;
      return -1;
    }
  }
}

}  // namespace platform
