#include "Outputs.h"

#include <cstdio>

#include "engine/files/FileSet.h"
#include "engine/files/LogFiles.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

namespace {

void ToStandardOutput(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

// A path that goes to a file: "-" (standard output) and "" (none) write no file.
std::string FilePath(const std::string& Path) { return Path == "-" ? std::string() : Path; }

}  // namespace

std::vector<std::string> WriteExports(const TOutputPaths& Paths, const TMeasurement& M, bool Sweep,
                                      const TBenchmarkResult* Compared, const TBaseline* Baseline,
                                      const TComparisonTexts& Comparison, std::string* JsonOut) {
  std::vector<std::string> Written;
  if (Paths.Json.empty() && Paths.Csv.empty() && Paths.Summary.empty() && JsonOut == nullptr) return Written;
  const bool JsonWanted = !Paths.Json.empty() || JsonOut != nullptr;
  std::string Json;
  if (!Sweep) {
    std::vector<TFileToWrite> Beside;
    if (!Paths.Summary.empty()) {
      Beside.push_back({Paths.Summary, [&Comparison](const auto& Sink) { Sink(Comparison.Markdown); }});
      Written.push_back(Paths.Summary);
    }
    const TBenchmarkResult& R = M.Results.front();
    const TExportedRun Run = ExportedRun(R);
    const std::vector<TExportedRun> Repeats = ExportedRepeats(R);
    if (JsonWanted)
      Json = ExportJson(Run, Repeats, platform::MeasureClock(), platform::ReadSystemInfo(),
                        Compared == &R ? Baseline : nullptr);
    if (!Json.empty() && !Comparison.Json.empty()) Json = WithComparison(Json, Comparison.Json);
    if (Paths.Csv == "-") WriteCsv(Run, Repeats, ToStandardOutput);
    if (Paths.Json == "-") ToStandardOutput(Json);
    WriteExportFiles({FilePath(Paths.Csv), FilePath(Paths.Json)}, Run, Repeats, Json, Beside);
    if (!FilePath(Paths.Csv).empty()) Written.push_back(Paths.Csv);
    if (!FilePath(Paths.Json).empty()) Written.push_back(Paths.Json);
  } else {
    const TSweepExport Ran = SweepOf(M.Results, M.LeftOut);
    if (JsonWanted) Json = SweepJsonWith(Ran, Comparison.Json);
    if (Paths.Json == "-") ToStandardOutput(Json);
    Written =
        WriteSweepExport({FilePath(Paths.Csv), FilePath(Paths.Json)}, Paths.Summary, Ran, Json, Comparison.Markdown);
  }
  std::fflush(stdout);
  if (JsonOut != nullptr) *JsonOut = std::move(Json);
  return Written;
}

std::vector<std::string> WriteLogs(const TOutputPaths& Paths, const TMeasurement& M) {
  std::vector<std::string> Written;
  if (Paths.Logs.empty()) return Written;
  for (const TBenchmarkResult& R : M.Results)
    for (const TbufType& Rec : R.Runs)
      for (std::string& Path : SaveLogFiles(Rec, Paths.Logs)) Written.push_back(std::move(Path));
  return Written;
}
