#pragma once
// A real comma-decimal locale for the tests: de_DE.UTF-8, generated once with localedef from the
// system's locale sources (the "locales" package) into a folder next to the test binary, to be
// named by LOCPATH. Generation takes a lock, so that test processes running side by side make it
// once, and moves the finished locale into place, so that no process sees half of it.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#if defined(_WIN32)

namespace velmora_test {

// Windows carries its locales with the system: German (Germany) writes a decimal comma, and there
// is nothing to generate (the folder is only a name for LOCPATH, which nothing reads there).
inline constexpr const char* CommaLocaleName = "German_Germany.1252";

inline std::string CommaLocaleFolder(std::string& Why) {
  Why.clear();
  return ".";
}

// The environment calls the tests use, under their Windows names.
inline int setenv(const char* Name, const char* Value, int) { return _putenv_s(Name, Value); }
inline int unsetenv(const char* Name) { return _putenv_s(Name, ""); }

}  // namespace velmora_test

#else

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora_test {

inline constexpr const char* CommaLocaleName = "de_DE.UTF-8";

// The folder for LOCPATH, or "" with Why set when the locale cannot be made here.
inline std::string CommaLocaleFolder(std::string& Why) {
  namespace fs = std::filesystem;
  Why.clear();
  char Exe[PATH_MAX];
  const ssize_t Length = ::readlink("/proc/self/exe", Exe, sizeof Exe - 1);
  if (Length <= 0) {
    Why = "cannot find the test binary";
    return "";
  }
  Exe[Length] = 0;
  const fs::path Folder = fs::path(Exe).parent_path() / "locales";
  const fs::path Target = Folder / CommaLocaleName;
  if (fs::exists(Target / "LC_NUMERIC")) return Folder.string();

  std::error_code Error;
  fs::create_directories(Folder, Error);
  const int Lock = ::open((Folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (Lock < 0 || ::flock(Lock, LOCK_EX) != 0) {
    Why = "cannot lock " + Folder.string() + ": " + std::strerror(errno);
    if (Lock >= 0) ::close(Lock);
    return "";
  }
  if (!fs::exists(Target / "LC_NUMERIC")) {
    if (!fs::exists("/usr/share/i18n/locales/de_DE")) {
      Why = "the locale sources are missing (install the locales package)";
    } else {
      const fs::path Work = Folder / (".new-" + std::to_string(::getpid()));
      fs::remove_all(Work, Error);
      const std::string Command = "localedef -c -i de_DE -f UTF-8 '" + Work.string() + "' >/dev/null 2>&1";
      const int Status = std::system(Command.c_str());
      if (!fs::exists(Work / "LC_NUMERIC")) {
        Why = "localedef could not make " + std::string(CommaLocaleName) + " (status " + std::to_string(Status) + ")";
      } else {
        fs::rename(Work, Target, Error);
        if (Error) Why = "cannot move the generated locale into place: " + Error.message();
      }
      fs::remove_all(Work, Error);
    }
  }
  ::close(Lock);
  return Why.empty() ? Folder.string() : "";
}

}  // namespace velmora_test

#endif
