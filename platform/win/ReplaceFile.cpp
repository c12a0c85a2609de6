#include "ReplaceFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

namespace platform {

int CreateNewFile(const std::string& Path) noexcept {
  return _open(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept {
  const unsigned Chunk = Size > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(Size);
  return _write(Fd, Data, Chunk);
}
int SyncFile(int Fd) noexcept { return _commit(Fd); }
int CloseFile(int Fd) noexcept { return _close(Fd); }
// rename() on Windows refuses an existing target; MoveFileExA replaces it and returns only when
// the move has reached the disk.
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept {
  if (MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
  }
  return -1;
}
void RemoveFile(const std::string& Path) noexcept { _unlink(Path.c_str()); }
TPathKind PathKind(const std::string& Path) noexcept {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::None;
  return (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? TPathKind::Other : TPathKind::File;
}
unsigned long ProcessId() noexcept { return GetCurrentProcessId(); }

}  // namespace platform
