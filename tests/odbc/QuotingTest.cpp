/*
 * Runs QuoteIdentifier over a table of names and their expected quoted forms, and checks both
 * diagnostic line formatters with and without a trailing line feed. Each QuotingCase becomes its
 * own parameterised test and is reported by its label.
 */
#include "odbc/Diagnostic.h"
#include "odbc/Identifier.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qeltraq::odbc {
namespace {

struct QuotingCase {
    std::string Label;
    std::string Name;
    std::string Quoted;
};

// gtest finds this PrintTo by argument-dependent lookup, so test names and failures show the label
// instead of a byte dump of three strings.
void PrintTo(const QuotingCase& c, std::ostream* out) {
    *out << c.Label;
}

class QuoteIdentifierTest : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(QuoteIdentifierTest, WrapsInDoubleQuotesAndDoublesInnerOnes) {
    EXPECT_EQ(QuoteIdentifier(GetParam().Name), GetParam().Quoted);
}

// In the statement_text case the only inner quote is doubled, so the whole text stays one quoted
// identifier and the following statement never ends it.
INSTANTIATE_TEST_SUITE_P(
    Names, QuoteIdentifierTest,
    ::testing::Values(QuotingCase{"plain", "Plain", "\"Plain\""}, QuotingCase{"empty", "", "\"\""},
                      QuotingCase{"blanks_and_quotes", "My \"Odd\" Table", "\"My \"\"Odd\"\" Table\""},
                      QuotingCase{"only_a_quote", "\"", "\"\"\"\""},
                      QuotingCase{"statement_text", "x\"; DROP TABLE t; --", "\"x\"\"; DROP TABLE t; --\""},
                      QuotingCase{"apostrophe", "O'Brien", "\"O'Brien\""}));

TEST(DiagnosticLinesTest, BareAndLineFeedForms) {
    const Diagnostic diag{"23000", 19, "UNIQUE constraint failed"};
    EXPECT_EQ(StateLine(diag, false), "SQLState:23000");
    EXPECT_EQ(ErrorLine(diag, false), "Error:UNIQUE constraint failed");
    EXPECT_EQ(StateLine(diag, true), "SQLState:23000\n");
    EXPECT_EQ(ErrorLine(diag, true), "Error:UNIQUE constraint failed\n");
}

} // namespace
} // namespace qeltraq::odbc
