#include "gis/CsvImport.h"

#include "odbc/TableInsert.h"

#include "gis/CsvReader.h"
#include "gis/InputFile.h"
#include "gis/SheetReader.h"
#include "gis/TextDecoder.h"
#include "odbc/Catalog.h"
#include "odbc/DatabaseError.h"
#include "odbc/Dialect.h"
#include "odbc/Identifier.h"
#include "odbc/NameRules.h"
#include "odbc/PreparedStatement.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sqlext.h>

namespace qeltraq::gis {

namespace {

std::string SeparatorName(char separator) {
    return separator == '\t' ? "tab" : std::string("'") + separator + "'";
}

std::string Failure(const std::string& what, const odbc::Diagnostic& diag) {
    return what + " SQLState:" + diag.State + " Error:" + diag.Message;
}

// The records of the input, read as often as the import needs them: twice, once to check and once to load.
class Records {
  public:
    virtual ~Records() = default;
    // False at the end, or on a fault (then Error() is not empty).
    virtual bool Next(std::vector<std::string>& fields) = 0;
    virtual const std::string& Error() const = 0;
    // Where the record read last begins: "line 7", "row 7".
    virtual std::string Where() const = 0;
    // What the header is called in messages.
    virtual std::string Header() const = 0;
    // What helps to read a record with the wrong number of fields.
    virtual std::string FieldsHint() const { return {}; }
    virtual bool Rewind(std::string& error) = 0;
};

class CsvRecords : public Records {
  public:
    CsvRecords(InputFile& input, const ImportSettings& settings)
        : input_(input), encoding_(settings.Encoding), options_{0, settings.MaxRecordBytes} {
        Start();
    }
    bool Next(std::vector<std::string>& fields) override { return reader_.Next(fields); }
    const std::string& Error() const override { return reader_.Error(); }
    std::string Where() const override { return "line " + std::to_string(reader_.Line()); }
    std::string Header() const override { return "header line"; }
    std::string FieldsHint() const override {
        return " (separator " + SeparatorName(reader_.Separator()) + ")";
    }
    bool Rewind(std::string& error) override {
        if (!input_.Rewind(error)) {
            return false;
        }
        // The second pass reads with the separator the first one found.
        options_.Separator = reader_.Separator();
        Start();
        return true;
    }

    const CsvReader& Reader() const { return reader_; }
    const TextDecoder& Decoder() const { return *decoder_; }

  private:
    void Start() {
        decoder_ = std::make_unique<TextDecoder>(input_, encoding_);
        reader_.Open(*decoder_, options_);
    }

    InputFile& input_;
    std::string encoding_;
    CsvOptions options_;
    std::unique_ptr<TextDecoder> decoder_;
    CsvReader reader_;
};

class SheetRecords : public Records {
  public:
    explicit SheetRecords(SheetReader& reader) : reader_(reader) {}
    bool Next(std::vector<std::string>& fields) override {
        if (!header_) {
            header_ = true;
            fields = reader_.Columns();
            return true;
        }
        return reader_.Next(fields);
    }
    const std::string& Error() const override { return none_; }
    std::string Where() const override { return "row " + std::to_string(header_ ? reader_.Row() : 1); }
    std::string Header() const override { return "header row"; }
    bool Rewind(std::string&) override {
        reader_.Rewind();
        header_ = false;
        return true;
    }

  private:
    SheetReader& reader_;
    bool header_ = false;
    std::string none_;
};

// The first pass: the header's names as the database would keep them, and every record's field count. False
// with a message naming the line (or row) of the first fault.
bool Check(const std::string& path, Records& records, const odbc::NameRules& rules,
           std::vector<std::string>& columns, std::string& message) {
    const auto fault = [&](const std::string& what) {
        message = path + ": " + what + "; nothing was imported";
        return false;
    };
    if (!records.Next(columns)) {
        if (!records.Error().empty()) {
            return fault(records.Error());
        }
        message = path + " is empty: it has no " + records.Header();
        return false;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string where =
            records.Where() + ": column " + std::to_string(i + 1) + " of the " + records.Header();
        if (columns[i].empty()) {
            return fault(where + " has no name");
        }
        if (rules.MaxColumnName != 0 && columns[i].size() > rules.MaxColumnName) {
            return fault(where + ", \"" + columns[i] + "\", is " + std::to_string(columns[i].size()) +
                         " bytes long; the database keeps names of up to " +
                         std::to_string(rules.MaxColumnName) + " bytes whole");
        }
        for (std::size_t k = 0; k < i; ++k) {
            if (rules.Same(columns[k], columns[i])) {
                return fault(records.Where() + ": the " + records.Header() + " names the column \"" +
                             columns[i] + "\" twice" +
                             (columns[k] == columns[i] ? "" : " (as \"" + columns[k] + "\" too)"));
            }
        }
    }
    std::vector<std::string> fields;
    while (records.Next(fields)) {
        if (fields.size() != columns.size()) {
            message = path + ": " + records.Where() + " has " + std::to_string(fields.size()) +
                      (fields.size() == 1 ? " field" : " fields") + " where the " + records.Header() +
                      " has " + std::to_string(columns.size()) + records.FieldsHint() +
                      "; nothing was imported";
            return false;
        }
    }
    if (!records.Error().empty()) {
        return fault(records.Error());
    }
    return true;
}

// The database's own names for the new table's columns must be the header's, byte for byte: a database that
// cuts or folds a name without refusing it would leave a table whose columns no job names.
bool SameColumns(const odbc::Connection& connection, const std::string& table,
                 const std::vector<std::string>& columns, std::string& message) {
    const std::vector<odbc::ColumnInfo> made = odbc::ListColumns(connection, table);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string kept = i < made.size() ? made[i].Name : std::string();
        if (kept != columns[i]) {
            message = "the database keeps the column \"" + columns[i] + "\" as \"" + kept +
                      "\"; nothing was imported";
            return false;
        }
    }
    return true;
}

} // namespace

