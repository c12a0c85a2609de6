/*
 * Commands of the results store for velmora-run. Each opens the store at a URL through
 * OpenResultsStore and turns an EStoreError into a line on standard error plus an exit status, an
 * EVelmoraError or a returned text. ImportExports adds the sessions of a folder's .json exports in
 * sorted order, and ListSessions prints one tab-separated line per session. TRunStore opens the
 * store once before a run and keeps whether that or a later store failed. Keep then adds the run's
 * export after the run.
 */
#include "StoreCommands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "ExitStatus.h"
#include "engine/Error.h"
#include "platform/DataFolder.h"
#include "store/ExportSessions.h"
#include "store/OpenStore.h"
#include "store/StoreError.h"
#include "store/StoreHistory.h"

namespace {

void SayOfStore(const std::string& Text) { std::fprintf(stderr, "velmora-run: %s\n", Text.c_str()); }

// Absent or empty text becomes "-", so no column of a listed line is blank.
std::string Or(const std::optional<std::string>& Text) { return Text && !Text->empty() ? *Text : "-"; }
std::string Ns(const std::optional<int64_t>& V) { return V ? std::to_string(*V) + " ns" : "-"; }

// Reads the whole file as bytes. A file that cannot be opened or breaks mid-read raises
// EStoreError, which ImportExports counts as a file left out.
std::string FileText(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw EStoreError("it cannot be read");
  std::ostringstream Text;
  Text << In.rdbuf();
  if (In.bad()) throw EStoreError("it cannot be read");
  return Text.str();
}

}  // namespace

std::string StoreUrl(const std::string& Given) {
  if (!Given.empty()) return Given;
  // With no URL, the store is velmora/results.sqlite under the user's data folder.
  // create_directories reports no error for a folder that already exists.
  const std::filesystem::path Folder = std::filesystem::path(platform::UserDataFolder()) / "velmora";
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  if (Error) throw std::runtime_error("the folder " + Folder.string() + " cannot be made: " + Error.message());
  return "sqlite:" + (Folder / "results.sqlite").string();
}

std::string StoreName(const std::string& Url) { return "the results store " + Url; }

int ListSessions(const std::string& Url, const std::string& Benchmark) {
  try {
    std::string Text;
    for (const TSessionLine& L : OpenResultsStore(Url)->Sessions(Benchmark)) {
      // Verdict column: "p99 " and the verdict, then the gate's outcome after "; " where both
      // exist, or "-" when neither does.
      std::string Verdict = L.Verdict ? "p99 " + *L.Verdict : "";
      if (L.GateOutcome) Verdict += (Verdict.empty() ? "" : "; ") + *L.GateOutcome;
      Text += L.StartedUtc + "\t" + L.Machine + "\t" + L.Benchmark + "\t" + L.Kind + "\t" + Or(L.LibrarySha256) +
              "\tp50 " + Ns(L.P50Ns) + "\tp99 " + Ns(L.P99Ns) + "\t" + Or(Verdict) + "\n";
    }
    std::fputs(Text.c_str(), stdout);
    std::fflush(stdout);
    return ExitMeasured;
  } catch (const EStoreError& E) {
    SayOfStore(StoreName(Url) + " cannot be read: " + E.what() + ".");
    return ExitNotStored;
  }
}

int ImportExports(const std::string& Url, const std::string& Folder) {
  std::vector<std::filesystem::path> Files;
  std::error_code Error;
  // Only entries directly in Folder are taken, and only regular files with a .json extension. An
  // error while listing stops the loop and the command.
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    if (It->path().extension() == ".json" && It->is_regular_file()) Files.push_back(It->path());
  if (Error) {
    SayOfStore("the folder " + Folder + " cannot be listed: " + Error.message() + ".");
    return ExitCouldNotRun;
  }
  // Sorted, so exports are loaded in the order of their paths.
  std::sort(Files.begin(), Files.end());
  std::unique_ptr<TResultsStore> Store;
  try {
    Store = OpenResultsStore(Url);
  } catch (const EStoreError& E) {
    SayOfStore(StoreName(Url) + " cannot be reached: " + E.what() + ".");
    return ExitNotStored;
  }
  int Added = 0, Sessions = 0, Skipped = 0;
  for (const std::filesystem::path& Path : Files) {
    std::vector<TStoredSession> Read;
    try {
      // An export that cannot be read or parsed is left out and counted, and the import goes on
      // with the next file.
      Read = ExportSessions(FileText(Path), "");
    } catch (const EStoreError& E) {
      SayOfStore("left out " + Path.string() + ": " + E.what() + ".");
      ++Skipped;
      continue;
    }
    // A folder of exports loaded is taken as a history kept so far (--history store reads it).
    for (TStoredSession& S : Read) S.Recorded = true;
    try {
      // Add gives the number of sessions newly stored; the rest of Sessions is reported as already
      // stored. A store failure ends the import at that file.
      Added += Store->Add(Read);
      Sessions += static_cast<int>(Read.size());
    } catch (const EStoreError& E) {
      SayOfStore(StoreName(Url) + " could not take " + Path.string() + ": " + E.what() + ".");
      return ExitNotStored;
    }
  }
  // For example, 4 files with one left out and 10 sessions, of which 7 are new, read "imported 7
  // new sessions of 10 in 3 exports (3 already stored); left out 1 files."
  SayOfStore("imported " + std::to_string(Added) + " new sessions of " + std::to_string(Sessions) + " in " +
             std::to_string(Files.size() - static_cast<std::size_t>(Skipped)) + " exports (" +
             std::to_string(Sessions - Added) + " already stored); left out " + std::to_string(Skipped) + " files.");
  return ExitMeasured;
}

THistory StoreHistory(const std::string& Url, const std::string& Benchmark, int64_t NowUnixMs) {
  try {
    return ReadStoreHistory(*OpenResultsStore(Url), Benchmark, NowUnixMs);
  } catch (const EStoreError& E) {
    throw EVelmoraError(StoreName(Url) + " cannot be read as the history: " + E.what() + ".");
  }
}

std::string RecordInStore(const std::string& Url, const std::string& ExportJson, const std::string& Benchmark) {
  try {
    std::vector<TStoredSession> Sessions = ExportSessions(ExportJson, "");
    // Only the sessions of Benchmark are marked Recorded, so the export's other sessions are
    // stored without joining the history.
    for (TStoredSession& S : Sessions) S.Recorded = S.Benchmark == Benchmark;
    OpenResultsStore(Url)->Add(Sessions);
    return {};
  } catch (const EStoreError& E) {
    return E.what();
  }
}

TRunStore::TRunStore(const std::string& Url) : Url_(Url) {
  try {
    Store_ = OpenResultsStore(Url);
  } catch (const EStoreError& E) {
    // Store_ stays empty, so Keep stores nothing and returns false, and Failed() reports true.
    Failed_ = true;
    SayOfStore(StoreName(Url) + " cannot be reached: " + E.what() + "; the run goes on and writes its files.");
  }
}

TRunStore::~TRunStore() = default;

bool TRunStore::Keep(const std::string& ExportJson) {
  if (!Store_) return false;
  try {
    // Added counts the sessions the store newly took, and the message is singular only for exactly
    // one.
    const int Added = Store_->Add(ExportSessions(ExportJson, ""));
    SayOfStore("stored " + std::to_string(Added) + (Added == 1 ? " session in " : " sessions in ") + StoreName(Url_) +
               ".");
    return true;
  } catch (const EStoreError& E) {
    Failed_ = true;
    SayOfStore(StoreName(Url_) + " could not store the run: " + E.what() + "; its files are written.");
    return false;
  }
}
