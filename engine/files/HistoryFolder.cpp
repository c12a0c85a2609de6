/*
 * Loads one benchmark's sessions from a history folder and records new sessions into it.
 * ReadHistory lists the .json files and sets aside unreadable, irregular or oversized ones. It
 * skips files whose first bytes name another benchmark without parsing them, reads the rest with
 * ReadExport, and keeps those that match. KeepEachSessionOnce then orders them by start time, sets
 * aside sessions that started after now, and drops repeats of one session. RecordSession writes a
 * session under a name built from the benchmark and its UTC start time, choosing a name that does
 * not yet exist.
 */
#include "engine/files/HistoryFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/Error.h"
#include "engine/IsoTime.h"
#include "engine/files/ExportReader.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/FileSet.h"
#include "engine/files/RunExport.h"

namespace {

std::string Lower(std::string Text) {
  // Each byte is passed as unsigned char, which std::tolower requires for bytes above 127.
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
  return Text;
}

// Names as they are compared on the command line: lower case, without "()".
std::string Comparable(const std::string& Name) {
  std::string Text = Lower(Name);
  // For example, "Sort()" and "SORT" both become "sort".
  if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "()") == 0) Text.resize(Text.size() - 2);
  return Text;
}

// The benchmark an export names in its first "benchmark" field within its first kilobytes (where the
// export writes it), or "" where it names none there: such a file is read in full.
std::string NamedBenchmark(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::string Head(4096, '\0');
  In.read(Head.data(), static_cast<std::streamsize>(Head.size()));
  // At most 4096 bytes are read, and a shorter file keeps only what gcount reports.
  Head.resize(static_cast<std::size_t>(In.gcount()));
  const std::size_t Key = Head.find("\"benchmark\"");
  if (Key == std::string::npos) return {};
  // Key + 11 steps past the 11 characters of "\"benchmark\"", quotes included.
  std::size_t At = Head.find_first_not_of(" \t\r\n", Key + 11);
  if (At == std::string::npos || Head[At] != ':') return {};
  At = Head.find_first_not_of(" \t\r\n", At + 1);
  if (At == std::string::npos || Head[At] != '"') return {};
  // A backslash skips the next character so that an escaped quote does not end the name. The
  // quoted text is then parsed as JSON to undo escapes. A name cut off at the 4096th byte gives
  // "", and the file is read in full.
  for (std::size_t End = At + 1; End < Head.size(); ++End) {
    if (Head[End] == '\\') {
      ++End;
      continue;
    }
    if (Head[End] != '"') continue;
    const nlohmann::json Name = nlohmann::json::parse(Head.substr(At, End - At + 1), nullptr, false);
    return Name.is_string() ? Name.get<std::string>() : std::string();
  }
  return {};
}

// What makes two files one session: where and when it started, and what it measured.
std::string SessionKey(const THistorySession& S) {
  // Files with an equal machine, start time, pass count and percentiles count as one session,
  // whatever their paths.
  std::string Key = S.Setup.Machine + "\n" + std::to_string(S.Run.Summary.StartedUnixMs) + "\n" +
                    std::to_string(S.Run.Summary.All.Passes);
  for (const double P : S.Run.Summary.All.Percentiles) Key += "\n" + std::to_string(P);
  return Key;
}

}  // namespace

