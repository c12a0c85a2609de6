#pragma once
// Files written whole before any takes its final name: each under a temporary name in its folder,
// flushed to the disk; only when every one is complete is each renamed over its final name, one
// rename per name, so that a name always holds either the file it held or the new one, never
// nothing and never a part. The folder is flushed after the renames. A process killed between two
// renames leaves the earlier names new and the later ones old (the export reader refuses such a
// pair as disagreeing); one killed before leaves only temporary files, which the next save in that
// folder removes.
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
// A failure before the renames (the write, a full disk, the flush) leaves every final name as it
// was; the text then says what failed and, for several files, that none was written. A failed
// rename says which files were replaced already and which were not written. A final name held by
// a folder or another non-file fails before anything is written.
// Each temporary file stays open, held against other saves' clean-up, until it has its final name;
// the renames of a set are made while its folders are held against other saves' renames, so that
// concurrent saves of the same names leave one save's set whole, never a mix.
void WriteFilesTogether(const std::vector<TFileToWrite>& Files);

// Whether Name is one of the temporary names these writes use: those the next save in the folder
// removes once their writer is gone.
bool IsTemporaryName(std::string_view Name) noexcept;