CsvImportResult ImportCsv(const std::string& path, const odbc::Connection& connection,
                          const std::string& table, bool replace, const CsvImportProgress& progress,
                          const ImportSettings& settings) {
    CsvImportResult result;
    if (table.empty()) {
        result.Message = "no table name was given for " + path;
        return result;
    }
    if (!settings.Encoding.empty() && !TextDecoder::Known(settings.Encoding, result.Message)) {
        return result;
    }
    odbc::NameRules rules;
    try {
        rules = odbc::ReadNameRules(connection);
    } catch (const odbc::DatabaseError& error) {
        result.Message = Failure("The database cannot be read.", error.First());
        return result;
    }
    if (rules.MaxTableName != 0 && table.size() > rules.MaxTableName) {
        result.Message = "the table name " + table + " is " + std::to_string(table.size()) +
                         " bytes long; the database keeps names of up to " +
                         std::to_string(rules.MaxTableName) + " bytes whole";
        return result;
    }

    // The input is opened once; what kind it is follows from its name, else from its first bytes.
    InputFile input;
    std::string head;
    if (!input.Open(path, result.Message) || !input.Peek(128, head, result.Message)) {
        return result;
    }
    const std::string workbook = WorkbookKind(path, head);
    SheetReader sheet;
    std::unique_ptr<Records> records;
    CsvRecords* csv = nullptr;
    if (workbook.empty()) {
        if (!settings.Sheet.empty()) {
            result.Message = "a sheet is named, but " + path + " is read as a CSV file (a workbook's name " +
                             "ends in .xlsx or .ods)";
            return result;
        }
        auto csvRecords = std::make_unique<CsvRecords>(input, settings);
        csv = csvRecords.get();
        records = std::move(csvRecords);
    } else {
        if (!settings.Encoding.empty()) {
            // A workbook's text is Unicode whatever was named: a name that changes nothing is a mistake.
            result.Message = "an encoding is named, but " + path + " is a workbook, whose text needs none";
            return result;
        }
        std::string wholePath;
        if (!input.WholeFile("." + std::string(workbook == "XLSX" ? "xlsx" : "ods"), wholePath,
                             result.Message) ||
            !sheet.Open(wholePath, workbook, settings.Sheet, result.Message)) {
            if (wholePath != path) {
                // The messages name the file the user gave, not its copy.
                const std::size_t at = result.Message.find(wholePath);
                if (!wholePath.empty() && at != std::string::npos) {
                    result.Message.replace(at, wholePath.size(), path);
                }
            }
            return result;
        }
        result.Sheet = sheet.Sheet();
        records = std::make_unique<SheetRecords>(sheet);
    }
    const bool checked = Check(path, *records, rules, result.Columns, result.Message);
    if (csv != nullptr) {
        result.Separator = csv->Reader().Separator();
        result.Encoding = csv->Decoder().Encoding();
        result.NotUtf8 = csv->Decoder().NotUtf8();
        result.TooLong = csv->Reader().TooLong();
    }
    if (!checked) {
        return result;
    }

    std::vector<std::string> tables;
    try {
        tables = odbc::ListTables(connection);
    } catch (const odbc::DatabaseError& error) {
        result.Message = Failure("The database cannot be read.", error.First());
        return result;
    }
    const bool exists = std::any_of(tables.begin(), tables.end(),
                                    [&](const std::string& name) { return rules.Same(name, table); });
    if (exists && !replace) {
        result.Message = "the table " + table + " already exists; use --replace to replace it";
        return result;
    }
    const std::string quotedTable = odbc::QuoteIdentifier(table);
    std::string create = "CREATE TABLE " + quotedTable + " (";
    for (std::size_t i = 0; i < result.Columns.size(); ++i) {
        const std::string separator = i == 0 ? "" : ", ";
        create += separator + odbc::QuoteIdentifier(result.Columns[i]) + " TEXT";
    }
    create += ")";
    try {
        if (exists) {
            connection.Execute("DROP TABLE " + quotedTable);
        }
        connection.Execute(create);
    } catch (const odbc::DatabaseError& e) {
        result.Message =
            std::string("The database did not allow the creation of the table ") + table + ": " + e.what();
        return result;
    }

    // From here on a failure drops the new table again. The failure that got here is the one reported:
    // what the rollback or the drop might add would only hide it.
    odbc::Diagnostic diag;
    const auto fail = [&](const std::string& message) {
        try {
            connection.Rollback();
            connection.SetAutoCommit(true);
        } catch (const odbc::DatabaseError&) {
        }
        try {
            connection.Execute("DROP TABLE " + quotedTable);
        } catch (const odbc::DatabaseError&) {
            // The table stays; the message below still says that the import failed.
        }
        result.Message = message;
        result.Rows = 0;
        return result;
    };

    std::string renamed;
    try {
        if (!SameColumns(connection, table, result.Columns, renamed)) {
            return fail(path + ": " + renamed);
        }
    } catch (const odbc::DatabaseError& error) {
        return fail(Failure("The database cannot be read.", error.First()));
    }
    try {
        // A job on the new table reads it on a second connection while it writes: on SQLite only in WAL
        // mode. A database that keeps its mode still works, at the pace of one connection.
        odbc::Dialect::Of(connection).LetReadersAlongside(connection);
    } catch (const odbc::DatabaseError&) {
    }

    // The rows go in as the job's rows do: kept for a commit group, then sent many to a statement.
    odbc::TableInsert group(table, result.Columns.size(),
                            odbc::InsertTexts{"The database did not allow the preparation of the insert.",
                                              "The database did not allow the addition of a record."});
    std::vector<odbc::Parameter> values(result.Columns.size());
    std::vector<std::string> lines;
    lines.reserve(CommitGroupRows);
    try {
        connection.SetAutoCommit(false);
    } catch (const odbc::DatabaseError& error) {
        return fail(Failure("The database did not allow a transaction.", error.First()));
    }
    std::string error;
    if (!records->Rewind(error)) {
        return fail(error);
    }
    std::vector<std::string> fields;
    records->Next(fields); // the header, checked above
    const auto flush = [&]() -> bool {
        const std::size_t rows = lines.size();
        if (rows > 0) {
            group.HandOff(0);
            if (!group.SendHandedOff(connection, 0, diag)) {
                // Some databases give up the whole transaction on a refused statement, others keep what ran:
                // back to the last commit, then row by row, to name the line of the refused row.
                try {
                    connection.Rollback();
                } catch (const odbc::DatabaseError& error) {
                    fail(Failure("The database did not allow the commit.", error.First()));
                    return false;
                }
                for (std::size_t r = 0; r < rows; ++r) {
                    const odbc::TableInsert::Result sent = group.SendHandedOffRow(connection, 0, r, diag);
                    if (sent == odbc::TableInsert::Result::PrepareFailed) {
                        fail(Failure("The database did not allow the preparation of the insert.", diag));
                        return false;
                    }
                    if (sent == odbc::TableInsert::Result::ExecuteFailed) {
                        fail(Failure("The database did not allow the addition of the record of " + lines[r] +
                                         ".",
                                     diag));
                        return false;
                    }
                }
                // Every row went in alone: the statement of many rows is what this database refuses.
                group.SendRowsAlone();
            }
            group.ForgetHandedOff(0);
            lines.clear();
        }
        try {
            connection.Commit();
        } catch (const odbc::DatabaseError& error) {
            fail(Failure("The database did not allow the commit.", error.First()));
            return false;
        }
        result.Rows += rows;
        return true;
    };
    while (records->Next(fields)) {
        if (fields.size() != result.Columns.size()) {
            return fail(path + ": " + records->Where() + " changed while it was imported");
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            values[i] = {fields[i], false, SQL_VARCHAR};
        }
        group.Keep(values);
        lines.push_back(records->Where());
        if (lines.size() == CommitGroupRows) {
            if (!flush()) {
                return result;
            }
            if (progress && !progress(result.Rows)) {
                return fail("The import was cancelled.");
            }
        }
    }
    if (!records->Error().empty()) {
        return fail(path + ": " + records->Error());
    }
    if (!flush()) {
        return result;
    }
    try {
        connection.SetAutoCommit(true);
    } catch (const odbc::DatabaseError& error) {
        return fail(Failure("The database did not allow the commit.", error.First()));
    }
    if (progress) {
        progress(result.Rows);
    }
    result.Ok = true;
    return result;
}

std::string TableNameFor(const std::string& csvPath) {
    return std::filesystem::path(csvPath).stem().string();
}

std::string SqliteDatabaseBeside(const std::string& csvPath) {
    std::filesystem::path path(csvPath);
    path.replace_extension(".sqlite");
    return path.string();
}

std::string SqliteConnectionString(const std::string& databasePath) {
    // A value holding ';' or braces must be braced, a '}' doubled.
    std::string value = databasePath;
    if (databasePath.find_first_of(";{}") != std::string::npos) {
        value = "{";
        for (char c : databasePath) {
            value += c;
            if (c == '}') {
                value += '}';
            }
        }
        value += "}";
    }
    return "Driver=SQLite3;Database=" + value + ";JournalMode=WAL;SyncPragma=NORMAL";
}

} // namespace qeltraq::gis
