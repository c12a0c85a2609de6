#include "EchoSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {
namespace {

// Windows Sockets 2.2, started once for the process on first use and never shut down. False when
// it cannot be started.
bool StartSockets() noexcept {
  static const bool Started = [] {
    WSADATA Data{};
    return WSAStartup(MAKEWORD(2, 2), &Data) == 0;
  }();
  return Started;
}

}  // namespace

TEchoSocket OpenRawIcmpSocket(uint32_t ReceiveTimeoutMs, const TSocketMaker& Make) {
  if (Make && Make(AF_INET, SOCK_RAW, IPPROTO_ICMP) < 0) return NoEchoSocket;
  if (!StartSockets()) return NoEchoSocket;
  const SOCKET Socket = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (Socket == INVALID_SOCKET) return NoEchoSocket;
  const DWORD Timeout = ReceiveTimeoutMs;
  (void)setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&Timeout), sizeof Timeout);
  return Socket;
}

// Windows Sockets has no unprivileged ICMP socket.
TEchoSocket OpenDatagramIcmpSocket(const TSocketMaker&) { return NoEchoSocket; }

// Only datagram sockets rewrite the identifier, and there are none here.
uint16_t BindEchoIdentifier(TEchoSocket, uint16_t Wanted) noexcept { return Wanted; }

void CloseEchoSocket(TEchoSocket Socket) noexcept {
  if (Socket != NoEchoSocket) (void)closesocket(Socket);
}

uint32_t ResolveIPv4(const char* Host) noexcept {
  const unsigned long Address = inet_addr(Host);
  if (Address != INADDR_NONE) return Address;
  if (!StartSockets()) return INADDR_NONE;
  const hostent* Entry = gethostbyname(Host);
  if (Entry == nullptr || Entry->h_addrtype != AF_INET || Entry->h_addr_list == nullptr ||
      Entry->h_addr_list[0] == nullptr)
    return INADDR_NONE;
  in_addr First{};
  memcpy(&First, Entry->h_addr_list[0], sizeof First);
  return First.s_addr != 0 ? First.s_addr : INADDR_NONE;
}

uint32_t SendDatagram(TEchoSocket Socket, const uint8_t* Data, std::size_t Size, uint32_t Address) noexcept {
  sockaddr_in To{};
  To.sin_family = AF_INET;
  To.sin_addr.s_addr = Address;
  const int Sent = sendto(Socket, reinterpret_cast<const char*>(Data), static_cast<int>(Size), 0,
                          reinterpret_cast<const sockaddr*>(&To), sizeof To);
  if (Sent == static_cast<int>(Size)) return 0;
  const int Error = WSAGetLastError();
  return Error != 0 ? static_cast<uint32_t>(Error) : static_cast<uint32_t>(WSAEMSGSIZE);
}

int32_t ReceiveDatagram(TEchoSocket Socket, uint8_t* Buffer, std::size_t Size, int64_t WaitMicroseconds, uint32_t& From,
                        uint32_t& Error) noexcept {
  // The wait runs against the caller's deadline with select, not the receive time-out, which the
  // system rounds to its own timer.
  fd_set Readable;
  FD_ZERO(&Readable);
  FD_SET(Socket, &Readable);
  if (WaitMicroseconds < 0) WaitMicroseconds = 0;
  timeval Wait{static_cast<long>(WaitMicroseconds / 1'000'000), static_cast<long>(WaitMicroseconds % 1'000'000)};
  const int Ready = select(0, &Readable, nullptr, nullptr, &Wait);
  if (Ready == SOCKET_ERROR) {
    Error = static_cast<uint32_t>(WSAGetLastError());
    return -1;
  }
  if (Ready == 0) {
    Error = WSAETIMEDOUT;
    return -1;
  }
  sockaddr_in Sender{};
  int SenderLength = sizeof Sender;
  const int Length = recvfrom(Socket, reinterpret_cast<char*>(Buffer), static_cast<int>(Size), 0,
                              reinterpret_cast<sockaddr*>(&Sender), &SenderLength);
  if (Length == SOCKET_ERROR) {
    const int Failure = WSAGetLastError();
    // A longer datagram fills the buffer with its start and is gone; the caller tells it by its
    // length, as a receive with MSG_TRUNC would, so that it is skipped like any foreign datagram.
    if (Failure != WSAEMSGSIZE) {
      Error = static_cast<uint32_t>(Failure);
      return -1;
    }
    From = Sender.sin_addr.s_addr;
    Error = 0;
    return static_cast<int32_t>(Size) + 1;
  }
  From = Sender.sin_addr.s_addr;
  Error = 0;
  return Length;
}

}  // namespace platform
