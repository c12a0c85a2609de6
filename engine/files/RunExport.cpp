/*
 * Renders a run, a series of repeats or a sweep as CSV and JSON text, and gathers them into
 * TFileToWrite lists that WriteFilesTogether writes in one step. CSV rows are built in one reused
 * chunk and handed to the sink near each megabyte, so a long record never becomes one string. JSON
 * objects are ordered_json, so keys appear in the order they are set. Every writer lambda refers
 * to records, summaries or text that must outlive the write.
 */
#include "engine/files/RunExport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/FloatText.h"
#include "engine/IsoTime.h"
#include "engine/TickText.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/FileSet.h"
#include "engine/files/LibraryJson.h"
#include "engine/files/RunJsonParts.h"
#include "engine/files/TypedExtension.h"

namespace {

void AppendInt(std::string& Out, int64_t V) {
  char Buf[24];
  // 24 bytes hold any int64_t in decimal (at most 19 digits and a sign), so to_chars cannot run
  // out of room.
  const auto End = std::to_chars(Buf, Buf + sizeof Buf, V).ptr;
  Out.append(Buf, End);
}

void AppendUs(std::string& Out, double Us, int64_t TicksPerSecond) {
  char Buf[DurationTextMaxChars];
  // Three decimals and '.' as the separator, so the CSV reads the same under any decimal-separator
  // setting.
  Out.append(Buf, DurationTextTo(Buf, Us, TicksPerSecond, 3, '.'));
}

// A figure that is no whole count of ticks (a mean, a spread, the clock's floor), rounded to three
// decimals the way the details show it.
double Thousandths(double Value) {
  // Going through the text makes the JSON number match the three decimals shown, e.g. 12.34567
  // becomes 12.346.
  const std::string Text = FixedText(Value, 3, '.');
  double Rounded = 0.0;
  // If parsing fails, Rounded keeps its 0.0.
  std::from_chars(Text.data(), Text.data() + Text.size(), Rounded);  // whatever the C library's locale
  return Rounded;
}

// The rows of one run's record, each after Prefix (empty, or "<repeat>,"), into Chunk, handed to
// Out whenever it nears a megabyte.
void AppendCsvRows(const TExportedRun& Run, std::string_view Prefix, std::string& Chunk,
                   const std::function<void(std::string_view)>& Out) {
  const TbufType& Rec = *Run.Rec;
  const int64_t PerSecond = Run.Summary.TicksPerSecond;
  // When Consistent(Rec) is false no rows are written and the file holds only its header;
  // otherwise Results[I] is read in step with Passes[I].
  const std::size_t N = Consistent(Rec) ? Rec.Passes.size() : 0;
  for (std::size_t I = 0; I < N; ++I) {
    const TTimedPass& Pass = Rec.Passes[I];
    Chunk += Prefix;
    // The pass number restarts at 0 in each repeat; the repeat's own number is already in Prefix.
    AppendInt(Chunk, static_cast<int64_t>(I));
    Chunk += ',';
    // Every reading lies at or after the run's first; a probe that failed before reading the
    // counter left both readings at 0, which lies before it.
    if (Pass.Start >= 0.0) {
      AppendUs(Chunk, Pass.Start, PerSecond);
      Chunk += ',';
      AppendUs(Chunk, Pass.End, PerSecond);
    } else {
      // This comma closes the empty start and the next one closes the empty end, so such a row
      // reads e.g. 7,,,1200,0.
      Chunk += ',';
    }
    Chunk += ',';
    // Ticks become whole nanoseconds at the rate of the counter that timed this record.
    AppendInt(Chunk, DurationNanoseconds(Duration(Pass), PerSecond));
    Chunk += ',';
    AppendInt(Chunk, Rec.Results[I]);
    Chunk += '\n';
    // Hands the chunk on once it passes 1 MiB less 256 bytes, then starts it again from empty.
    if (Chunk.size() > (1 << 20) - 256) {
      Out(Chunk);
      Chunk.clear();
    }
  }
}

}  // namespace

void WriteCsv(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
              const std::function<void(std::string_view)>& Out) {
  // An interleaved run's side numbers its blocks, a series its repeats.
  std::string Chunk = Repeats.empty()    ? "pass,start_us,end_us,duration_ns,status\n"
                      : Run.Side.empty() ? "repeat,pass,start_us,end_us,duration_ns,status\n"
                                         : "block,pass,start_us,end_us,duration_ns,status\n";
  Chunk.reserve(1 << 20);
  // A series writes only its repeats' rows, never the pooled record's, so no pass is listed twice.
  if (Repeats.empty()) AppendCsvRows(Run, {}, Chunk, Out);
  for (std::size_t R = 0; R < Repeats.size(); ++R) {
    std::string Prefix;
    // Repeat R's rows start with "R,", e.g. "2,0,..." for the first pass of the third repeat.
    AppendInt(Prefix, static_cast<int64_t>(R));
    Prefix += ',';
    AppendCsvRows(Repeats[R], Prefix, Chunk, Out);
  }
  // The remainder, or the header alone when there were no rows.
  if (!Chunk.empty()) Out(Chunk);
}

