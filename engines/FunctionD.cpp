/*
 * Builds requests for functions D, DG and DN from up to three street codes. Street 1 is always
 * sent. Streets 2 and 3 are sent only when StreetChosen says their check box was on.
 * ColumnSettings applies the same tests, so the columns it reports are exactly the ones
 * FillWorkArea1 reads. No Work Area 2 fields are offered.
 */
#include "engines/FunctionD.h"

#include "batch/FunctionFacts.h"

#include <string_view>

namespace qeltraq {

namespace {

// The second and third street are used only when their check box was on; the page stores that in the
// IsSet flag of the street's "code has borough" setting.
bool StreetChosen(const IntSetting& hasBorough) {
    // IsSet carries the check box; Value of the same setting separately says whether the code
    // includes the borough.
    return hasBorough.IsSet == 1;
}

} // namespace

FunctionD::FunctionD(const Configuration& config)
    : Function(config, FactsOf("FD").WorkArea2Size),
      functionCode_(FactsServedBy(EngineKind::FunctionD, FunctionId(), FactsOf("FDN")).FunctionCode) {
    SetPassWorkArea2(false);
}

// Empty, so these functions add no Work Area 2 output columns.
void FunctionD::AppendWorkArea2Fields(OutputFieldList&) const {}

void FunctionD::FillWorkArea1(const Row& row) {
    const Configuration& config = Config();
    BlankWorkArea1();
    Put(wa1::IN_FunctionCode, functionCode_);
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

    // The false sends every street by code, never by name.
    PutStreet(row, 1, false, config.DStreet1Column, config.DStreet1CodeHasBorough.Value != 0,
              config.DStreet1BoroughColumn);
    if (StreetChosen(config.DStreet2CodeHasBorough)) {
        PutStreet(row, 2, false, config.DStreet2Column, config.DStreet2CodeHasBorough.Value != 0,
                  config.DStreet2BoroughColumn);
    }
    if (StreetChosen(config.DStreet3CodeHasBorough)) {
        PutStreet(row, 3, false, config.DStreet3Column, config.DStreet3CodeHasBorough.Value != 0,
                  config.DStreet3BoroughColumn);
    }
}

std::vector<ColumnSetting> FunctionD::ColumnSettings() const {
    const Configuration& config = Config();
    std::vector<ColumnSetting> settings;
    // Street 1 is always reported, matching FillWorkArea1.
    AppendStreetColumns(settings, "DStreet1Column", config.DStreet1Column,
                        config.DStreet1CodeHasBorough.Value != 0, "DStreet1BoroughColumn",
                        config.DStreet1BoroughColumn);
    if (StreetChosen(config.DStreet2CodeHasBorough)) {
        AppendStreetColumns(settings, "DStreet2Column", config.DStreet2Column,
                            config.DStreet2CodeHasBorough.Value != 0, "DStreet2BoroughColumn",
                            config.DStreet2BoroughColumn);
    }
    if (StreetChosen(config.DStreet3CodeHasBorough)) {
        AppendStreetColumns(settings, "DStreet3Column", config.DStreet3Column,
                            config.DStreet3CodeHasBorough.Value != 0, "DStreet3BoroughColumn",
                            config.DStreet3BoroughColumn);
    }
    return settings;
}

} // namespace qeltraq
