/*
 * Strips a path's final extension when it matches one of the given ones, comparing ASCII letters
 * without regard to case. The file name starts after the last separator, which is either slash on
 * Windows and only '/' elsewhere.
 */
#include "engine/files/TypedExtension.h"

namespace {

// ASCII only, whatever the C library's locale: the extensions compared are ASCII.
char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameLetters(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (Lower(A[I]) != Lower(B[I])) return false;
  return true;
}

}  // namespace

std::string WithoutTypedExtension(const std::string& Path, std::initializer_list<std::string_view> Extensions) {
#ifdef _WIN32
  const std::size_t Slash = Path.find_last_of("/\\");
#else
  const std::size_t Slash = Path.find_last_of('/');
#endif
  const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
  const std::size_t Dot = Path.find_last_of('.');
  // A dot that lies in a directory, or one that starts the name, leaves the path whole; in
  // "out/.csv" Dot equals NameStart, so nothing is stripped.
  if (Dot == std::string::npos || Dot <= NameStart) return Path;
  // The extension excludes the dot, so "a.CSV" gives "CSV", which matches "csv".
  const std::string_view Extension = std::string_view(Path).substr(Dot + 1);
  for (const std::string_view E : Extensions)
    if (SameLetters(Extension, E)) return Path.substr(0, Dot);
  return Path;
}
