#pragma once
// The files and folders a run will write, tried before its first pass, so that no run is wasted on a
// path that cannot be written.
#include <string>
#include <vector>

// "" when a file can be made in each file's folder (and the path is no folder) and each folder in
// Folders exists and takes a file; else what is wrong with the first that cannot. "" and "-" are
// skipped.
std::string OutputProblem(const std::vector<std::string>& Files, const std::vector<std::string>& Folders);

// Two paths that name one file (after "." and ".." and links are resolved).
bool SameFile(const std::string& A, const std::string& B);

// A file the run will write: what asks for it ("--json", "the CSV of NOP from --csv") and its path.
struct TOutputFile {
  std::string Source;
  std::string Path;
};
// "" when no two of Files name one file; else which two do, and the rule.
std::string SharedFileProblem(const std::vector<TOutputFile>& Files);
// "" when each of Files names a regular file or nothing yet; else why the first that does not cannot
// be written: a file is written whole under another name and renamed into place, which a folder, a
// device (/dev/null, /dev/full), a named pipe, a socket or standard output (/dev/stdout) is not.
std::string NotAFileProblem(const std::vector<TOutputFile>& Files);
