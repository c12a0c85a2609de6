#pragma once
// A file written whole under a temporary name in its folder, flushed to the disk, then renamed
// over its final name, so that the name holds the old file or the new one and is never missing.
// Each call gives what the C library gives (a descriptor, a count, 0, or -1) with errno set on
// failure, so callers can describe the error with strerror.
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A new file, open for writing only, held as in use for as long as it stays open (see
// RemoveIfAbandoned); fails (EEXIST) if the name is taken. Not inherited by children.
int CreateTemporaryFile(const std::string& Path) noexcept;
// Writes at most Size bytes; the count written, or -1.
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept;
// Everything written reaches the disk: 0, or -1.
int SyncFile(int Fd) noexcept;
int CloseFile(int Fd) noexcept;
// Renames From to To, replacing a file of that name in one step: 0, or -1.
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept;
// The folder's entries (renames in it) reach the disk: 0, or -1. Nothing to do on Windows, whose
// rename returns only when it is on the disk.
int SyncFolder(const std::string& Folder) noexcept;
void RemoveFile(const std::string& Path) noexcept;
// Removes a temporary file that no process holds open any more: one whose writer was killed.
void RemoveIfAbandoned(const std::string& Path) noexcept;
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
