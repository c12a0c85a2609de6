#pragma once
// Files that appear together or not at all: each is written whole under a temporary name in its
// folder and flushed to the disk; only when every one is complete are they put in place, and a
// failure while putting them in place takes back the ones already placed, so that each final
// name again holds what it held before (an earlier file, or nothing).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TFileToWrite {
  std::string Path;
  // Writes the file's content through the sink it is handed, in as many pieces as it likes.
  std::function<void(const std::function<void(std::string_view)>& Sink)> Content;
};

// Throws std::runtime_error naming the file that failed ("Cannot write file "PATH". reason").
// A final name held by a folder or another non-file fails before anything is written.
void WriteFilesTogether(const std::vector<TFileToWrite>& Files);
