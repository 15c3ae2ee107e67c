#pragma once
// A thin owner of a SQLite connection and its prepared statements; every failure becomes an exception
// that names the statement.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qeltraq::samples {

// One value of a row: SQL NULL, text, a real number or an integer.
using Value = std::variant<std::nullptr_t, std::string, double, long long>;

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, const std::string& sql);
    void Bind(int index, const Value& value);
    // Runs the statement once and makes it ready for the next row.
    void Run();

  private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class SqliteDatabase {
  public:
    explicit SqliteDatabase(const std::string& path);
    void Execute(const std::string& sql);
    SqliteStatement Prepare(const std::string& sql) { return SqliteStatement(db_.get(), sql); }

  private:
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Close> db_;
};

} // namespace qeltraq::samples
