/*
 * Gathers every output file of a run into one list and writes them with a single call to
 * WriteFilesTogether, after any "-" export has gone to standard output. When Sweep is false the
 * export comes from the first result alone; otherwise it comes from the sweep of all results and
 * the left-out ones. The JSON text is built whenever a file or JsonOut wants it. The summary and
 * each run's logs join the same list, whose writers refer to locals here, so the write happens
 * before the function returns.
 */
#include "Outputs.h"

#include <cstdio>
#include <optional>

#include "engine/files/FileSet.h"
#include "engine/files/LogFiles.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

void ToStandardOutput(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

// A path that goes to a file: "-" (standard output) and "" (none) write no file.
std::string FilePath(const std::string& Path) { return Path == "-" ? std::string() : Path; }

}  // namespace

std::vector<std::string> WriteOutputs(const TOutputPaths& Paths, const TMeasurement& M, bool Sweep,
                                      const TBenchmarkResult* Compared, const TBaseline* Baseline,
                                      const TComparisonTexts& Comparison, std::string* JsonOut) {
  // Everything below must live until the files are written: the files refer to it.
  std::vector<TFileToWrite> Files;
  if (!Paths.Summary.empty())
    Files.push_back({Paths.Summary, [&Comparison](const auto& Sink) { Sink(Comparison.Markdown); }});
  std::string Json;
  // A path of "-" becomes "" here, so ExportFiles and SweepFiles make no file for it; standard
  // output is written directly below instead.
  const TExportPaths ToFiles{FilePath(Paths.Csv), FilePath(Paths.Json)};
  std::optional<TExportedRun> Run;
  std::vector<TExportedRun> Repeats;
  TSweepExport Ran;
  const bool JsonWanted = !Paths.Json.empty() || JsonOut != nullptr;
  if (JsonWanted || !Paths.Csv.empty()) {
    if (!Sweep) {
      const TBenchmarkResult& R = M.Results.front();
      Run = ExportedRun(R);
      Repeats = ExportedRepeats(R);
      if (JsonWanted)
        Json = ExportJson(*Run, Repeats, platform::MeasureClock(), platform::ReadSystemInfo(),
                          Compared == &R ? Baseline : nullptr);
      if (!Json.empty() && !Comparison.Json.empty()) Json = WithComparison(Json, Comparison.Json);
      if (Paths.Csv == "-") WriteCsv(*Run, Repeats, ToStandardOutput);
      for (TFileToWrite& File : ExportFiles(ToFiles, *Run, Repeats, Json)) Files.push_back(std::move(File));
    } else {
      Ran = SweepOf(M.Results, M.LeftOut);
      if (JsonWanted) Json = SweepJsonWith(Ran, Comparison.Json);
      for (TFileToWrite& File : SweepFiles(ToFiles, Ran, Json)) Files.push_back(std::move(File));
    }
    if (Paths.Json == "-") ToStandardOutput(Json);
    // Flushed so that text sent to standard output is out before any file is written.
    std::fflush(stdout);
  }
  if (!Paths.Logs.empty())
    for (const TBenchmarkResult& R : M.Results)
      for (const TbufType& Rec : R.Runs) AddLogFiles(Rec, Paths.Logs, Files);
  std::vector<std::string> Written;
  // Paths are taken before the write, so the list returned names every file in the set that
  // WriteFilesTogether writes all or none of.
  for (const TFileToWrite& File : Files) Written.push_back(File.Path);
  if (!Files.empty()) WriteFilesTogether(Files);
  if (JsonOut != nullptr) *JsonOut = std::move(Json);
  return Written;
}
