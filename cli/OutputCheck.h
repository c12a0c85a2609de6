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
