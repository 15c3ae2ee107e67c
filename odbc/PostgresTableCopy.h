#pragma once
// The rows of a PostgreSQL table read with COPY on a libpq connection in place of psqlODBC's "SELECT * FROM"
// the table, with the values exactly as psqlODBC gives them: the libpq session takes the ODBC session's
// settings that shape the server's text of a value (encoding, date and number styles, time zone, search
// path), and the text of each column is made into psqlODBC's text of it by the column's type. Only types
// whose text psqlODBC is known to give unchanged, or changed in a way followed here, are copied; a table
// with a column of any other type is read through the driver. Dates, times and timestamps in their plain
// form pass unchanged; psqlODBC rewrites the others (a date before Christ loses its era, infinity becomes
// a date of the year 9999), so the driver itself is asked for its text of such a value, once per value. The
// rows come in the order of a plain scan, which is the order in which the driver reads them too: scans that
// join one already under way and parallel scans are turned off, so that every read of a table gives its rows
// in the same order.

#include "odbc/Connection.h"
#include "odbc/PostgresCopyReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qeltraq::odbc {

class PostgresTableCopy {
  public:
    // Makes ready the copy of the rows of TABLE, whose own columns are COLUMNS, as READING (a psqlODBC
    // connection) would read them: nothing when a libpq connection to its server cannot be made as its user,
    // the table is not there to copy, or the environment variable QELTRAQ_NO_COPY_READ is set (to anything
    // but "0"), which leaves every read to the driver. Throws DatabaseError when READING fails.
    static std::unique_ptr<PostgresTableCopy> Open(const Connection& reading, const std::string& table,
                                                   std::size_t columns);

    // Starts the copy for columns whose SQL types, as the driver reports them, are TYPES; false (and nothing
    // read) when a column's text is not known to be psqlODBC's, or the server refuses the copy.
    bool Start(const std::vector<std::int32_t>& types);
    bool Started() const { return started_; }
    // The next row, each value as FetchValue reads it of a column of its type in TYPES, into ROW; false at
    // the end of the rows. A failure throws DatabaseError.
    bool FetchRow(const std::vector<std::int32_t>& types, std::vector<std::string>& row);

  private:
    // How psqlODBC's text of a value of a column's type is made from the server's.
    enum class Rendering { Unknown, AsIs, Boolean, UpperCase, Bytes, Date, Time, Timestamp };
    Rendering RenderingOf(Oid type) const;
    void Render(Rendering rendering, std::string& text);
    // psqlODBC's text of the value of type TYPE whose server text is TEXT, asked of the driver.
    std::string DriverText(const char* type, const std::string& text);

    // The ODBC connection whose reads the copy stands in for; it outlives the copy, and has nothing else
    // to do while the copy reads.
    const Connection* reading_ = nullptr;
    // DriverText's answers, by type and text.
    std::unordered_map<std::string, std::string> driverTexts_;
    PostgresCopyReader reader_;
    std::string query_;
    std::vector<Oid> types_;
    std::vector<Rendering> renderings_;
    std::vector<char> nulls_;
    // psqlODBC's texts of true and false; whether it writes a uuid in capitals.
    std::string trueText_;
    std::string falseText_;
    bool uuidKnown_ = false;
    bool uuidUpperCase_ = false;
    bool started_ = false;
};

} // namespace qeltraq::odbc
