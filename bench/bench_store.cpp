// The results store's costs: writing one run's session into SQLite and into a real PostgreSQL 15 (on
// 127.0.0.1), as velmora-run does (open, then one transaction); a history of 100 sessions read from
// the store against the same history read from a folder of exports; and the trend page written for
// 10,000 sessions (10 machines, 20 benchmarks, 50 sessions each), again with nothing changed, and
// after one more session. Goal: the page in seconds, history from the store no slower than a folder.
// Usage: bench_store [rounds] (20 unless given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/TrendReport.h"
#include "engine/Engine.h"
#include "engine/SortPasses.h"
#include "engine/files/HistoryFolder.h"
#include "engine/files/RunExport.h"
#include "platform/LoadAverage.h"
#include "platform/SystemInfo.h"
#include "store/ExportSessions.h"
#include "store/OpenStore.h"
#include "store/StoreHistory.h"
#include "tests/store/PostgresServer.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

double MedianMs(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const std::size_t H = V.size() / 2;
  return V.size() % 2 == 1 ? V[H] : (V[H - 1] + V[H]) / 2.0;
}

// A NOP export of 1,000 passes as the program writes it, the template of every session below.
nlohmann::ordered_json TemplateExport() {
  CalibrateCounter();
  TbufType Rec;
  Rec.Name = "NOP";
  Rec.StartedUnixMs = 1'765'000'000'000LL;
  for (int I = 0; I < 1000; ++I) Rec.Passes.push_back({I * 10.0, I * 10.0 + 0.03 + (I % 13) * 0.001});
  Rec.Results.assign(Rec.Passes.size(), 0);
  Rec.SortedPasses = Rec.Passes;
  ShellSortPasses(Rec);
  const TExportedRun Run{&Rec, SummarizeRecord(Rec, TStatusKind::None), {}};
  return nlohmann::ordered_json::parse(
      ExportJson(Run, {}, platform::MeasureClock(11), platform::ReadSystemInfo(), nullptr));
}

// The template as session N of Benchmark on Machine, an hour after the one before.
std::string SessionText(nlohmann::ordered_json J, const std::string& Machine, const std::string& Benchmark, int N) {
  const long long Hours = 1000 + N;
  char Started[40];
  std::snprintf(Started, sizeof Started, "2026-%02lld-%02lldT%02lld:00:00.000+00:00", 1 + Hours / 24 / 28 % 12,
                1 + Hours / 24 % 28, Hours % 24);
  J["benchmark"] = Benchmark;
  J["started"] = Started;
  J["system"]["machine"] = Machine;
  J["system"]["host"] = Machine;
  // Every figure moved alike (so that the export stays one), by a few ns of noise, and by 15 ns
  // from the 30th session on.
  const int64_t Shift = N % 5 + (N >= 30 ? 15 : 0);
  for (auto& [Key, Value] : J["percentiles_ns"].items()) Value = Value.get<int64_t>() + Shift;
  for (auto& [Key, Ends] : J["percentile_ci95_ns"].items())
    for (auto& End : Ends)
      if (End.is_number()) End = End.get<int64_t>() + Shift;
  J["mean_ns"] = J["mean_ns"].get<double>() + static_cast<double>(Shift);
  J["library"] = {
      {"path", "/usr/lib/libzarusb.so"}, {"size_bytes", 4096}, {"sha256", std::string(64, N < 30 ? 'a' : 'b')}};
  return J.dump(2);
}

void Report(const char* What, const std::vector<double>& Ms) {
  std::printf("%-58s median %9.3f ms  (min %.3f, max %.3f, %zu rounds)\n", What, MedianMs(Ms),
              *std::min_element(Ms.begin(), Ms.end()), *std::max_element(Ms.begin(), Ms.end()), Ms.size());
}

// One run's session as velmora-run stores it: the store opened (schema checked), one transaction.
std::vector<double> WriteOneRun(const std::string& Url, const nlohmann::ordered_json& Template, int Rounds) {
  std::vector<double> Ms;
  for (int R = 0; R < Rounds; ++R) {
    const std::string Text = SessionText(Template, "bench", "NOP", R);
    const auto Start = TClock::now();
    OpenResultsStore(Url)->Add(ExportSessions(Text, ""));
    Ms.push_back(MsSince(Start));
  }
  return Ms;
}

}  // namespace

