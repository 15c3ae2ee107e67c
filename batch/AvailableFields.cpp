/*
 * Builds the list of fields an output record may draw from, and settles a loaded selection against
 * that list. BuildAvailableFields puts the input table's columns first, and only for Custom.
 * AppendCatalogueFields then adds the Work Area 1 fields and the function's Work Area 2 fields
 * that the output type takes. SettleSelectedFields receives the finished list as its available
 * set.
 */
#include "batch/AvailableFields.h"

#include "batch/WorkArea1Catalogue.h"
#include "config/SelectedFieldsCheck.h"

namespace qeltraq {

OutputFieldList BuildAvailableFields(const std::vector<odbc::ColumnInfo>& columns,
                                     const std::string& inputTable, const Function& function,
                                     std::int32_t outputType) {
    OutputFieldList fields;
    if (outputType == output_type::Custom) {
        std::int32_t number = 1;
        for (const odbc::ColumnInfo& column : columns) {
            // For table "addr" and column "zip" the name is "addr_zip", and the last two arguments
            // are 5 and 3: the position and the length of "zip" within that name.
            auto field = std::make_shared<OutputField>(inputTable + "_" + column.Name, 0,
                                                       static_cast<std::int32_t>(inputTable.size()) + 1,
                                                       static_cast<std::int32_t>(column.Name.size()));
            // Column numbers count from 1, matching BatchRun's check, which refuses numbers
            // outside 1 to the column count.
            field->ColumnNumber = number++;
            field->SqlType = column.DataType;
            fields.push_back(std::move(field));
        }
    }
    AppendCatalogueFields(fields, function, outputType);
    return fields;
}

void AppendCatalogueFields(OutputFieldList& fields, const Function& function, std::int32_t outputType) {
    if (outputType == output_type::WorkArea1Only || outputType == output_type::Wa1AndWa2 ||
        outputType == output_type::Custom) {
        AppendWorkArea1Fields(fields);
    }
    if (outputType == output_type::WorkArea2Only || outputType == output_type::Wa1AndWa2 ||
        outputType == output_type::Custom) {
        function.AppendWorkArea2Fields(fields);
    }
}

void SettleSelectedFields(OutputConfiguration& output, const OutputFieldList& available, bool& dropped) {
    dropped = false;
    if (output.OutputType == output_type::Custom) {
        // For Custom, only the loaded selections that CheckSelectedFields can match are kept;
        // every other type ignores the loaded list.
        SelectedFieldsCheckResult result = CheckSelectedFields(output.SelectedFields, available);
        output.SelectedFields = std::move(result.Selected);
        dropped = result.AnyDropped;
    } else {
        output.SelectedFields = available;
    }
}

} // namespace qeltraq
