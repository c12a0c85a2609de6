#include "engine/files/HistoryFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/Error.h"
#include "engine/files/ExportReader.h"

namespace {

std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
  return Text;
}

// Names as they are compared on the command line: lower case, without "()".
std::string Comparable(const std::string& Name) {
  std::string Text = Lower(Name);
  if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "()") == 0) Text.resize(Text.size() - 2);
  return Text;
}

}  // namespace

THistory ReadHistory(const std::string& Folder, const std::string& Benchmark) {
  THistory History;
  std::error_code Error;
  if (!std::filesystem::exists(Folder, Error)) return History;
  std::vector<std::string> Paths;
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    const std::filesystem::path& P = It->path();
    if (Lower(P.extension().string()) == ".json" && It->is_regular_file()) Paths.push_back(P.string());
  }
  if (Error) throw EVelmoraError("Cannot list the history folder \"" + Folder + "\": " + Error.message() + ".");
  for (const std::string& Path : Paths) {
    try {
      TExport Read = ReadExport(Path);
      THistorySession Session{Path, std::move(Read.Baseline), std::move(Read.Setup)};
      if (Comparable(Session.Run.Summary.Name) == Comparable(Benchmark)) History.Sessions.push_back(std::move(Session));
    } catch (const EVelmoraError& E) {
      History.Unread.push_back(E.what());
    }
  }
  std::sort(History.Sessions.begin(), History.Sessions.end(), [](const THistorySession& A, const THistorySession& B) {
    if (A.Run.Summary.StartedUnixMs != B.Run.Summary.StartedUnixMs)
      return A.Run.Summary.StartedUnixMs < B.Run.Summary.StartedUnixMs;
    return A.Path < B.Path;
  });
  return History;
}