int main(int Argc, char** Argv) {
  const int Rounds = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 20;
  const auto Load = platform::LoadAverage();
  std::printf("load average before: %.2f\n", Load.value_or(-1.0));
  const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "velmora-bench-store";
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir / "history");
  const nlohmann::ordered_json Template = TemplateExport();

  Report("one run into SQLite (open + one transaction)",
         WriteOneRun("sqlite:" + (Dir / "one.sqlite").string(), Template, Rounds));
  if (velmora_test::PostgresInstalled()) {
    velmora_test::TPostgresServer Server;
    if (Server.Running()) {
      setenv("PGPASSFILE", Server.PasswordFile("pgpass", velmora_test::TPostgresServer::Password).c_str(), 1);
      Report("one run into PostgreSQL 15 on 127.0.0.1 (connect + one transaction)",
             WriteOneRun(Server.Uri(), Template, Rounds));
    } else {
      std::printf("PostgreSQL 15 did not start: left out\n");
    }
  } else {
    std::printf("PostgreSQL 15 is not installed: left out\n");
  }

  // 10,000 sessions: 10 machines, 20 benchmarks (NOP and 19 others), 50 sessions each; NOP of
  // machine 0 is also a history of 100 sessions in a folder and recorded in the store.
  const std::string Url = "sqlite:" + (Dir / "lab.sqlite").string();
  {
    const auto Start = TClock::now();
    const auto Store = OpenResultsStore(Url);
    std::vector<TStoredSession> All;
    for (int M = 0; M < 10; ++M)
      for (int B = 0; B < 20; ++B)
        for (int N = 0; N < 50; ++N) {
          const std::string Text =
              SessionText(Template, "lab-" + std::to_string(M), B == 0 ? "NOP" : "B" + std::to_string(B), N);
          for (TStoredSession& S : ExportSessions(Text, "")) All.push_back(std::move(S));
        }
    Store->Add(All);
    std::printf("10,000 sessions stored in one transaction: %.0f ms\n", MsSince(Start));
  }
  {
    std::vector<TStoredSession> History;
    for (int N = 0; N < 100; ++N) {
      const std::string Text = SessionText(Template, "history", "NOP", 100 + N);
      std::ofstream(Dir / "history" / ("nop-" + std::to_string(N) + ".json")) << Text;
      for (TStoredSession& S : ExportSessions(Text, "")) {
        S.Recorded = true;
        History.push_back(std::move(S));
      }
    }
    OpenResultsStore(Url)->Add(History);
  }
  std::vector<double> FromStore, FromFolder;
  std::size_t StoreSessions = 0, FolderSessions = 0;
  for (int R = 0; R < Rounds; ++R) {
    auto Start = TClock::now();
    StoreSessions = ReadStoreHistory(*OpenResultsStore(Url), "NOP", INT64_MAX).Sessions.size();
    FromStore.push_back(MsSince(Start));
    Start = TClock::now();
    FolderSessions = ReadHistory((Dir / "history").string(), "NOP", INT64_MAX).Sessions.size();
    FromFolder.push_back(MsSince(Start));
  }
  Report(("history of NOP from the store of 10,100 (" + std::to_string(StoreSessions) + " sessions)").c_str(),
         FromStore);
  Report(("history of NOP from a folder (" + std::to_string(FolderSessions) + " sessions)").c_str(), FromFolder);
  if (StoreSessions != 100 || FolderSessions != 100) {
    std::printf("the history was not read whole: %s\n",
                ReadHistory((Dir / "history").string(), "NOP", INT64_MAX).Unread.front().c_str());
    return 1;
  }

  const std::string Site = (Dir / "site").string();
  auto Timed = [&](const char* What) {
    const auto Start = TClock::now();
    const int Status = WriteReport(Url, Site);
    std::printf("%-58s %9.0f ms (status %d)\n", What, MsSince(Start), Status);
  };
  Timed("trend page of 10,100 sessions, from nothing");
  Timed("trend page again, nothing changed");
  OpenResultsStore(Url)->Add(ExportSessions(SessionText(Template, "lab-3", "B7", 50), ""));
  Timed("trend page after one more session");
  std::printf("load average after: %.2f\n", platform::LoadAverage().value_or(-1.0));
  std::filesystem::remove_all(Dir);
  return 0;
}
