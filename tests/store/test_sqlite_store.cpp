// Guards the SQLite store itself: a session must read back exactly as the run's export holds it,
// the schema must migrate from an empty file and leave a current one alone (refusing a newer one),
// and text that looks like SQL must be stored as text, never run.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/RunVelmora.h"
#include "store/ExportSessions.h"
#include "store/OpenStore.h"
#include "store/SchemaMigrations.h"
#include "store/SqliteDatabase.h"
#include "store/StoreError.h"

using velmora_test::RunVelmora;
using velmora_test::TScratch;

namespace {

std::string FileText(const std::string& Path) {
  std::ifstream In(Path);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

std::vector<TSqlRow> Query(const std::string& Path, const std::string& Sql, const std::vector<TSqlValue>& Args = {}) {
  return OpenSqlite(Path)->Execute(Sql, Args);
}

}  // namespace

TEST(SqliteStore, ARunReadsBackAsItsExportHoldsIt) {
  TScratch Dir;
  const std::string Db = Dir / "results.sqlite";
  const auto Run = RunVelmora(
      {"-q", "-n", "2000", "--repeat", "2", "--json", Dir / "run.json", "--store", "sqlite:" + Db, "DIO_ReadAll"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_NE(Run.Err.find("stored 1 session in the results store sqlite:" + Db), std::string::npos) << Run.Err;
  const std::string Export = FileText(Dir / "run.json");
  const nlohmann::json J = nlohmann::json::parse(Export);

  const auto Rows = Query(Db,
                          "SELECT machine, benchmark, kind, passes, failed_passes, repeats, export_json, options,"
                          " disturbance, started_utc FROM sessions");
  ASSERT_EQ(Rows.size(), 1u);
  const TSqlRow& S = Rows.front();
  EXPECT_EQ(*S[0], J["system"]["host"].get<std::string>());
  EXPECT_EQ(*S[1], "DIO_ReadAll()");
  EXPECT_EQ(*S[2], "short");
  EXPECT_EQ(*S[3], "4000");
  EXPECT_EQ(*S[4], std::to_string(J["failed_passes"].get<int64_t>()));
  EXPECT_EQ(*S[5], "2");
  EXPECT_EQ(*S[6], Export);  // the whole export, byte for byte
  EXPECT_EQ(nlohmann::json::parse(*S[7]), J["options"]);
  EXPECT_EQ(nlohmann::json::parse(*S[8]), J["run"]);
  EXPECT_EQ(S[9]->back(), 'Z');

  // Every percentile with both ends of its interval, as the export gives them.
  const auto Percentiles = Query(Db, "SELECT percentile, value_ns, ci95_low_ns, ci95_high_ns FROM percentiles");
  ASSERT_EQ(Percentiles.size(), J["percentiles_ns"].size());
  for (const TSqlRow& P : Percentiles) {
    EXPECT_EQ(std::stoll(*P[1]), J["percentiles_ns"][*P[0]].get<int64_t>()) << *P[0];
    const nlohmann::json& Interval = J["percentile_ci95_ns"][*P[0]];
    EXPECT_EQ(P[2] ? nlohmann::json(std::stoll(*P[2])) : nlohmann::json(), Interval[0]) << *P[0];
    EXPECT_EQ(P[3] ? nlohmann::json(std::stoll(*P[3])) : nlohmann::json(), Interval[1]) << *P[0];
  }

  const auto Lines = OpenResultsStore("sqlite:" + Db)->Sessions("DIO_ReadAll()");
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(*Lines[0].P50Ns, J["percentiles_ns"]["50"].get<int64_t>());
  EXPECT_EQ(*Lines[0].P99Ns, J["percentiles_ns"]["99"].get<int64_t>());
  EXPECT_FALSE(Lines[0].Verdict);
}

TEST(SqliteStore, MigratesAnEmptyFileOnceAndLeavesACurrentOneAlone) {
  TScratch Dir;
  const std::string Db = Dir / "results.sqlite";
  EXPECT_EQ(OpenResultsStore("sqlite:" + Db)->SchemaVersionFound(), 0);
  EXPECT_EQ(OpenResultsStore("sqlite:" + Db)->SchemaVersionFound(), CurrentSchemaVersion);
  const auto Versions = Query(Db, "SELECT version FROM schema_version");
  ASSERT_EQ(Versions.size(), 1u);
  EXPECT_EQ(*Versions[0][0], std::to_string(CurrentSchemaVersion));
}

TEST(SqliteStore, RefusesASchemaNewerThanItsOwn) {
  TScratch Dir;
  const std::string Db = Dir / "results.sqlite";
  OpenResultsStore("sqlite:" + Db);
  Query(Db, "INSERT INTO schema_version (version, migrated_utc) VALUES (?, ?)", {"99", "later"});
  try {
    OpenResultsStore("sqlite:" + Db);
    FAIL() << "a newer schema was opened";
  } catch (const EStoreError& E) {
    EXPECT_NE(std::string(E.what()).find("version 99, newer than this velmora-run's"), std::string::npos) << E.what();
  }
}

TEST(SqliteStore, StoresTextThatLooksLikeSqlAsText) {
  TScratch Dir;
  const std::string Db = Dir / "results.sqlite";
  const std::string Hostile = "x'); DROP TABLE sessions; --\"; SELECT 1; '";
  nlohmann::ordered_json Export = {{"benchmark", Hostile},
                                   {"passes", 1},
                                   {"failed_passes", 0},
                                   {"started", nullptr},
                                   {"percentiles_ns", {{"50", 7}}},
                                   {"percentile_ci95_ns", {{"50", {nullptr, nullptr}}}},
                                   {"options", {{"note", Hostile}}},
                                   {"system", {{"host", "lab'; DELETE FROM percentiles; --"}}}};
  const auto Store = OpenResultsStore("sqlite:" + Db);
  EXPECT_EQ(Store->Add(ExportSessions(Export.dump(), "")), 1);
  const auto Lines = Store->Sessions(Hostile);
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Lines[0].Benchmark, Hostile);
  EXPECT_EQ(Lines[0].Machine, "lab'; DELETE FROM percentiles; --");
  EXPECT_EQ(*Lines[0].P50Ns, 7);
  EXPECT_EQ(Query(Db, "SELECT COUNT(*) FROM percentiles").front().front(), "1");
}
