#include "ReplaceFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

namespace platform {

namespace {

int ErrnoOf(DWORD Error) noexcept {
  switch (Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// The narrow paths of this program are in the ANSI code page, as the C library's _open takes them.
std::wstring Wide(const std::string& Path) {
  const int Size = MultiByteToWideChar(CP_ACP, 0, Path.c_str(), -1, nullptr, 0);
  if (Size <= 0) return {};
  std::wstring Text(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Path.c_str(), -1, Text.data(), Size);
  Text.resize(static_cast<std::size_t>(Size - 1));
  return Text;
}

}  // namespace

// The C library opens files without sharing their deletion, so a temporary file cannot be removed
// while its writer has it open; once the writer has ended, however it ended, it can.
int CreateTemporaryFile(const std::string& Path) noexcept {
  return _open(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept {
  const unsigned Chunk = Size > INT_MAX ? static_cast<unsigned>(INT_MAX) : static_cast<unsigned>(Size);
  return _write(Fd, Data, Chunk);
}
int SyncFile(int Fd) noexcept { return _commit(Fd); }
int CloseFile(int Fd) noexcept { return _close(Fd); }
// rename() on Windows refuses an existing target; MoveFileExW replaces it in one step and returns
// only when the move has reached the disk.
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept {
  try {
    if (MoveFileExW(Wide(From).c_str(), Wide(To).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    errno = ErrnoOf(GetLastError());
  } catch (...) {
    errno = ENOMEM;
  }
  return -1;
}
int SyncFolder(const std::string&) noexcept { return 0; }
void RemoveFile(const std::string& Path) noexcept { _unlink(Path.c_str()); }
void RemoveIfAbandoned(const std::string& Path) noexcept { _unlink(Path.c_str()); }
std::vector<std::string> FolderNames(const std::string& Folder) {
  std::vector<std::string> Names;
  WIN32_FIND_DATAA Entry;
  const HANDLE Find = FindFirstFileA((Folder + "\\*").c_str(), &Entry);
  if (Find == INVALID_HANDLE_VALUE) return Names;
  do {
    const std::string Name = Entry.cFileName;
    if (Name != "." && Name != "..") Names.push_back(Name);
  } while (FindNextFileA(Find, &Entry));
  FindClose(Find);
  return Names;
}
std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.find_last_of("\\/");
  if (Slash == std::string::npos) return Path.size() >= 2 && Path[1] == ':' ? Path.substr(0, 2) : ".";
  // "C:\name" lies in the drive's root, "C:\", not in the drive's current folder "C:".
  if (Slash == 0 || (Slash == 2 && Path[1] == ':')) return Path.substr(0, Slash + 1);
  return Path.substr(0, Slash);
}
TPathKind PathKind(const std::string& Path) noexcept {
  const DWORD Attributes = GetFileAttributesA(Path.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) return TPathKind::None;
  return (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? TPathKind::Other : TPathKind::File;
}
unsigned long ProcessId() noexcept { return GetCurrentProcessId(); }

}  // namespace platform