THistory ReadHistory(const std::string& Folder, const std::string& Benchmark, int64_t NowUnixMs) {
  namespace fs = std::filesystem;
  THistory History;
  std::error_code Error;
  const fs::file_status Status = fs::status(Folder, Error);
  // A status error or a path that is not a directory both fail here, and exists() picks the
  // wording.
  if (Error || !fs::is_directory(Status))
    throw EVelmoraError("The history folder \"" + Folder + "\" " +
                        (fs::exists(Status) ? "is no folder" : "does not exist") +
                        ": make it (mkdir -p) and keep it between jobs.");
  std::vector<std::string> Paths;
  // A listing error ends the loop and is thrown below, which discards whatever was collected.
  for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    const fs::path& P = It->path();
    // The extension is compared without case, so ".JSON" counts.
    if (Lower(P.extension().string()) != ".json") continue;
    std::error_code EntryError;
    const bool Regular = It->is_regular_file(EntryError);
    if (EntryError) {
      History.Unread.push_back(P.string() + ": " + EntryError.message());
      continue;
    }
    // Entries that are not regular files, such as a folder named "x.json", are skipped without a
    // note.
    if (!Regular) continue;
    const std::uintmax_t Size = fs::file_size(P, EntryError);
    if (EntryError) {
      History.Unread.push_back(P.string() + ": " + EntryError.message());
    } else if (Size > static_cast<std::uintmax_t>(MaxHistoryFileBytes)) {
      History.Unread.push_back(P.string() + ": too big for a session (" + std::to_string(Size) + " bytes)");
    } else {
      Paths.push_back(P.string());
    }
  }
  if (Error) throw EVelmoraError("Cannot list the history folder \"" + Folder + "\": " + Error.message() + ".");
  // Sorting keeps the reading order, and so the order of Unread, independent of directory order.
  std::sort(Paths.begin(), Paths.end());
  for (const std::string& Path : Paths) {
    try {
      const std::string Named = NamedBenchmark(Path);
      // The quick check acts only when the head names a benchmark; otherwise the file is parsed.
      if (!Named.empty() && Comparable(Named) != Comparable(Benchmark)) continue;
      TExport Read = ReadExport(Path);
      THistorySession Session{Path, std::move(Read.Baseline), std::move(Read.Setup)};
      // The parsed name is checked again, because the first "benchmark" in the head need not be
      // the top-level one.
      if (Comparable(Session.Run.Summary.Name) != Comparable(Benchmark)) continue;
      History.Sessions.push_back(std::move(Session));
    } catch (const std::exception& E) {
      History.Unread.push_back(E.what());
    }
  }
  KeepEachSessionOnce(History, NowUnixMs);
  return History;
}

void KeepEachSessionOnce(THistory& History, int64_t NowUnixMs) {
  // Ordering by start time and then by path keeps the earliest copy of a session, or on ties the
  // lowest path; later copies are listed against it.
  std::sort(History.Sessions.begin(), History.Sessions.end(), [](const THistorySession& A, const THistorySession& B) {
    if (A.Run.Summary.StartedUnixMs != B.Run.Summary.StartedUnixMs)
      return A.Run.Summary.StartedUnixMs < B.Run.Summary.StartedUnixMs;
    return A.Path < B.Path;
  });
  std::vector<THistorySession> Kept;
  std::vector<std::string> Keys;
  for (THistorySession& S : History.Sessions) {
    // Sessions that started in the future are set aside before the duplicate check, so they never
    // become keys.
    if (S.Run.Summary.StartedUnixMs > NowUnixMs) {
      History.Future.push_back(S.Path + " (started " + IsoLocalTime(S.Run.Summary.StartedUnixMs) + ")");
      continue;
    }
    const std::string Key = SessionKey(S);
    const auto Same = std::find(Keys.begin(), Keys.end(), Key);
    if (Same != Keys.end()) {
      History.Duplicates.push_back(S.Path + " (the session of " +
                                   Kept[static_cast<std::size_t>(Same - Keys.begin())].Path + ")");
      continue;
    }
    Keys.push_back(Key);
    // S is moved only after its key is built; the moved-from entries are dropped when Sessions is
    // replaced.
    Kept.push_back(std::move(S));
  }
  History.Sessions = std::move(Kept);
}

std::string RecordSession(const std::string& Folder, const std::string& Benchmark, int64_t StartedUnixMs,
                          const std::string& Json) {
  std::string Stamp = IsoUtcSeconds(StartedUnixMs);
  // Removing '-' and ':' leaves a stamp fit for a file name.
  Stamp.erase(std::remove_if(Stamp.begin(), Stamp.end(), [](char C) { return C == '-' || C == ':'; }), Stamp.end());
  const std::string Base = (std::filesystem::path(Folder) / (SafeFileName(Benchmark) + "-" + Stamp)).string();
  std::string Path = Base + ".json";
  std::error_code Error;
  // Base.json is tried first, then Base-2.json, Base-3.json and so on. An error from exists()
  // returns false and stops at the current name.
  for (int N = 2; std::filesystem::exists(Path, Error); ++N) Path = Base + "-" + std::to_string(N) + ".json";
  // As a one-file set, a failure carries the plain message without a "None of" list.
  WriteFilesTogether({{Path, [&Json](const auto& Sink) { Sink(Json); }}});
  return Path;
}
