#include "engines/FunctionD.h"

#include <string_view>

namespace qeltraq {

namespace {

// The second and third street are used only when their check box was on; the page stores that in the
// IsSet flag of the street's "code has borough" setting.
bool StreetChosen(const IntSetting& hasBorough) {
    return hasBorough.IsSet == 1;
}

} // namespace

FunctionD::FunctionD(const Configuration& config) : Function(config, 0) {
    SetPassWorkArea2(false);
}

void FunctionD::AppendWorkArea2Fields(OutputFieldList&) const {}

bool FunctionD::ProcessRecord(BatchRun& run, const Row& row, const ColumnTypes& types,
                              std::uint32_t recordId) {
    FillWorkArea1(row);
    return ProcessCommon(run, row, types, recordId);
}

void FunctionD::FillWorkArea1(const Row& row) {
    const Configuration& config = Config();
    BlankWorkArea1();
    if (FunctionId() == "FD") {
        Put(wa1::IN_FunctionCode, "D ");
    } else if (FunctionId() == "FDG") {
        Put(wa1::IN_FunctionCode, "DG");
    } else {
        Put(wa1::IN_FunctionCode, "DN");
    }
    if (config.CompactStreetNames.Value != 0) {
        PutChar(wa1::IN_CompactNameFlag, 'C');
    }
    if (config.CrossStreetNames.Value != 0) {
        PutChar(wa1::IN_CrossStreetNamesFlag, 'E');
    }
    PutChar(wa1::IN_FixedIndicator, 'P');
    if (config.BrowseFlag.IsSet == 1) {
        Put(wa1::IN_BrowseFlag, config.BrowseFlag.Value);
    }

    PutStreetCode(row, 1, config.DStreet1Column, config.DStreet1CodeHasBorough, config.DStreet1BoroughColumn);
    if (StreetChosen(config.DStreet2CodeHasBorough)) {
        PutStreetCode(row, 2, config.DStreet2Column, config.DStreet2CodeHasBorough,
                      config.DStreet2BoroughColumn);
    }
    if (StreetChosen(config.DStreet3CodeHasBorough)) {
        PutStreetCode(row, 3, config.DStreet3Column, config.DStreet3CodeHasBorough,
                      config.DStreet3BoroughColumn);
    }
}

void FunctionD::PutStreetCode(const Row& row, unsigned street, const IntSetting& column,
                              const IntSetting& hasBorough, const IntSetting& boroughColumn) {
    const std::string_view value = Column(row, column);
    // A code that carries its borough gives up its first character to the borough code.
    const bool carriesBorough = hasBorough.Value != 0;
    Put(wa1::StreetIn(wa1::IN_STREET1_StreetCode, street),
        carriesBorough && !value.empty() ? value.substr(1) : value);
    const std::string_view borough = carriesBorough ? value : std::string_view(Column(row, boroughColumn));
    PutChar(wa1::StreetIn(wa1::IN_STREET1_BoroughCode, street),
            BoroughCodeFromValue(borough.empty() ? " " : borough));
}

std::vector<ColumnSetting> FunctionD::ColumnSettings() const {
    const Configuration& config = Config();
    std::vector<ColumnSetting> settings;
    const auto addStreet = [&settings](const char* columnName, const IntSetting& column,
                                       const IntSetting& hasBorough, const char* boroughName,
                                       const IntSetting& boroughColumn) {
        settings.push_back({columnName, column.Value});
        if (hasBorough.Value == 0) {
            settings.push_back({boroughName, boroughColumn.Value});
        }
    };
    addStreet("DStreet1Column", config.DStreet1Column, config.DStreet1CodeHasBorough, "DStreet1BoroughColumn",
              config.DStreet1BoroughColumn);
    if (StreetChosen(config.DStreet2CodeHasBorough)) {
        addStreet("DStreet2Column", config.DStreet2Column, config.DStreet2CodeHasBorough,
                  "DStreet2BoroughColumn", config.DStreet2BoroughColumn);
    }
    if (StreetChosen(config.DStreet3CodeHasBorough)) {
        addStreet("DStreet3Column", config.DStreet3Column, config.DStreet3CodeHasBorough,
                  "DStreet3BoroughColumn", config.DStreet3BoroughColumn);
    }
    return settings;
}

} // namespace qeltraq
