#pragma once
// The user's folder for a program's own data. Linux: $XDG_DATA_HOME, else ~/.local/share.
// (Windows has none yet: its build has no results store.)
#include <string>

namespace platform {

// The folder's path without a trailing separator; nothing is created. Throws std::runtime_error
// with a clear text when the home folder is unknown.
std::string UserDataFolder();

}  // namespace platform
