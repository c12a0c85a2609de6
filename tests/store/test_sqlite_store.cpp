// Guards the SQLite store itself: a session must read back exactly as the run's export holds it (the
// machine's identity and the library file included), the schema must migrate from an empty file and
// from a version-1 file (whose sessions gain what their exports say) and leave a current one alone
// (refusing a newer one), and text that looks like SQL must be stored as text, never run.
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

  // The machine as the export names it, and the library file measured.
  const auto Machine = Query(Db, "SELECT host, cpu_model, logical_cpus, os, kernel, histogram FROM sessions");
  const nlohmann::json& System = J["system"];
  EXPECT_EQ(*Machine[0][0], System["host"].get<std::string>());
  EXPECT_EQ(Machine[0][1].value_or(""), System["cpu_model"].get<std::string>());
  EXPECT_EQ(*Machine[0][2], std::to_string(System["logical_cpus"].get<int>()));
  EXPECT_EQ(*Machine[0][3] + " " + *Machine[0][4], System["kernel"].get<std::string>());
  EXPECT_FALSE(Machine[0][5]);  // a short run's export has no histogram
  const auto Libraries = Query(Db, "SELECT path, size_bytes, sha256, file_version FROM library_files");
  ASSERT_EQ(Libraries.size(), 1u);
  EXPECT_EQ(*Libraries[0][0], J["library"]["path"].get<std::string>());
  EXPECT_EQ(*Libraries[0][1], std::to_string(J["library"]["size_bytes"].get<int64_t>()));
  EXPECT_EQ(*Libraries[0][2], J["library"]["sha256"].get<std::string>());
  EXPECT_FALSE(Libraries[0][3]);  // Linux gives no file version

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
  const auto Versions = Query(Db, "SELECT version FROM schema_version ORDER BY version");
  ASSERT_EQ(Versions.size(), static_cast<std::size_t>(CurrentSchemaVersion));
  EXPECT_EQ(*Versions.back()[0], std::to_string(CurrentSchemaVersion));
}

// A file as the first velmora-run with a store left it: version 1, one session of DIO_ReadAll() with
// its export, no identity columns and no library table.
TEST(SqliteStore, MigratesAVersionOneFileFillingInWhatItsExportsSay) {
  TScratch Dir;
  const std::string Db = Dir / "results.sqlite";
  ASSERT_EQ(RunVelmora({"-q", "-n", "300", "--json", Dir / "run.json", "DIO_ReadAll"}).Status, 0);
  const std::string Export = FileText(Dir / "run.json");
  const TStoredSession S = ExportSessions(Export, "").front();
  {
    const auto Old = OpenSqlite(Db);
    for (const char* Statement :
         {"CREATE TABLE schema_version (version BIGINT NOT NULL, migrated_utc TEXT NOT NULL)",
          "INSERT INTO schema_version VALUES (1, '2026-12-17T00:00:00.000Z')",
          "CREATE TABLE sessions (session_key TEXT PRIMARY KEY, machine TEXT NOT NULL, benchmark TEXT NOT NULL,"
          " kind TEXT NOT NULL, started_utc TEXT NOT NULL, passes BIGINT NOT NULL, failed_passes BIGINT NOT NULL,"
          " repeats BIGINT NOT NULL, options TEXT NOT NULL, conditions TEXT NOT NULL, failed_by_status TEXT NOT NULL,"
          " disturbance TEXT NOT NULL, library_sha256 TEXT, comparison_mode TEXT, verdict TEXT, gate_outcome TEXT,"
          " comparison TEXT, export_json TEXT NOT NULL, stored_utc TEXT NOT NULL)",
          "CREATE INDEX sessions_by_benchmark ON sessions (benchmark, started_utc)",
          "CREATE TABLE percentiles (session_key TEXT NOT NULL REFERENCES sessions (session_key) ON DELETE CASCADE,"
          " percentile TEXT NOT NULL, value_ns BIGINT NOT NULL, ci95_low_ns BIGINT, ci95_high_ns BIGINT,"
          " PRIMARY KEY (session_key, percentile))"})
      Old->Execute(Statement);
    Old->Execute(
        "INSERT INTO sessions VALUES (?, ?, ?, 'short', ?, 300, 0, 1, '{}', '{}', '{}', 'null', ?, NULL, NULL, NULL,"
        " NULL, ?, '2026-12-17T00:00:00.000Z')",
        {S.Key, S.Machine, S.Benchmark, S.StartedUtc, S.LibrarySha256, Export});
    // A row whose export no longer reads as one is kept as it is.
    Old->Execute(
        "INSERT INTO sessions VALUES ('broken', 'm', 'NOP', 'short', '2026-12-17T00:00:00.000Z', 1, 0, 1, '{}', '{}',"
        " '{}', 'null', NULL, NULL, NULL, NULL, NULL, 'not json', '2026-12-17T00:00:00.000Z')");
  }
  EXPECT_EQ(OpenResultsStore("sqlite:" + Db)->SchemaVersionFound(), 1);
  const auto Rows =
      Query(Db, "SELECT host, cpu_model, os, kernel, recorded_utc FROM sessions WHERE session_key = ?", {S.Key});
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0][0], S.Host);
  EXPECT_EQ(Rows[0][1].value_or(""), S.CpuModel);
  EXPECT_EQ(*Rows[0][2], S.Os);
  EXPECT_EQ(*Rows[0][3], S.Kernel);
  EXPECT_FALSE(Rows[0][4]);  // stored by a run, not recorded: no part of a history
  const auto Library = Query(Db, "SELECT sha256 FROM library_files WHERE session_key = ?", {S.Key});
  ASSERT_EQ(Library.size(), 1u);
  EXPECT_EQ(Library[0][0], S.LibrarySha256);
  EXPECT_EQ(Query(Db, "SELECT COUNT(*) FROM sessions").front().front(), "2");
  EXPECT_EQ(Query(Db, "SELECT MAX(version) FROM schema_version").front().front(), "2");
}

TEST(SqliteStore, KeepsTheHistogramWhereTheExportHasOne) {
  TScratch Dir;
  const std::string Db = Dir / "results.sqlite";
  const nlohmann::ordered_json Histogram = {{"bucket_ticks", {1, 2, 4}}, {"counts", {5, 0, 1}}};
  const nlohmann::ordered_json Export = {{"benchmark", "NOP"},
                                         {"passes", 6},
                                         {"started", "2026-12-17T22:40:00.123+01:00"},
                                         {"percentiles_ns", {{"50", 1}}},
                                         {"system", {{"host", "h"}, {"kernel", "Linux 6.1.0"}}},
                                         {"histogram", Histogram}};
  ASSERT_EQ(OpenResultsStore("sqlite:" + Db)->Add(ExportSessions(Export.dump(), "")), 1);
  const auto Rows = Query(Db, "SELECT histogram, os, kernel FROM sessions");
  ASSERT_TRUE(Rows[0][0]);
  EXPECT_EQ(nlohmann::ordered_json::parse(*Rows[0][0]), Histogram);
  EXPECT_EQ(*Rows[0][1], "Linux");
  EXPECT_EQ(*Rows[0][2], "6.1.0");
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
