// A row the database refuses in the middle of a write group, on PostgreSQL with both of psqlODBC's rollback
// behaviours: by default only the failed statement is given up, with "Protocol=7.4-1" the whole open
// transaction. Either way every row before the refused one stays, in every table, and the refused row is
// reported as a single INSERT would be. A trigger that an event trigger attaches when the job creates its
// output table does the refusing, so the job's own statements are the only ones inside its transactions.

#include "tests/batch/JobHarness.h"
#include "tests/support/TestDatabases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qeltraq::test {
namespace {

struct Setting {
    const char* Name;
    const char* ConnectionExtra;
};

class RefusedRowTest : public ::testing::TestWithParam<Setting> {
  protected:
    static std::string Connection() {
        const auto conn = PostgresConnectionString();
        if (!conn) {
            throw std::runtime_error("the PostgreSQL test server is not running");
        }
        return *conn + GetParam().ConnectionExtra;
    }

    RefusedRowTest()
        : job(Connection()), input(UniqueName("Refusal In")), out(UniqueName("Refusal Out")),
          err(UniqueName("Refusal Err")), refuse(UniqueName("refuse_row")),
          attach(UniqueName("attach_refusal")) {
        job.Execute("CREATE TABLE " + odbc::QuoteIdentifier(input) + " (\"name\" VARCHAR(20))");
        job.config.InputTableName = {input, 1};
        job.output.OutputTableName = out;
        job.output.ErrorTableName = err;
        job.output.SelectedFields = {std::make_shared<OutputField>("WA1_GRC", 1, 716, 2)};
    }

    ~RefusedRowTest() override {
        for (const std::string& sql : {"DROP EVENT TRIGGER IF EXISTS " + odbc::QuoteIdentifier(attach),
                                       "DROP FUNCTION IF EXISTS " + odbc::QuoteIdentifier(attach) + "()",
                                       "DROP TABLE IF EXISTS " + odbc::QuoteIdentifier(input) + ", " +
                                           odbc::QuoteIdentifier(out) + ", " + odbc::QuoteIdentifier(err),
                                       "DROP FUNCTION IF EXISTS " + odbc::QuoteIdentifier(refuse) + "()"}) {
            try {
                job.Execute(sql);
            } catch (const odbc::DatabaseError&) {
            }
        }
    }

    void AddRows(int count) {
        job.Execute("INSERT INTO " + odbc::QuoteIdentifier(input) +
                    " SELECT 'n' || i FROM generate_series(1, " + std::to_string(count) + ") AS i");
    }

    // Makes the output table, once the job creates it, refuse the row of RECORDID.
    void RefuseOutputRecord(int recordId) {
        job.Execute("CREATE FUNCTION " + odbc::QuoteIdentifier(refuse) +
                    "() RETURNS trigger AS $$ BEGIN IF NEW.recordid = " + std::to_string(recordId) +
                    " THEN RAISE EXCEPTION 'record % refused', NEW.recordid; END IF; RETURN NEW; END $$ "
                    "LANGUAGE plpgsql");
        // Event triggers see every table made on the server; this one acts on the job's output table only.
        job.Execute("CREATE FUNCTION " + odbc::QuoteIdentifier(attach) +
                    "() RETURNS event_trigger AS $$ DECLARE made record; BEGIN "
                    "FOR made IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP "
                    "IF made.object_type = 'table' AND made.objid = to_regclass(" +
                    Literal(odbc::QuoteIdentifier(out)) +
                    ") THEN EXECUTE 'CREATE TRIGGER refuse BEFORE INSERT ON ' || made.object_identity || "
                    "' FOR EACH ROW EXECUTE FUNCTION ' || " +
                    Literal(odbc::QuoteIdentifier(refuse)) +
                    " || '()'; END IF; END LOOP; END $$ LANGUAGE plpgsql");
        job.Execute("CREATE EVENT TRIGGER " + odbc::QuoteIdentifier(attach) +
                    " ON ddl_command_end WHEN TAG IN ('CREATE TABLE') EXECUTE FUNCTION " +
                    odbc::QuoteIdentifier(attach) + "()");
    }

    static std::string Literal(const std::string& text) {
        std::string literal = "'";
        for (char c : text) {
            literal += c == '\'' ? "''" : std::string(1, c);
        }
        return literal + "'";
    }

    std::vector<Row> Ids(const std::string& table, const char* column) {
        return job.Query("SELECT " + std::string(column) + " FROM " + odbc::QuoteIdentifier(table) +
                         " ORDER BY 1");
    }

    JobHarness job;
    std::string input;
    std::string out;
    std::string err;
    std::string refuse;
    std::string attach;
};

TEST_P(RefusedRowTest, RowsBeforeTheRefusedOneStayAndItIsReportedAsToday) {
    AddRows(6);
    RefuseOutputRecord(4);
    SetAnswers({{"00"}, {"12", "X"}, {"00"}});

    EXPECT_FALSE(job.Run());

    EXPECT_EQ(Ids(out, "RecordId"), (std::vector<Row>{{"1"}, {"3"}}));
    EXPECT_EQ(Ids(err, "\"BadRecordId\""), (std::vector<Row>{{"2"}}));
    const auto& m = job.monitor.Messages;
    const auto at = std::find(m.begin(), m.end(), "The database did not allow the addition of a record.");
    ASSERT_NE(at, m.end()) << ::testing::PrintToString(m);
    ASSERT_GE(m.end() - at, 7);
    EXPECT_EQ(at[1], "Here is the error message that it returned:");
    EXPECT_EQ(at[2], "SQLState:P0001");
    EXPECT_THAT(at[3],
                ::testing::AllOf(::testing::StartsWith("Error:"), ::testing::HasSubstr("record 4 refused")));
    EXPECT_EQ(at[4], "");
    EXPECT_EQ(at[5], "The batch job was aborted before having completed.");
    EXPECT_EQ(
        std::count_if(m.begin(), m.end(), [](const std::string& line) { return line.starts_with("Error:"); }),
        1);
}

TEST_P(RefusedRowTest, EarlierGroupsAndTheOpenGroupsRowsBeforeTheRefusedOneStay) {
    // Several groups of 1,000 rows; every seventh row is rejected into the error table.
    AddRows(3000);
    RefuseOutputRecord(2500);
    std::vector<Answer> answers;
    for (int id = 1; id <= 3000; ++id) {
        answers.push_back(id % 7 == 0 ? Answer{"42", "R"} : Answer{"00"});
    }
    SetAnswers(answers);

    EXPECT_FALSE(job.Run());

    const auto outputCount = job.Query("SELECT COUNT(*), MAX(RecordId) FROM " + odbc::QuoteIdentifier(out));
    const auto errorCount =
        job.Query("SELECT COUNT(*), MAX(\"BadRecordId\") FROM " + odbc::QuoteIdentifier(err));
    // Rows 1 to 2499: the 357 multiples of seven (the last 2499) rejected, the other 2142 accepted.
    EXPECT_EQ(outputCount, (std::vector<Row>{{"2142", "2498"}}));
    EXPECT_EQ(errorCount, (std::vector<Row>{{"357", "2499"}}));
}

INSTANTIATE_TEST_SUITE_P(Protocols, RefusedRowTest,
                         ::testing::Values(Setting{"StatementRollback", ""},
                                           Setting{"TransactionRollback", "Protocol=7.4-1;"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qeltraq::test
