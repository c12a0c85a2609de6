/*
 * Finds the desktop folder. The XDG_DESKTOP_DIR line of user-dirs.dirs is used, with a leading
 * $HOME expanded, else Home/Desktop. The result must exist as a directory or it throws.
 * DesktopPath takes the home from HOME or the password entry.
 */
#include "DesktopFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace platform {

namespace {

// Reads XDG_DESKTOP_DIR="$HOME/..." from user-dirs.dirs; an empty result means none is set.
std::string XdgDesktop(const std::string& Home) {
  std::ifstream In(Home + "/.config/user-dirs.dirs");
  std::string Line;
  while (std::getline(In, Line)) {
    const std::string Key = "XDG_DESKTOP_DIR=";
    // A prefix test: lines with leading spaces or a comment sign do not match.
    if (Line.rfind(Key, 0) != 0) continue;
    std::string Value = Line.substr(Key.size());
    if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') Value = Value.substr(1, Value.size() - 2);
    // Only a leading "$HOME" expands, e.g. "$HOME/Desk" with home "/home/u" gives "/home/u/Desk".
    if (Value.rfind("$HOME", 0) == 0) Value = Home + Value.substr(5);
    // The first matching line decides; a relative value gives empty, and the caller then falls
    // back to Home/Desktop.
    if (Value.empty() || Value.front() != '/') return {};  // only absolute paths count
    return Value;
  }
  return {};
}

}  // namespace

std::string DesktopPathIn(const std::string& Home) {
  std::string Path = XdgDesktop(Home);
  if (Path.empty()) Path = Home + "/Desktop";
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  // stat follows symbolic links, so a link to a directory passes.
  struct stat St {};
  if (stat(Path.c_str(), &St) != 0 || !S_ISDIR(St.st_mode))
    throw std::runtime_error("The desktop folder \"" + Path + "\" does not exist: the log files were not saved.");
  return Path;
}

std::string DesktopPath() {
  std::string Home;
  if (const char* Env = std::getenv("HOME"); Env != nullptr && *Env != 0) Home = Env;
  // An empty HOME counts as unset.
  if (Home.empty())
    if (const passwd* Pw = getpwuid(getuid()); Pw != nullptr && Pw->pw_dir != nullptr) Home = Pw->pw_dir;
  if (Home.empty()) throw std::runtime_error("The desktop folder cannot be determined: no home folder is known.");
  return DesktopPathIn(Home);
}

}  // namespace platform
