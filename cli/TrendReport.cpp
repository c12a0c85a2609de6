/*
 * Writes the trend site for a results store. It reads the store's rows, copies the chart library
 * beside the pages, and groups the rows into series. It then builds every page and data file in
 * memory and makes the folder. Only files whose bytes differ from what is on disk are handed to
 * WriteFilesTogether. Each failure is reported on standard error and mapped to an exit status.
 */
#include "TrendReport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "ExitStatus.h"
#include "TrendPageScript.h"
#include "TrendPages.h"
#include "TrendSeries.h"
#include "engine/files/FileSet.h"
#include "store/OpenStore.h"
#include "store/StoreError.h"

namespace {

void SayOfReport(const std::string& Text) { std::fprintf(stderr, "velmora-run: %s\n", Text.c_str()); }

// The file's bytes, or nothing where it cannot be read.
std::optional<std::string> ReportFileText(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return std::nullopt;
  std::ostringstream Text;
  Text << In.rdbuf();
  if (In.bad()) return std::nullopt;
  return Text.str();
}

}  // namespace

int WriteReport(const std::string& Url, const std::string& Folder) {
  std::vector<TTrendRow> Rows;
  try {
    Rows = OpenResultsStore(Url)->TrendRows();
  } catch (const EStoreError& E) {
    SayOfReport("the results store " + Url + " cannot be read: " + E.what() + ".");
    return ExitNotStored;
  }
  const std::optional<std::string> ChartLibrary = ReportFileText(VELMORA_CHARTJS_PATH);
  if (!ChartLibrary) {
    SayOfReport(std::string("the chart library ") + VELMORA_CHARTJS_PATH +
                " cannot be read: install Debian's libjs-chart.js.");
    return ExitCouldNotRun;
  }
  const std::vector<TTrendSeries> Series = TrendSeriesOf(Rows);
  std::vector<std::pair<std::string, std::string>> Files = {
      {"chart.min.js", *ChartLibrary}, {"trend.js", TrendPageScript()}, {"index.html", TrendIndexPage(Series)}};
  int Regressions = 0;
  for (const TTrendSeries& S : Series) {
    Files.emplace_back(S.Id + ".html", TrendSeriesPage(S));
    Files.emplace_back(S.Id + ".js", TrendSeriesData(S));
    // Every slower change counts, so one session moving in both p50 and p99 adds two.
    for (const TTrendChange& C : S.Changes) Regressions += C.Slower() ? 1 : 0;
  }
  std::error_code Error;
  std::filesystem::create_directories(Folder, Error);
  if (Error) {
    SayOfReport("the folder " + Folder + " cannot be made: " + Error.message() + ".");
    return ExitCouldNotRun;
  }
  std::vector<TFileToWrite> Changed;
  for (const auto& [Name, Text] : Files) {
    const std::filesystem::path Path = std::filesystem::path(Folder) / Name;
    // An unreadable or missing file compares as nothing, so it is always written; identical
    // content is skipped.
    if (ReportFileText(Path) == Text) continue;
    // The lambda holds a reference into Files, which lives until this function returns, past
    // WriteFilesTogether.
    Changed.push_back({Path.string(), [&Content = Text](const auto& Sink) { Sink(Content); }});
  }
  try {
    WriteFilesTogether(Changed);
  } catch (const std::exception& E) {
    SayOfReport(E.what());
    return ExitCouldNotRun;
  }
  SayOfReport("wrote the trend page " + (std::filesystem::path(Folder) / "index.html").string() + ": " +
              std::to_string(Rows.size()) + " sessions in " + std::to_string(Series.size()) + " series, " +
              std::to_string(Regressions) + " regressions; " + std::to_string(Changed.size()) + " of " +
              std::to_string(Files.size()) + " files rewritten.");
  return ExitMeasured;
}
