#include "ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {

// The writer holds an exclusive lock on its temporary file; the system drops it when the writer
// ends, however it ends, so a file that can be locked has no writer left.
int CreateTemporaryFile(const std::string& Path) noexcept {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (Fd < 0) return -1;
  struct stat Info {};
  // Another save may have found the file unlocked in the moment before the lock and removed it.
  if (::flock(Fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(Fd, &Info) != 0 || Info.st_nlink == 0) {
    const int Error = errno != 0 ? errno : EEXIST;
    ::close(Fd);
    errno = Info.st_nlink == 0 ? EEXIST : Error;
    return -1;
  }
  return Fd;
}
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept { return ::write(Fd, Data, Size); }
int SyncFile(int Fd) noexcept { return ::fsync(Fd); }
int CloseFile(int Fd) noexcept { return ::close(Fd); }
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept {
  return std::rename(From.c_str(), To.c_str());
}
int SyncFolder(const std::string& Folder) noexcept {
  const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return -1;
  // Some file systems cannot sync a folder (EINVAL); their renames need nothing more.
  const int Result = ::fsync(Fd) != 0 && errno != EINVAL ? -1 : 0;
  const int Error = errno;
  ::close(Fd);
  errno = Error;
  return Result;
}
void RemoveFile(const std::string& Path) noexcept { ::unlink(Path.c_str()); }
// The writer keeps its lock until the file has its final name; a file that can be locked has no
// writer. The name is removed only while it still names the file found unlocked.
void RemoveIfAbandoned(const std::string& Path) noexcept {
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return;
  struct stat Held {};
  struct stat Named {};
  if (::fstat(Fd, &Held) == 0 && S_ISREG(Held.st_mode) && ::flock(Fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(Path.c_str(), &Named) == 0 && Named.st_dev == Held.st_dev && Named.st_ino == Held.st_ino)
    ::unlink(Path.c_str());
  ::close(Fd);
}
std::string FolderIdentity(const std::string& Folder) {
  struct stat Info {};
  if (::stat(Folder.c_str(), &Info) != 0) return "";
  return std::to_string(static_cast<unsigned long long>(Info.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(Info.st_ino));
}
// A lock on the folder itself: nothing is added to it, and the system drops the lock with the
// process.
std::intptr_t LockFolder(const std::string& Folder, const std::string&) noexcept {
  const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return -1;
  while (::flock(Fd, LOCK_EX) != 0)
    if (errno != EINTR) {
      ::close(Fd);
      return -1;
    }
  return Fd;
}
void UnlockFolder(std::intptr_t Lock) noexcept {
  if (Lock >= 0) ::close(static_cast<int>(Lock));
}
std::vector<std::string> FolderNames(const std::string& Folder) {
  std::vector<std::string> Names;
  DIR* D = ::opendir(Folder.c_str());
  if (D == nullptr) return Names;
  while (const dirent* E = ::readdir(D)) {
    const std::string Name = E->d_name;
    if (Name != "." && Name != "..") Names.push_back(Name);
  }
  ::closedir(D);
  return Names;
}
std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}
TPathKind PathKind(const std::string& Path) noexcept {
  struct stat Info {};
  if (::stat(Path.c_str(), &Info) != 0) return TPathKind::None;
  return S_ISREG(Info.st_mode) ? TPathKind::File : TPathKind::Other;
}
unsigned long ProcessId() noexcept { return static_cast<unsigned long>(::getpid()); }

}  // namespace platform
