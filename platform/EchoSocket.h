#pragma once
// The echo prober's socket: an IPv4 ICMP socket, raw or (POSIX only) the unprivileged datagram
// kind, and the name lookup, send, wait and receive of one echo pass.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

#if defined(_WIN32)
using TEchoSocket = uintptr_t;                                // a SOCKET
inline constexpr TEchoSocket NoEchoSocket = ~TEchoSocket{0};  // INVALID_SOCKET
#else
using TEchoSocket = int;  // a file descriptor
inline constexpr TEchoSocket NoEchoSocket = -1;
#endif

// Stands in for socket() where tests refuse a kind or hand over a socket of their own.
// POSIX: asked with (AF_INET, SOCK_RAW or SOCK_DGRAM, each with SOCK_CLOEXEC, IPPROTO_ICMP); its
// result is the socket, negative for none.
// Windows: asked with (AF_INET, SOCK_RAW, IPPROTO_ICMP) before the socket is made; a negative
// result refuses it, any other lets socket() make it.
using TSocketMaker = std::function<int(int Domain, int Type, int Protocol)>;

// A raw IPv4 ICMP socket, which receives ICMP datagrams with their IPv4 header; NoEchoSocket when
// it cannot be made (raw sockets need root or CAP_NET_RAW; on Windows an administrator). The
// receive time-out (SO_RCVTIMEO, milliseconds) is set and its result not examined: the waits run
// against the caller's deadline anyway. POSIX: an ICMP_FILTER spares the receive every type but
// echo replies (where the filter is refused, the caller's check still skips them). Windows: after
// Windows Sockets 2.2 is started, once for the process and never shut down (the process's end
// releases it).
TEchoSocket OpenRawIcmpSocket(uint32_t ReceiveTimeoutMs, const TSocketMaker& Make = {});

// The unprivileged ICMP datagram socket (Linux allows it to the groups in
// net.ipv4.ping_group_range): answers come without the IPv4 header, and the system hands over
// only replies that carry the socket's identifier. NoEchoSocket when it cannot be made; always on
// Windows, which has no such socket (Make is not asked there).
TEchoSocket OpenDatagramIcmpSocket(const TSocketMaker& Make = {});

// For a datagram socket, whose system writes the socket's port, in network order, over the
// identifier field of each request: binds the socket so that the field carries Wanted (low byte
// first, as the request holds it), or to any free port where that one is taken (or 0). Gives the
// identifier the requests then carry: Wanted where the bound port cannot be read back.
uint16_t BindEchoIdentifier(TEchoSocket Socket, uint16_t Wanted) noexcept;

void CloseEchoSocket(TEchoSocket Socket) noexcept;

// inet_addr of the text; where that gives INADDR_NONE, the first IPv4 address of a name lookup,
// or INADDR_NONE when there is none or it is 0. Network byte order.
uint32_t ResolveIPv4(const char* Host) noexcept;

// One sendto (flags 0) of the whole buffer to the address, with an address length of 16. Gives 0
// when all of it went, else the error: errno (EIO for a failure without one), on Windows
// WSAGetLastError (WSAEMSGSIZE for a failure without one).
uint32_t SendDatagram(TEchoSocket Socket, const uint8_t* Data, std::size_t Size, uint32_t Address) noexcept;

// Receives one datagram into the buffer, waiting up to WaitMicroseconds for one to come, and puts
// its sender's IPv4 address in From (datagrams from anything but IPv4 are dropped unseen). Gives
// its length, or -1 with Error set: EAGAIN (Windows: WSAETIMEDOUT) when nothing came in time,
// else the failed call's errno (Windows: WSAGetLastError). A datagram longer than the buffer
// fills the buffer with its start and gives a length above Size: its whole length where the
// system tells it (a raw socket on POSIX), else Size + 1.
int32_t ReceiveDatagram(TEchoSocket Socket, uint8_t* Buffer, std::size_t Size, int64_t WaitMicroseconds, uint32_t& From,
                        uint32_t& Error) noexcept;

}  // namespace platform
