#pragma once
// The system's own words for its error codes: errno values on POSIX systems, GetLastError and
// Windows Sockets codes on Windows.
#include <cerrno>
#include <cstdint>
#include <string>

namespace platform {

// The system's text for Code, without a trailing full stop or line break; "" when it has none.
std::string SystemErrorText(uint32_t Code);

// What a receive gives when nothing came in time: EAGAIN, or WSAETIMEDOUT on Windows.
#if defined(_WIN32)
inline constexpr uint32_t TimedOutCode = 10060;
#else
inline constexpr uint32_t TimedOutCode = EAGAIN;
#endif

}  // namespace platform
