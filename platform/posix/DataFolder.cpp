/*
 * Finds the user's data folder: XDG_DATA_HOME when it is absolute, else the home folder from HOME
 * or the password entry with ".local/share" appended; it throws when no home is known.
 */
#include "DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace platform {

std::string UserDataFolder() {
  // Only an absolute XDG_DATA_HOME counts, as the base directory rules say.
  if (const char* Xdg = std::getenv("XDG_DATA_HOME"); Xdg != nullptr && Xdg[0] == '/') return Xdg;
  std::string Home;
  if (const char* Env = std::getenv("HOME"); Env != nullptr && Env[0] != '\0') {
    Home = Env;
  } else if (const passwd* Entry = ::getpwuid(::getuid()); Entry != nullptr && Entry->pw_dir != nullptr) {
    Home = Entry->pw_dir;
  }
  if (Home.empty()) throw std::runtime_error("the user's data folder is unknown: HOME is not set");
  while (Home.size() > 1 && Home.back() == '/') Home.pop_back();
  // Trailing slashes were trimmed, so "/home/u/" gives "/home/u/.local/share"; a home of "/" stays
  // and gives "//.local/share".
  return Home + "/.local/share";
}

}  // namespace platform
