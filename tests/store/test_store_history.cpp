// Guards --history store against what a history in a folder is guarded against: a slower night
// recorded by the job itself (so that a retry passes), a run stored by --store counted as history
// without --record, and a store's history judged by other rules or other texts than a folder's. Each
// step is a velmora-run process of its own, on SQLite and on a real PostgreSQL 15.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "PostgresServer.h"
#include "cli/RunVelmora.h"
#include "engine/Engine.h"
#include "engine/SortPasses.h"
#include "engine/files/RunExport.h"
#include "platform/SystemInfo.h"

using velmora_test::RunVelmora;
using velmora_test::TRunResult;
using velmora_test::TRunSettings;
using velmora_test::TScratch;

namespace store_history_test {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Nineteen earlier sessions of NOP an hour apart, each pass DurationUs, exported into Folder.
void WriteNights(const std::string& Folder, double DurationUs) {
  std::filesystem::create_directories(Folder);
  for (int N = 0; N < 19; ++N) {
    Engine = {};
    CalibrateCounter();
    TbufType Rec;
    Rec.Name = "NOP";
    Rec.StartedUnixMs = NowMs() - (20 - N) * 3600000LL;
    for (int I = 0; I < 100; ++I) Rec.Passes.push_back({I * 10.0, I * 10.0 + DurationUs});
    Rec.Results.assign(Rec.Passes.size(), 0);
    Rec.SortedPasses = Rec.Passes;
    ShellSortPasses(Rec);
    const TExportedRun Run{&Rec, SummarizeRecord(Rec, TStatusKind::None), {}};
    std::ofstream(Folder + "/nop-" + std::to_string(N) + ".json")
        << ExportJson(Run, {}, platform::MeasureClock(11), platform::ReadSystemInfo(), nullptr);
  }
}

nlohmann::json Comparison(const std::string& Path) {
  std::ifstream In(Path);
  return nlohmann::json::parse(In)["comparison"];
}

// A slower night against a history kept in the store at Url, as a nightly job runs it: refused from
// the history until accepted, while --store keeps every night as a session.
void JudgeNightsAgainstTheStore(const std::string& Url, const TRunSettings& Settings) {
  TScratch Dir;
  WriteNights(Dir / "nights", 0.001);
  const TRunResult Import = RunVelmora({"--store", Url, "--import", Dir / "nights"}, Settings);
  ASSERT_EQ(Import.Status, 0) << Import.Err;
  const std::string Store = "the results store " + Url;
  auto Tonight = [&](std::vector<std::string> More) {
    std::vector<std::string> Args = {"NOP",
                                     "-n",
                                     "100",
                                     "--history",
                                     "store",
                                     "--store",
                                     Url,
                                     "--fail-if-slower",
                                     "p50",
                                     "--json",
                                     Dir / "tonight.json"};
    Args.insert(Args.end(), More.begin(), More.end());
    return RunVelmora(Args, Settings);
  };
  for (const char* Attempt : {"first", "retry"}) {
    const TRunResult Red = Tonight({"--record"});
    EXPECT_EQ(Red.Status, 3) << Attempt << Red.Err;
    EXPECT_NE(Red.Err.find("not recorded in " + Store + ": a gate tripped"), std::string::npos) << Red.Err;
    EXPECT_NE(Red.Err.find("stored 1 session in " + Store), std::string::npos) << Red.Err;
    const nlohmann::json C = Comparison(Dir / "tonight.json");
    EXPECT_EQ(C["mode"], "history");
    EXPECT_EQ(C["then"], "the sessions in " + Store);
    // The night stored before is no part of the history: the retry meets the same nineteen.
    EXPECT_NE(C["notes"].dump().find("19 earlier sessions of NOP in " + Store + ", 0 of them measured differently"),
              std::string::npos)
        << C["notes"].dump();
    EXPECT_EQ(C["percentiles"]["50"]["test"], "today against the last 19 sessions");
  }
  const TRunResult Accepted = Tonight({"--record", "--accept"});
  EXPECT_EQ(Accepted.Status, 3) << Accepted.Err;
  EXPECT_NE(Accepted.Err.find("recorded today's session in " + Store + " (accepted although a gate tripped)"),
            std::string::npos)
      << Accepted.Err;
  const TRunResult Next = Tonight({});
  EXPECT_NE(Comparison(Dir / "tonight.json")["notes"].dump().find("20 earlier sessions of NOP in " + Store),
            std::string::npos);
  // Every night is a session of the store, recorded or not: nineteen imported, four run.
  const TRunResult Listed = RunVelmora({"--store", Url, "--sessions", "NOP"}, Settings);
  EXPECT_EQ(std::count(Listed.Out.begin(), Listed.Out.end(), '\n'), 23) << Listed.Out;
}

}  // namespace store_history_test

TEST(StoreHistory, JudgesAndRecordsAgainstAnSqliteStore) {
  TScratch Dir;
  store_history_test::JudgeNightsAgainstTheStore("sqlite:" + (Dir / "results.sqlite"), {});
}

TEST(StoreHistory, JudgesAndRecordsAgainstAPostgresStore) {
  if (!velmora_test::PostgresInstalled()) GTEST_SKIP() << "PostgreSQL 15's server is not installed";
  velmora_test::TPostgresServer Server;
  ASSERT_TRUE(Server.Running()) << Server.Log();
  TRunSettings Settings;
  Settings.Env = {"PGPASSFILE=" + Server.PasswordFile("pgpass", velmora_test::TPostgresServer::Password)};
  store_history_test::JudgeNightsAgainstTheStore(Server.Uri(), Settings);
}

// Without --store, --history store reads the default file and --record writes the night into it.
TEST(StoreHistory, ABareHistoryStoreIsTheDefaultFile) {
  TScratch Dir;
  TRunSettings Settings;
  Settings.Env = {"XDG_DATA_HOME=" + Dir.Path().string()};
  const TRunResult First = RunVelmora({"NOP", "-n", "100", "--history", "store", "--record"}, Settings);
  EXPECT_EQ(First.Status, 0) << First.Err;
  const std::string Default = "sqlite:" + (Dir / "velmora/results.sqlite");
  EXPECT_NE(First.Err.find("recorded today's session in the results store " + Default), std::string::npos) << First.Err;
  EXPECT_EQ(First.Err.find("stored 1 session"), std::string::npos) << First.Err;  // no --store: only the record
  const TRunResult Second =
      RunVelmora({"NOP", "-n", "100", "--history", "store", "--json", Dir / "second.json"}, Settings);
  EXPECT_NE(store_history_test::Comparison(Dir / "second.json")["notes"].dump().find("1 earlier sessions of NOP in "
                                                                                     "the results store " +
                                                                                     Default),
            std::string::npos)
      << Second.Err;
}
