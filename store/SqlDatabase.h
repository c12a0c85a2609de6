#pragma once
// The little of SQL the store needs, over either database: statements prepared with their
// parameters bound (never text built from input), every value as text, and transactions.
#include <optional>
#include <string>
#include <vector>

using TSqlValue = std::optional<std::string>;  // none: NULL
using TSqlRow = std::vector<TSqlValue>;

class TSqlDatabase {
 public:
  virtual ~TSqlDatabase() = default;
  // Runs one statement whose parameters are written "?", bound in order. Throws EStoreError.
  virtual std::vector<TSqlRow> Execute(const std::string& Sql, const std::vector<TSqlValue>& Parameters = {}) = 0;
  // A transaction that holds the schema: no other writer migrates or writes until it ends.
  virtual void BeginExclusive() = 0;
  // A transaction for writing sessions, alongside other writers.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
};
