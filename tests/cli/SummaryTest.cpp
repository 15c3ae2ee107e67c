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

} // namespace
} // namespace qeltraq::cli