namespace {

using TOrderedJson = nlohmann::ordered_json;

// Writes the figures shared by a run, each of its repeats and its baseline. With no passes, every
// figure key is still present as null, so readers always find the same keys.
void AddSummary(TOrderedJson& J, const TRunSummary& S) {
  J["benchmark"] = S.Name;
  J["passes"] = S.All.Passes;
  J["failed_passes"] = S.Failed;
  // A start of 0 stands for no known start and is written as null.
  J["started"] = S.StartedUnixMs != 0 ? TOrderedJson(IsoLocalTime(S.StartedUnixMs)) : TOrderedJson(nullptr);
  if (S.All.Passes > 0) {
    TOrderedJson Percentiles = TOrderedJson::object();
    for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
      Percentiles[PercentileKey(SummaryPercentiles[I])] = DurationNanoseconds(S.All.Percentiles[I], S.TicksPerSecond);
    J["percentiles_ns"] = std::move(Percentiles);
    TOrderedJson Intervals = TOrderedJson::object();
    for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
      const TInterval& Interval = S.All.Intervals[I];
      auto End = [&S](const std::optional<double>& Us) {
        // A missing end of an interval is written as null, so each pair always has two entries.
        return Us ? TOrderedJson(DurationNanoseconds(*Us, S.TicksPerSecond)) : TOrderedJson(nullptr);
      };
      Intervals[PercentileKey(SummaryPercentiles[I])] = TOrderedJson::array({End(Interval.Low), End(Interval.High)});
    }
    J["percentile_ci95_ns"] = std::move(Intervals);
    // Scaled by 1000 for the _ns keys and rounded to three decimals through Thousandths.
    J["mean_ns"] = Thousandths(S.All.Mean * 1000.0);
    J["stddev_ns"] = Thousandths(S.All.StdDev * 1000.0);
  } else {
    J["percentiles_ns"] = nullptr;
    J["percentile_ci95_ns"] = nullptr;
    J["mean_ns"] = nullptr;
    J["stddev_ns"] = nullptr;
  }
  TOrderedJson Statuses = TOrderedJson::object(), Meanings = TOrderedJson::object();
  // The status code, as text, keys both objects; if a code appears twice, the later entry's count
  // and meaning win.
  for (const TStatusCount& C : S.Statuses) {
    Statuses[std::to_string(C.Status)] = C.Count;
    Meanings[std::to_string(C.Status)] = C.Meaning;
  }
  J["statuses"] = std::move(Statuses);
  J["status_meanings"] = std::move(Meanings);
}

// Said only of a run whose passes ended before all of them ran (a call that crashed or did not
// return): why, and how many were asked for beside the ones measured.
void AddEarlyEnd(TOrderedJson& J, const TbufType& Rec) {
  if (!Rec.EarlyEnd.Ended()) return;
  J["ended_early"] = {{"reason", Rec.EarlyEnd.Reason},
                      {"passes_asked", Rec.EarlyEnd.PassesAsked},
                      {"passes_measured", Rec.Passes.size()}};
}

TOrderedJson Options(const TbufType& Rec) {
  return {{"high_priority_requested", Rec.HighPriority},
          {"high_priority_obtained", Rec.PriorityObtained},
          {"process_messages", Rec.ProcessMessages},
          {"random_delays", Rec.RandomDelays}};
}

