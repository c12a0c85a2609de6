#include "store/SqliteDatabase.h"

#include <sqlite3.h>

#include "store/StoreError.h"

namespace {

class TSqliteDatabase final : public TSqlDatabase {
 public:
  explicit TSqliteDatabase(const std::string& Path) : Path_(Path) {
    if (sqlite3_open_v2(Path.c_str(), &Db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      const std::string Why = Db_ != nullptr ? sqlite3_errmsg(Db_) : "out of memory";
      sqlite3_close(Db_);
      throw EStoreError("the SQLite file " + Path + " cannot be opened: " + Why);
    }
    // Several velmora-run processes may write one file: a writer waits for the other's transaction.
    sqlite3_busy_timeout(Db_, 30000);
    Execute("PRAGMA foreign_keys = ON", {});
  }
  ~TSqliteDatabase() override { sqlite3_close(Db_); }

  std::vector<TSqlRow> Execute(const std::string& Sql, const std::vector<TSqlValue>& Parameters) override {
    sqlite3_stmt* Statement = nullptr;
    if (sqlite3_prepare_v2(Db_, Sql.c_str(), static_cast<int>(Sql.size()), &Statement, nullptr) != SQLITE_OK) Fail();
    std::vector<TSqlRow> Rows;
    int Step = SQLITE_OK;
    for (std::size_t I = 0; I < Parameters.size(); ++I) {
      const int Index = static_cast<int>(I) + 1;
      Step = Parameters[I] ? sqlite3_bind_text(Statement, Index, Parameters[I]->data(),
                                               static_cast<int>(Parameters[I]->size()), SQLITE_TRANSIENT)
                           : sqlite3_bind_null(Statement, Index);
      if (Step != SQLITE_OK) break;
    }
    while (Step == SQLITE_OK || Step == SQLITE_ROW) {
      Step = sqlite3_step(Statement);
      if (Step != SQLITE_ROW) break;
      TSqlRow Row;
      for (int C = 0; C < sqlite3_column_count(Statement); ++C) {
        const unsigned char* Text = sqlite3_column_text(Statement, C);
        Row.push_back(Text == nullptr
                          ? TSqlValue()
                          : TSqlValue(std::string(reinterpret_cast<const char*>(Text),
                                                  static_cast<std::size_t>(sqlite3_column_bytes(Statement, C)))));
      }
      Rows.push_back(std::move(Row));
    }
    sqlite3_finalize(Statement);
    if (Step != SQLITE_DONE) Fail();
    return Rows;
  }
  void BeginExclusive() override { Execute("BEGIN IMMEDIATE", {}); }
  void Begin() override { Execute("BEGIN IMMEDIATE", {}); }
  void Commit() override { Execute("COMMIT", {}); }
  void Rollback() noexcept override { sqlite3_exec(Db_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  [[noreturn]] void Fail() { throw EStoreError("the SQLite file " + Path_ + ": " + sqlite3_errmsg(Db_)); }
  std::string Path_;
  sqlite3* Db_ = nullptr;
};

}  // namespace

std::unique_ptr<TSqlDatabase> OpenSqlite(const std::string& Path) { return std::make_unique<TSqliteDatabase>(Path); }
