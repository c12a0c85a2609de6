#pragma once
// The user's desktop folder: XDG_DESKTOP_DIR of ~/.config/user-dirs.dirs, else ~/Desktop.
#include <string>

namespace platform {

// The folder's path without a trailing slash. Throws std::runtime_error with a clear text when
// the home folder is unknown or the desktop folder does not exist.
std::string DesktopPath();
// The same lookup for a given home folder (tests).
std::string DesktopPathIn(const std::string& Home);

}  // namespace platform
