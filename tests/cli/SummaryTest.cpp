// The figures below a run's messages: the rows by code and the match rate, and both row counts when the
// table changed between its count and its read.

#include "cli/Summary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qeltraq::cli {
namespace {

JobOutcome TwoRowsRead(std::uint32_t counted, JobEnd end) {
    JobOutcome outcome;
    outcome.End = end;
    outcome.Reason = end == JobEnd::Completed ? StopReason::None : StopReason::DatabaseError;
    outcome.RowsCounted = counted;
    outcome.RowsProcessed = 2;
    outcome.RowsByCode[{"00", " "}] = 2;
    outcome.ReasonTexts[{"00", " "}] = "";
    return outcome;
}

TEST(Summary, NamesBothCountsWhenAFinishedJobReadOtherRowsThanItCounted) {
    struct Case {
        const char* Name;
        std::uint32_t Counted;
        JobEnd End;
        const char* Last; // after the match rate
    };
    const Case cases[] = {
        {"SameRows", 2, JobEnd::Completed, ""},
        {"FewerRead", 5, JobEnd::Completed,
         "Rows counted before the run: 5; rows read: 2. The shares and the match rate are of the rows "
         "read.\n"},
        {"MoreRead", 1, JobEnd::Completed,
         "Rows counted before the run: 1; rows read: 2. The shares and the match rate are of the rows "
         "read.\n"},
        // A job that stopped early read fewer rows for that reason alone.
        {"Aborted", 5, JobEnd::Aborted, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ostringstream out;
        PrintSummary(TwoRowsRead(c.Counted, c.End), out);
        EXPECT_EQ(out.str(), std::string("\n"
                                         "Rows by return code and reason code:\n"
                                         "  Return Reason      Rows   Share  Text\n"
                                         "  00     ' '            2  100.0%  \n"
                                         "Match rate: 100.0% (2 of 2 rows accepted)\n") +
                                 c.Last);
    }
}

TEST(Summary, AResumedJobIsCountedWholeAndSaysWhatThisRunDid) {
    JobOutcome outcome = TwoRowsRead(2, JobEnd::Completed);
    outcome.RowsBefore = 1;
    std::ostringstream out;
    PrintSummary(outcome, out);
    EXPECT_EQ(out.str(),
              "\n"
              "Rows by return code and reason code:\n"
              "  Return Reason      Rows   Share  Text\n"
              "  00     ' '            2  100.0%  \n"
              "Match rate: 100.0% (2 of 2 rows accepted)\n"
              "Resumed: this run answered 1 rows; the stopped run had answered 1. The figures above "
              "are of the whole job.\n");
    const nlohmann::ordered_json json = SummaryJson(outcome);
    EXPECT_EQ(json["rowsProcessed"], 2);
    EXPECT_EQ(json["rowsThisRun"], 1);
}

// A job that rejects nearly every row most often reads the wrong columns: the line after the summary says
// which code it was and what the job reads, only when more than 90 % of at least 100 rows failed.
TEST(Summary, AskesWhetherTheColumnsAreMappedRightWhenNearlyEveryRowFails) {
    const std::vector<std::string> mapping = {"house number <- column 1 name", "street name <- column 2 num"};
    const auto outcome = [](std::uint32_t rows, std::uint32_t rejected) {
        JobOutcome o;
        o.RowsCounted = o.RowsProcessed = rows;
        o.RowsRejected = rejected;
        o.RowsByCode[{"00", " "}] = rows - rejected;
        o.RowsByCode[{"42", " "}] = rejected / 4;
        o.RowsByCode[{"11", "X"}] = rejected - rejected / 4;
        o.ReasonTexts[{"11", "X"}] = "NOT RECOGNIZED. THERE ARE NO SIMILAR NAMES";
        return o;
    };
    EXPECT_EQ(
        MappingQuestion(outcome(100, 100), mapping),
        "100.0% of the rows were rejected, most with return code 11 reason code X (NOT RECOGNIZED. THERE "
        "ARE NO SIMILAR NAMES). Are the columns mapped right? house number <- column 1 name, street name "
        "<- column 2 num\n");
    EXPECT_NE(MappingQuestion(outcome(200, 181), mapping), "");
    EXPECT_EQ(MappingQuestion(outcome(200, 180), mapping), ""); // 90 % is not more than 90 %
    EXPECT_EQ(MappingQuestion(outcome(99, 99), mapping), "");   // too few rows to tell
}

} // namespace
} // namespace qeltraq::cli
