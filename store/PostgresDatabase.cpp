#include "store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstring>

#include "store/StoreError.h"

namespace {

// libpq's message without its trailing newline, its lines joined.
std::string OneLine(const char* Message) {
  std::string Text = Message != nullptr ? Message : "";
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' ')) Text.pop_back();
  for (char& C : Text)
    if (C == '\n') C = ' ';
  return Text;
}

// "?" parameters as PostgreSQL numbers them ($1, $2, ...). Only the store's own statements come
// here, none of which holds a "?" inside a literal.
std::string Numbered(const std::string& Sql) {
  std::string Out;
  int N = 0;
  for (const char C : Sql) {
    if (C == '?')
      Out += "$" + std::to_string(++N);
    else
      Out += C;
  }
  return Out;
}

class TPostgresDatabase final : public TSqlDatabase {
 public:
  explicit TPostgresDatabase(const std::string& Uri) : Conn_(PQconnectdb(Uri.c_str())) {
    if (Conn_ == nullptr) throw EStoreError("the PostgreSQL server cannot be reached: out of memory");
    if (PQstatus(Conn_) != CONNECTION_OK) {
      const std::string Why = OneLine(PQerrorMessage(Conn_));
      PQfinish(Conn_);
      throw EStoreError("the PostgreSQL server cannot be reached: " + Why);
    }
    Execute("SET client_min_messages = warning", {});
  }
  ~TPostgresDatabase() override { PQfinish(Conn_); }

  std::vector<TSqlRow> Execute(const std::string& Sql, const std::vector<TSqlValue>& Parameters) override {
    std::vector<const char*> Values;
    for (const TSqlValue& V : Parameters) Values.push_back(V ? V->c_str() : nullptr);
    PGresult* Result = PQexecParams(Conn_, Numbered(Sql).c_str(), static_cast<int>(Values.size()), nullptr,
                                    Values.data(), nullptr, nullptr, 0);
    const ExecStatusType Status = PQresultStatus(Result);
    if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK) {
      std::string Why = OneLine(Result != nullptr ? PQresultErrorMessage(Result) : nullptr);
      if (Why.empty()) Why = OneLine(PQerrorMessage(Conn_));
      PQclear(Result);
      throw EStoreError("the PostgreSQL server: " + Why);
    }
    std::vector<TSqlRow> Rows;
    for (int R = 0; R < PQntuples(Result); ++R) {
      TSqlRow Row;
      for (int C = 0; C < PQnfields(Result); ++C)
        Row.push_back(PQgetisnull(Result, R, C) ? TSqlValue() : TSqlValue(std::string(PQgetvalue(Result, R, C))));
      Rows.push_back(std::move(Row));
    }
    PQclear(Result);
    return Rows;
  }
  void BeginExclusive() override {
    Execute("BEGIN", {});
    // Writers that start on an empty database at once migrate it one after the other.
    Execute("SELECT pg_advisory_xact_lock(7317003500)", {});
  }
  void Begin() override { Execute("BEGIN", {}); }
  void Commit() override { Execute("COMMIT", {}); }
  void Rollback() noexcept override {
    if (PQstatus(Conn_) == CONNECTION_OK) PQclear(PQexec(Conn_, "ROLLBACK"));
  }

 private:
  PGconn* Conn_;
};

}  // namespace

bool UriHasPassword(const std::string& Uri) {
  char* Error = nullptr;
  PQconninfoOption* Options = PQconninfoParse(Uri.c_str(), &Error);
  PQfreemem(Error);
  if (Options == nullptr) return false;
  bool Found = false;
  for (PQconninfoOption* O = Options; O->keyword != nullptr; ++O)
    if (std::strcmp(O->keyword, "password") == 0 && O->val != nullptr && O->val[0] != '\0') Found = true;
  PQconninfoFree(Options);
  return Found;
}

std::unique_ptr<TSqlDatabase> OpenPostgres(const std::string& Uri) { return std::make_unique<TPostgresDatabase>(Uri); }
