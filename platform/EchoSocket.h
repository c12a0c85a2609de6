#pragma once
// The echo prober's socket: a raw IPv4 ICMP socket through Windows Sockets. (On POSIX systems the
// prober in devices/Pings.cpp still makes its own socket calls, with its datagram fallback.)
#include <cstddef>
#include <cstdint>

namespace platform {

#if defined(_WIN32)
using TEchoSocket = uintptr_t;                                // a SOCKET
inline constexpr TEchoSocket NoEchoSocket = ~TEchoSocket{0};  // INVALID_SOCKET

// Windows Sockets 2.2, started once for the process on first use and never shut down (the
// process's end releases it). False when it cannot be started.
bool StartSockets() noexcept;

// socket(AF_INET, SOCK_RAW, IPPROTO_ICMP) after StartSockets; NoEchoSocket when either fails
// (no sockets, or raw sockets not allowed to the user). The receive time-out (SO_RCVTIMEO,
// milliseconds as a 4-byte integer) is set and its result not examined.
TEchoSocket OpenRawIcmpSocket(uint32_t ReceiveTimeoutMs) noexcept;
void CloseEchoSocket(TEchoSocket Socket) noexcept;

// inet_addr of the text; where that gives INADDR_NONE, the first address of gethostbyname, or
// INADDR_NONE when there is none or it is 0. Network byte order.
uint32_t ResolveIPv4(const char* Host) noexcept;

// One sendto (flags 0) of the whole buffer to the address, with an address length of 16. Gives 0
// when all of it went, else WSAGetLastError.
uint32_t SendDatagram(TEchoSocket Socket, const uint8_t* Data, std::size_t Size, uint32_t Address) noexcept;

// Waits up to WaitMicroseconds for a datagram and receives it with recvfrom (flags 0) into the
// buffer, its sender's address in From. Gives its length, or -1 with Error set: WSAGetLastError,
// WSAETIMEDOUT when nothing came in time, WSAEMSGSIZE for a datagram longer than the buffer.
int32_t ReceiveDatagram(TEchoSocket Socket, uint8_t* Buffer, std::size_t Size, int64_t WaitMicroseconds, uint32_t& From,
                        uint32_t& Error) noexcept;
#endif

}  // namespace platform
