// Guards the store on a lab's real PostgreSQL 15: four velmora-run processes writing at once onto a
// fresh database (which all of them try to migrate) must lose no session and store none twice, a
// server that goes away during a run must not cost the run its files, and a wrong password must be
// said as such.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "PostgresServer.h"
#include "cli/RunVelmora.h"
#include "store/OpenStore.h"

using velmora_test::RunVelmora;
using velmora_test::TPostgresServer;
using velmora_test::TRunResult;
using velmora_test::TScratch;

namespace postgres_store_test {

class PostgresStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!velmora_test::PostgresInstalled()) GTEST_SKIP() << "PostgreSQL 15's server is not installed";
    Server_ = std::make_unique<TPostgresServer>();
    ASSERT_TRUE(Server_->Running()) << Server_->Log();
    std::printf("PostgreSQL 15 started in %lld ms\n", Server_->StartMs());
    RecordProperty("server_start_ms", std::to_string(Server_->StartMs()));
  }
  // velmora-run's settings with a password file that holds Secret.
  velmora_test::TRunSettings WithPassword(const std::string& Secret) const {
    velmora_test::TRunSettings Settings;
    Settings.Env = {"PGPASSFILE=" + Server_->PasswordFile("pgpass-" + std::to_string(Secret.size()), Secret)};
    return Settings;
  }
  std::unique_ptr<TPostgresServer> Server_;
};

}  // namespace postgres_store_test
using postgres_store_test::PostgresStore;

TEST_F(PostgresStore, FourWritersAtOnceLoseNothingAndStoreNothingTwice) {
  TScratch Dir;
  const velmora_test::TRunSettings Password = WithPassword(TPostgresServer::Password);
  std::vector<TRunResult> Runs(4);
  std::vector<std::thread> Writers;
  for (std::size_t I = 0; I < Runs.size(); ++I)
    Writers.emplace_back([&, I] {
      Runs[I] = RunVelmora({"-q", "-n", "300", "--all", "--json", Dir / ("sweep" + std::to_string(I) + ".json"),
                            "--store", Server_->Uri()},
                           Password);
    });
  for (std::thread& W : Writers) W.join();
  std::size_t PerRun = 0;
  for (const TRunResult& R : Runs) {
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Err.find(" sessions in the results store " + Server_->Uri()), std::string::npos) << R.Err;
  }
  {
    setenv("PGPASSFILE", Server_->PasswordFile("pgpass-here", TPostgresServer::Password).c_str(), 1);
    const auto Lines = OpenResultsStore(Server_->Uri())->Sessions("");
    unsetenv("PGPASSFILE");
    // Each benchmark once from each sweep. (Two sweeps started together may start a benchmark in the
    // same millisecond: the store keeps both, so the start time alone tells nothing here.)
    std::map<std::string, std::size_t> PerBenchmark;
    for (const TSessionLine& L : Lines) ++PerBenchmark[L.Benchmark];
    for (const auto& [Benchmark, Count] : PerBenchmark) EXPECT_EQ(Count, Runs.size()) << Benchmark;
    PerRun = PerBenchmark.size();
    EXPECT_GT(PerRun, 0u);
    EXPECT_EQ(Lines.size(), PerRun * Runs.size());
  }
  // Importing the four sweeps' files finds every session already there.
  const auto Import = RunVelmora({"--store", Server_->Uri(), "--import", Dir.Path().string()}, Password);
  EXPECT_NE(Import.Err.find("imported 0 new sessions of " + std::to_string(PerRun * Runs.size())), std::string::npos)
      << Import.Err;
}

TEST_F(PostgresStore, AServerStoppedDuringARunCostsTheRunNotItsFiles) {
  TScratch Dir;
  velmora_test::TRunSettings Settings = WithPassword(TPostgresServer::Password);
  // Once the passes have begun (the store is open by then), the run is held while the server stops.
  Settings.SignalWhen = "benchmark started";
  Settings.AtText = [this](pid_t Run) {
    ::kill(Run, SIGSTOP);
    Server_->Stop();
    ::kill(Run, SIGCONT);
  };
  const auto Run =
      RunVelmora({"-n", "2000", "--json", Dir / "run.json", "--store", Server_->Uri(), "DIO_ReadAll"}, Settings);
  EXPECT_EQ(Run.Status, 5) << Run.Err;
  EXPECT_NE(Run.Err.find("could not store the run: the PostgreSQL server: "), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find("; its files are written."), std::string::npos) << Run.Err;
  EXPECT_TRUE(std::filesystem::exists(Dir / "run.json"));
}

TEST_F(PostgresStore, AWrongPasswordIsSaidAsSuch) {
  TScratch Dir;
  const auto Run = RunVelmora({"-q", "-n", "200", "--json", Dir / "run.json", "--store", Server_->Uri(), "NOP"},
                              WithPassword("wrong"));
  EXPECT_EQ(Run.Status, 5) << Run.Err;
  EXPECT_NE(Run.Err.find("the PostgreSQL server cannot be reached: "), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find("password authentication failed for user \"velmora\""), std::string::npos) << Run.Err;
  EXPECT_TRUE(std::filesystem::exists(Dir / "run.json"));
}
