#include "DesktopFolder.h"

#include <windows.h>
// The shell header after the system header it builds on.
#include <shlobj.h>

#include <stdexcept>

namespace platform {

// The shell's special-folder lookup: CSIDL_DESKTOP, no owner window, the folder not created.
std::string DesktopPath() {
  char Buffer[MAX_PATH + 1] = {};  // 261 characters
  if (!SHGetSpecialFolderPathA(nullptr, Buffer, CSIDL_DESKTOP, FALSE))
    throw std::runtime_error("The desktop folder cannot be determined: the log files were not saved.");
  std::string Path(Buffer);  // up to the first zero character
  while (Path.size() > 3 && (Path.back() == '\\' || Path.back() == '/')) Path.pop_back();  // "C:\" stays
  if (Path.empty()) throw std::runtime_error("The desktop folder cannot be determined: the log files were not saved.");
  return Path;
}

}  // namespace platform
