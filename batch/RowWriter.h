#pragma once
// Where the rows of a run's tables go: the job decides whether they are sent at once or kept and committed
// in groups (and on which thread), the sinks and the engines' lists only hand their rows over.

#include "odbc/TableInsert.h"

#include <span>

namespace qeltraq {

class RowWriter {
  public:
    virtual ~RowWriter() = default;
    // Writes a row to TABLE, at once or kept for its group. A refused row is reported (at once, or once its
    // group was sent) and stops the run.
    virtual void Write(odbc::TableInsert& table, std::span<const odbc::Parameter> values) = 0;
    // Sends the rows kept so far and waits for them; reports and stops when a row is refused.
    virtual void Flush() = 0;
    // Flushes when the rows kept are due, also while no row is being added.
    virtual void FlushIfDue() = 0;
};

} // namespace qeltraq
