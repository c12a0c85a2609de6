#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

int CreateNewFile(const std::string& Path) noexcept {
  return ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept { return ::write(Fd, Data, Size); }
int SyncFile(int Fd) noexcept { return ::fsync(Fd); }
int CloseFile(int Fd) noexcept { return ::close(Fd); }
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept {
  return std::rename(From.c_str(), To.c_str());
}
void RemoveFile(const std::string& Path) noexcept { ::unlink(Path.c_str()); }
TPathKind PathKind(const std::string& Path) noexcept {
  struct stat Info {};
  if (::stat(Path.c_str(), &Info) != 0) return TPathKind::None;
  return S_ISREG(Info.st_mode) ? TPathKind::File : TPathKind::Other;
}
unsigned long ProcessId() noexcept { return static_cast<unsigned long>(::getpid()); }

}  // namespace platform
