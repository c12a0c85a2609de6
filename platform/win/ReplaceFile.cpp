#include "ReplaceFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>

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

// The writer's handle shares only deletion, which its own rename needs; a clean-up that asks for the
// file alone (RemoveIfAbandoned) is refused for as long as the writer has it open, its rename
// included, and once the writer has ended, however it ended, is granted.
int CreateTemporaryFile(const std::string& Path) noexcept {
  try {
    const HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
      const DWORD Error = GetLastError();
      errno = Error == ERROR_FILE_EXISTS || Error == ERROR_ALREADY_EXISTS ? EEXIST : ErrnoOf(Error);
      return -1;
    }
    const int Fd = _open_osfhandle(reinterpret_cast<intptr_t>(File), _O_WRONLY | _O_BINARY);
    if (Fd < 0) {
      CloseHandle(File);
      _wunlink(Wide(Path).c_str());
      errno = EMFILE;
    }
    return Fd;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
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
// Opened alone and deleted when closed: refused while a writer holds it.
void RemoveIfAbandoned(const std::string& Path) noexcept {
  try {
    const HANDLE File =
        CreateFileW(Wide(Path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
  } catch (...) {
  }
}
std::string FolderIdentity(const std::string& Folder) {
  char Full[MAX_PATH * 4];
  const DWORD Size = GetFullPathNameA(Folder.c_str(), sizeof Full, Full, nullptr);
  if (Size == 0 || Size >= sizeof Full || GetFileAttributesA(Full) == INVALID_FILE_ATTRIBUTES) return "";
  std::string Identity(Full, Size);
  while (Identity.size() > 3 && (Identity.back() == '\\' || Identity.back() == '/')) Identity.pop_back();
  CharLowerBuffA(Identity.data(), static_cast<DWORD>(Identity.size()));
  for (char& C : Identity)
    if (C == '\\') C = '/';
  return Identity;
}
// A named mutex per folder: a folder cannot be locked as a file is, and the system releases a
// mutex whose holder has ended (the wait then reports it abandoned, and holds it).
std::intptr_t LockFolder(const std::string&, const std::string& Identity) noexcept {
  try {
    const std::wstring Name = Wide("Local\\velmora-folder-" + Identity);
    const HANDLE Mutex = CreateMutexW(nullptr, FALSE, Name.size() < MAX_PATH ? Name.c_str() : nullptr);
    if (Mutex == nullptr) return -1;
    const DWORD Waited = WaitForSingleObject(Mutex, INFINITE);
    if (Waited != WAIT_OBJECT_0 && Waited != WAIT_ABANDONED) {
      CloseHandle(Mutex);
      return -1;
    }
    return reinterpret_cast<std::intptr_t>(Mutex);
  } catch (...) {
    return -1;
  }
}
void UnlockFolder(std::intptr_t Lock) noexcept {
  if (Lock == -1) return;
  const HANDLE Mutex = reinterpret_cast<HANDLE>(Lock);
  ReleaseMutex(Mutex);
  CloseHandle(Mutex);
}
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
