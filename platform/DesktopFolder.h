#pragma once
// The user's desktop folder. Windows: the shell's desktop folder. Elsewhere: XDG_DESKTOP_DIR of
// ~/.config/user-dirs.dirs, else ~/Desktop.
#include <string>

namespace platform {

// Between a folder and a name in a path.
#if defined(_WIN32)
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// The folder's path without a trailing slash. Throws std::runtime_error with a clear text when
// the home folder is unknown or the desktop folder does not exist.
std::string DesktopPath();
#if !defined(_WIN32)
// The same lookup for a given home folder (tests).
std::string DesktopPathIn(const std::string& Home);
#endif

}  // namespace platform
