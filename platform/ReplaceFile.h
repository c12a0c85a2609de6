#pragma once
// A file written whole under a temporary name in its folder, flushed to the disk, then renamed
// over its final name, so that the name holds the old file or the new one and is never missing.
// Each call gives what the C library gives (a descriptor, a count, 0, or -1) with errno set on
// failure, so callers can describe the error with strerror.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A new file, open for writing only, held as in use from its creation for as long as it stays open
// (see RemoveIfAbandoned), its rename by MoveIntoPlace included; fails (EEXIST) if the name is
// taken. Not inherited by children.
int CreateTemporaryFile(const std::string& Path) noexcept;
// Writes at most Size bytes; the count written, or -1.
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept;
// Everything written reaches the disk: 0, or -1.
int SyncFile(int Fd) noexcept;
int CloseFile(int Fd) noexcept;
// Renames From to To, replacing a file of that name in one step: 0, or -1. From may be open (and is,
// for a file of CreateTemporaryFile, until it has its final name).
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept;
// The folder's entries (renames in it) reach the disk: 0, or -1. Nothing to do on Windows, whose
// rename returns only when it is on the disk.
int SyncFolder(const std::string& Folder) noexcept;
void RemoveFile(const std::string& Path) noexcept;
// Removes a temporary file that no process holds open any more: one whose writer was killed. A file
// whose writer is alive, even between its last write and its rename, stays.
void RemoveIfAbandoned(const std::string& Path) noexcept;
// What names one folder however its path is spelt, comparable between processes: the order in
// which folders are locked. "" when the folder cannot be found.
std::string FolderIdentity(const std::string& Folder);
// Waits until no other save holds the folder of that identity and holds it: renames into it then
// come from one save at a time, so two saves of a set of files under the same names leave one
// save's set whole. Released by UnlockFolder or when the process ends, however it ends. -1 when
// it cannot be held (the save goes on without it).
std::intptr_t LockFolder(const std::string& Folder, const std::string& Identity) noexcept;
void UnlockFolder(std::intptr_t Lock) noexcept;
// The names in a folder (not "." or ".."); empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& Folder);
// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& Path);
// What a path names: a regular file (through links), something else such as a folder, or, where
// the system cannot say, nothing.
enum class TPathKind { None, File, Other };
TPathKind PathKind(const std::string& Path) noexcept;
// This process's id (temporary names of concurrent programs differ).
unsigned long ProcessId() noexcept;

}  // namespace platform