// Builds the fields every export has at its top level: summary, options, clock, system, usage,
// early end and baseline.
TOrderedJson ExportObject(const TbufType& Rec, const TRunSummary& Summary, const platform::TClockInfo& Clock,
                          const platform::TSystemInfo& System, const TBaseline* Baseline) {
  TOrderedJson J = TOrderedJson::object();
  AddSummary(J, Summary);
  J["options"] = Options(Rec);
  J["clock"] = {{"source", Clock.Source},
                {"ticks_per_second", Clock.TicksPerSecond},
                {"resolution_ns", Clock.ResolutionNs},
                {"floor_ns", Thousandths(Clock.FloorNs)}};
  J["system"] = {{"host", System.Host},
                 {"machine", MachineName(System)},
                 {"kernel", System.Kernel},
                 {"cpu_model", System.CpuModel},
                 {"logical_cpus", System.LogicalCpus}};
  J["run"] = UsageJson(Rec.Usage);
  AddEarlyEnd(J, Rec);
  if (Baseline != nullptr) {
    TOrderedJson B = TOrderedJson::object();
    AddSummary(B, Baseline->Summary);
    B["host"] = Baseline->Host;
    // An empty source is written as null.
    B["source"] = Baseline->Source.empty() ? TOrderedJson(nullptr) : TOrderedJson(Baseline->Source);
    // The repeats count is given only when the baseline pooled more than one run.
    if (Baseline->Repeats.size() > 1) B["repeats"] = Baseline->Repeats.size();
    J["baseline"] = std::move(B);
  } else {
    // "baseline" is null rather than absent when there is none; a sweep always passes nullptr.
    J["baseline"] = nullptr;
  }
  return J;
}

TOrderedJson RunObject(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                       const platform::TClockInfo& Clock, const platform::TSystemInfo& System,
                       const TBaseline* Baseline) {
  TOrderedJson J = ExportObject(*Run.Rec, Run.Summary, Clock, System, Baseline);
  // "side" appears only for a side of an interleaved run; "library" is null when no file was
  // measured.
  if (!Run.Side.empty()) J["side"] = Run.Side;
  J["library"] = Run.Library ? LibraryJson(*Run.Library) : TOrderedJson(nullptr);
  if (!Run.Conditions.empty()) J["conditions"] = ConditionsJson(Run.Conditions);
  // A single run ends here, with neither "repeats" nor "blocks".
  if (Repeats.empty()) return J;
  TOrderedJson List = TOrderedJson::array();
  for (const TExportedRun& R : Repeats) {
    // Each entry holds only a repeat's own summary, options, usage, early end and conditions;
    // clock, system and baseline are given once at the top.
    TOrderedJson One = TOrderedJson::object();
    AddSummary(One, R.Summary);
    One["options"] = Options(*R.Rec);
    One["run"] = UsageJson(R.Rec->Usage);
    AddEarlyEnd(One, *R.Rec);
    if (!R.Conditions.empty()) One["conditions"] = ConditionsJson(R.Conditions);
    List.push_back(std::move(One));
  }
  // An interleaved run's side ran in blocks, which are no repeats of a series.
  J[Run.Side.empty() ? "repeats" : "blocks"] = std::move(List);
  return J;
}

