#pragma once
// A file written whole under a temporary name, flushed to the disk, then put in place of its final
// name in one step. Each call gives what the C library gives (a descriptor, a count, 0, or -1) with
// errno set on failure, so callers can describe the error with strerror.
#include <cstddef>
#include <string>

namespace platform {

// A new file, open for writing only; fails (EEXIST) if the name is taken. Not inherited by children.
int CreateNewFile(const std::string& Path) noexcept;
// Writes at most Size bytes; the count written, or -1.
long WriteToFile(int Fd, const char* Data, std::size_t Size) noexcept;
// Everything written reaches the disk: 0, or -1.
int SyncFile(int Fd) noexcept;
int CloseFile(int Fd) noexcept;
// Renames From to To, replacing a file of that name in one step: 0, or -1.
int MoveIntoPlace(const std::string& From, const std::string& To) noexcept;
void RemoveFile(const std::string& Path) noexcept;
// What a path names: a regular file (through links), something else such as a folder, or, where
// the system cannot say, nothing.
enum class TPathKind { None, File, Other };
TPathKind PathKind(const std::string& Path) noexcept;
// This process's id (temporary names of concurrent programs differ).
unsigned long ProcessId() noexcept;

}  // namespace platform
