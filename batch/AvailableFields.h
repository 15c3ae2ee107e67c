#pragma once
// The fields an output record can be made of, as the output configuration page offers them for an output
// type: the input table's columns ("Custom" only), the Work Area 1 catalogue, the engine's Work Area 2
// catalogue.

#include "batch/Function.h"
#include "config/OutputConfiguration.h"
#include "odbc/Odbc.h"

namespace qeltraq {

// The fields an output record of OUTPUTTYPE can be made of: the input table's COLUMNS ("Custom" only), the
// Work Area 1 catalogue, the function's Work Area 2 catalogue.
OutputFieldList BuildAvailableFields(const std::vector<odbc::ColumnInfo>& columns,
                                     const std::string& inputTable, const Function& function,
                                     std::int32_t outputType);

// The part that needs no table: the Work Area 1 catalogue and the engine's Work Area 2 catalogue as the
// output type takes them, appended to `fields`.
void AppendCatalogueFields(OutputFieldList& fields, const Function& function, std::int32_t outputType);

// Settles SelectedFields after a job file was loaded: for "Custom" the loaded list is matched against the
// available fields (true in `dropped` when some could not be used); for every other type, all available
// fields in order.
void SettleSelectedFields(OutputConfiguration& output, const OutputFieldList& available, bool& dropped);

} // namespace qeltraq