// Names are whatever bytes the system gave (a host name, a processor model): replaced, not refused,
// where they are no UTF-8.
std::string Text(const TOrderedJson& J) {
  // Indented by two spaces, non-ASCII kept as UTF-8 (ensure_ascii false), ending with a newline.
  return J.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string ExportJson(const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                       const platform::TClockInfo& Clock, const platform::TSystemInfo& System,
                       const TBaseline* Baseline) {
  return Text(RunObject(Run, Repeats, Clock, System, Baseline));
}

// Base is used as given: "out/run" gives out/run.csv and out/run.json.
TExportPaths ExportPathsOf(const std::string& Base) { return {Base + ".csv", Base + ".json"}; }

std::vector<TFileToWrite> ExportFiles(const TExportPaths& Paths, const TExportedRun& Run,
                                      const std::vector<TExportedRun>& Repeats, const std::string& Json) {
  std::vector<TFileToWrite> Files;
  // The lambdas refer to Run, Repeats and Json; they run inside WriteFilesTogether, so those must
  // outlive the returned list.
  if (!Paths.Csv.empty())
    Files.push_back({Paths.Csv, [&Run, &Repeats](const auto& Sink) { WriteCsv(Run, Repeats, Sink); }});
  if (!Paths.Json.empty()) Files.push_back({Paths.Json, [&Json](const auto& Sink) { Sink(Json); }});
  return Files;
}

void WriteExportFiles(const TExportPaths& Paths, const TExportedRun& Run, const std::vector<TExportedRun>& Repeats,
                      const std::string& Json, const std::vector<TFileToWrite>& Beside) {
  // Beside files come first, then the CSV, then the JSON.
  std::vector<TFileToWrite> Files = Beside;
  for (TFileToWrite& File : ExportFiles(Paths, Run, Repeats, Json)) Files.push_back(std::move(File));
  // With both paths empty and nothing beside, nothing is written and nothing throws.
  if (!Files.empty()) WriteFilesTogether(Files);
}

// Each run of other characters becomes one '_', and runs at the start or end are dropped: "  My
// bench (x64)" gives "My_bench_x64", "a__b" gives "a_b". Bytes outside ASCII letters and digits
// are dropped too.
std::string SafeFileName(const std::string& Name) {
  std::string Safe;
  bool Gap = false;  // a run of characters that become one '_'
  for (const char C : Name) {
    const unsigned char U = static_cast<unsigned char>(C);
    if ((U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || C == '-') {
      if (Gap && !Safe.empty()) Safe += '_';
      Gap = false;
      Safe += C;
    } else {
      Gap = true;
    }
  }
  // A name with no kept character, such as "()" or an empty one, gives "_", so the path keeps a
  // name part.
  return Safe.empty() ? std::string("_") : Safe;
}

std::string ExportSweepJson(const TSweepExport& Sweep, const platform::TClockInfo& Clock,
                            const platform::TSystemInfo& System) {
  TOrderedJson Benchmarks = TOrderedJson::array();
  for (const TSweepExport::TRan& R : Sweep.Ran)
    Benchmarks.push_back(
        RunObject({R.Rec, R.Summary, R.Conditions, R.Side, R.Library}, R.Repeats, Clock, System, nullptr));
  TOrderedJson LeftOut = TOrderedJson::array();
  for (const TSweepExport::TLeftOut& L : Sweep.LeftOut)
    LeftOut.push_back(TOrderedJson{{"benchmark", L.Benchmark}, {"reason", L.Reason}});
  TOrderedJson J = TOrderedJson::object();
  J["benchmarks"] = std::move(Benchmarks);
  J["left_out"] = std::move(LeftOut);
  return Text(J);
}

std::string SweepCsvPath(const std::string& CsvPath, const std::string& Benchmark) {
  // Per the header, "out/sweep.csv" with "Read Block" gives "out/sweep_Read_Block.csv".
  return WithoutTypedExtension(CsvPath, {"csv"}) + "_" + SafeFileName(Benchmark) + ".csv";
}

std::vector<std::string> SweepCsvPaths(const std::string& CsvPath, const std::vector<std::string>& Benchmarks) {
  std::vector<std::string> Paths;
  for (const std::string& Name : Benchmarks) {
    std::string Path = SweepCsvPath(CsvPath, Name);
    // A later name whose path is taken, e.g. "a b" after "a_b", gets " B" appended, which
    // SafeFileName writes as "_B".
    if (std::find(Paths.begin(), Paths.end(), Path) != Paths.end()) Path = SweepCsvPath(CsvPath, Name + " B");
    Paths.push_back(Path);
  }
  return Paths;
}

std::vector<std::string> SweepCsvPaths(const std::string& CsvPath, const TSweepExport& Sweep) {
  std::vector<std::string> Names;
  for (const TSweepExport::TRan& R : Sweep.Ran) Names.push_back(R.Summary.Name);
  return SweepCsvPaths(CsvPath, Names);
}

void WriteSweepFiles(const TExportPaths& Paths, const TSweepExport& Sweep, const std::string& Json,
                     const std::vector<TFileToWrite>& Beside) {
  std::vector<TFileToWrite> Files = Beside;
  for (TFileToWrite& File : SweepFiles(Paths, Sweep, Json)) Files.push_back(std::move(File));
  if (!Files.empty()) WriteFilesTogether(Files);
}

std::vector<TFileToWrite> SweepFiles(const TExportPaths& Paths, const TSweepExport& Sweep, const std::string& Json) {
  std::vector<TFileToWrite> Files;
  if (!Paths.Csv.empty()) {
    const std::vector<std::string> Csvs = SweepCsvPaths(Paths.Csv, Sweep);
    for (std::size_t I = 0; I < Csvs.size(); ++I) {
      const TSweepExport::TRan& R = Sweep.Ran[I];
      Files.push_back({Csvs[I], [&R](const auto& Sink) {
                         // The TExportedRun is rebuilt from R only when the file is written; R is
                         // an element of Sweep, which must still exist then.
                         WriteCsv({R.Rec, R.Summary, R.Conditions, R.Side, R.Library}, R.Repeats, Sink);
                       }});
    }
  }
  if (!Paths.Json.empty()) Files.push_back({Paths.Json, [&Json](const auto& Sink) { Sink(Json); }});
  return Files;
}

std::string WithComparison(const std::string& ExportJson, const std::string& ComparisonObject) {
  // Both texts are parsed again; text that is no JSON makes parse throw. An existing "comparison"
  // key is replaced.
  TOrderedJson J = TOrderedJson::parse(ExportJson);
  J["comparison"] = TOrderedJson::parse(ComparisonObject);
  return Text(J);
}
