#pragma once
// The input configuration: every choice of the input side of a job, as a flat record of settings,
// each a value (32-bit integer or narrow string) and a 32-bit IsSet flag, and its .TQI file.
//
// The members are the settings, declared in file order (the order is the file format).
// `AlternateBoroughCodes` is a flag without a value of its own covering the five codes after it, which have
// no flags. Strings are narrow byte strings (UTF-8 on this platform); wide strings in old files are converted
// to UTF-8 on reading.

#include "config/Archive.h"

#include <cstdint>
#include <span>
#include <string>

namespace qeltraq {

struct IntSetting {
    std::int32_t Value = 0;
    std::int32_t IsSet = 0;
    bool operator==(const IntSetting&) const = default;
};

struct StringSetting {
    std::string Value;
    std::int32_t IsSet = 0;
    bool operator==(const StringSetting&) const = default;
};

class Configuration {
  public:
    StringSetting InputTableName;
    StringSetting FunctionId;
    IntSetting BnBinColumn;
    IntSetting BlFullBbl;
    IntSetting BlBoroughColumn;
    IntSetting BlTaxBlockColumn;
    IntSetting BlTaxLotColumn;
    IntSetting F1aHouseNumberKind;
    IntSetting F1aHouseNumberColumn;
    IntSetting F1aStreetKind;
    IntSetting F1aStreetColumn;
    IntSetting F1aStreetCodeHasBorough;
    IntSetting F1aBoroughColumn;
    IntSetting F1aBoroughKind;
    IntSetting ExtendedListKind;
    IntSetting OutputCompleteList;
    StringSetting ExtendedListTable;
    IntSetting MorvDataRequest;
    IntSetting ExtendedModeSwitch;
    IntSetting F1aInputUnit;
    IntSetting F1aUnitColumn;
    IntSetting ApHouseNumberKind;
    IntSetting ApHouseNumberColumn;
    IntSetting ApStreetKind;
    IntSetting ApStreetColumn;
    IntSetting ApStreetCodeHasBorough;
    IntSetting ApBoroughColumn;
    IntSetting ApBoroughKind;
    IntSetting ApModeSwitch;
    IntSetting F1bHouseNumberKind;
    IntSetting F1bHouseNumberColumn;
    IntSetting F1bStreetKind;
    IntSetting F1bStreetColumn;
    IntSetting F1bStreetCodeHasBorough;
    IntSetting F1bBoroughColumn;
    IntSetting F1bBoroughKind;
    IntSetting F1bExtendedListKind;
    IntSetting F1bOutputCompleteList;
    StringSetting F1bExtendedListTable;
    IntSetting F1bMorvDataRequest;
    IntSetting F1bModeSwitch;
    IntSetting F1bRoadBed;
    IntSetting F1bInputUnit;
    IntSetting F1bUnitColumn;
    IntSetting F1HouseNumberKind;
    IntSetting F1HouseNumberColumn;
    IntSetting F1StreetKind;
    IntSetting F1StreetColumn;
    IntSetting F1StreetCodeHasBorough;
    IntSetting F1BoroughColumn;
    IntSetting F1RoadBed;
    IntSetting F1BoroughKind;
    IntSetting F1ModeSwitch;
    IntSetting F2StreetKind;
    IntSetting F2Street1Column;
    IntSetting F2Street1CodeHasBorough;
    IntSetting F2Street1BoroughColumn;
    IntSetting F2Street2Column;
    IntSetting F2Street2CodeHasBorough;
    IntSetting F2Street2BoroughColumn;
    IntSetting F2UseCompassDirection;
    IntSetting F2CompassColumn;
    IntSetting F2OutputAuxNodes;
    StringSetting F2AuxNodesTable;
    IntSetting DStreet1Column;
    IntSetting DStreet1CodeHasBorough;
    IntSetting DStreet1BoroughColumn;
    IntSetting DStreet2Column;
    IntSetting DStreet2CodeHasBorough;
    IntSetting DStreet2BoroughColumn;
    IntSetting DStreet3Column;
    IntSetting DStreet3CodeHasBorough;
    IntSetting DStreet3BoroughColumn;
    IntSetting F3StreetKind;
    IntSetting F3OnStreetColumn;
    IntSetting F3OnStreetCodeHasBorough;
    IntSetting F3OnStreetBoroughColumn;
    IntSetting F3CrossStreet1Column;
    IntSetting F3CrossStreet1CodeHasBorough;
    IntSetting F3CrossStreet1BoroughColumn;
    IntSetting F3CrossStreet2Column;
    IntSetting F3CrossStreet2CodeHasBorough;
    IntSetting F3CrossStreet2BoroughColumn;
    IntSetting F3OutputAuxSegments;
    StringSetting F3AuxSegmentsTable;
    IntSetting F3ModeSwitch;
    IntSetting F3cCompassColumn;
    IntSetting F3cOutputAuxSegments;
    StringSetting F3cAuxSegmentsTable;
    IntSetting F3cModeSwitch;
    IntSetting F3sOutputIntersections;
    StringSetting F3sIntersectionsTable;
    IntSetting F3sUseCompass1;
    IntSetting F3sCompass1Column;
    IntSetting F3sUseCompass2;
    IntSetting F3sCompass2Column;
    IntSetting F3sRealStreetsOnly;
    IntSetting F3sRoadBed;
    IntSetting F3sFullStretch;
    IntSetting StreetByName;
    StringSetting StreetNameLength;
    IntSetting CompactStreetNames;
    IntSetting CrossStreetNames;
    std::int32_t AlternateBoroughCodes = 0; // flag only: covers the five codes below
    std::string AlternateBoroughCode1;
    std::string AlternateBoroughCode2;
    std::string AlternateBoroughCode3;
    std::string AlternateBoroughCode4;
    std::string AlternateBoroughCode5;
    StringSetting BrowseFlag;

    // Number of items visited by ForEachSetting (the 110 rows of the table).
    static constexpr int SettingCount = 110;

    // Reads the whole .TQI file. True when the whole sequence was read. False when the file cannot be opened
    // or read (or exceeds MaxJobFileSize) or any item cannot be read; then the items read before the failure
    // hold the values just read and the rest keep their previous values. Bytes after the last item are
    // ignored.
    bool LoadFile(const std::string& path);
    // Creates or truncates the file and writes every setting, then flushes it. False on any failure.
    bool SaveFile(const std::string& path) const;

    // The same sequences from and to memory; LoadBytes puts the reason of a failure in `error` when given
    // (used by qeltraq-batch, which reads the file itself with ReadFileBytes to report why it cannot).
    bool LoadBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    ByteBuffer SaveBytes() const;

    // Serialize in both directions, in file order. Reading stops at the first failing read and returns false.
    void Serialize(ArchiveWriter& archive) const;
    bool Serialize(ArchiveReader& archive);

    // Calls visit(name, item) for the 110 rows in file order. `item` is an IntSetting&, a StringSetting&, an
    // std::int32_t& (the AlternateBoroughCodes flag) or an std::string& (AlternateBoroughCode1 to 5), const
    // in the const overload; `name` is a const char* holding the member's name.
    template <class Visitor> void ForEachSetting(Visitor&& visit) { VisitAll(*this, visit); }
    template <class Visitor> void ForEachSetting(Visitor&& visit) const { VisitAll(*this, visit); }

    bool operator==(const Configuration&) const = default;

  private:
    template <class Self, class Visitor> static void VisitAll(Self& c, Visitor& visit);
};

template <class Self, class Visitor> void Configuration::VisitAll(Self& c, Visitor& visit) {
    visit("InputTableName", c.InputTableName);
    visit("FunctionId", c.FunctionId);
    visit("BnBinColumn", c.BnBinColumn);
    visit("BlFullBbl", c.BlFullBbl);
    visit("BlBoroughColumn", c.BlBoroughColumn);
    visit("BlTaxBlockColumn", c.BlTaxBlockColumn);
    visit("BlTaxLotColumn", c.BlTaxLotColumn);
    visit("F1aHouseNumberKind", c.F1aHouseNumberKind);
    visit("F1aHouseNumberColumn", c.F1aHouseNumberColumn);
    visit("F1aStreetKind", c.F1aStreetKind);
    visit("F1aStreetColumn", c.F1aStreetColumn);
    visit("F1aStreetCodeHasBorough", c.F1aStreetCodeHasBorough);
    visit("F1aBoroughColumn", c.F1aBoroughColumn);
    visit("F1aBoroughKind", c.F1aBoroughKind);
    visit("ExtendedListKind", c.ExtendedListKind);
    visit("OutputCompleteList", c.OutputCompleteList);
    visit("ExtendedListTable", c.ExtendedListTable);
    visit("MorvDataRequest", c.MorvDataRequest);
    visit("ExtendedModeSwitch", c.ExtendedModeSwitch);
    visit("F1aInputUnit", c.F1aInputUnit);
    visit("F1aUnitColumn", c.F1aUnitColumn);
    visit("ApHouseNumberKind", c.ApHouseNumberKind);
    visit("ApHouseNumberColumn", c.ApHouseNumberColumn);
    visit("ApStreetKind", c.ApStreetKind);
    visit("ApStreetColumn", c.ApStreetColumn);
    visit("ApStreetCodeHasBorough", c.ApStreetCodeHasBorough);
    visit("ApBoroughColumn", c.ApBoroughColumn);
    visit("ApBoroughKind", c.ApBoroughKind);
    visit("ApModeSwitch", c.ApModeSwitch);
    visit("F1bHouseNumberKind", c.F1bHouseNumberKind);
    visit("F1bHouseNumberColumn", c.F1bHouseNumberColumn);
    visit("F1bStreetKind", c.F1bStreetKind);
    visit("F1bStreetColumn", c.F1bStreetColumn);
    visit("F1bStreetCodeHasBorough", c.F1bStreetCodeHasBorough);
    visit("F1bBoroughColumn", c.F1bBoroughColumn);
    visit("F1bBoroughKind", c.F1bBoroughKind);
    visit("F1bExtendedListKind", c.F1bExtendedListKind);
    visit("F1bOutputCompleteList", c.F1bOutputCompleteList);
    visit("F1bExtendedListTable", c.F1bExtendedListTable);
    visit("F1bMorvDataRequest", c.F1bMorvDataRequest);
    visit("F1bModeSwitch", c.F1bModeSwitch);
    visit("F1bRoadBed", c.F1bRoadBed);
    visit("F1bInputUnit", c.F1bInputUnit);
    visit("F1bUnitColumn", c.F1bUnitColumn);
    visit("F1HouseNumberKind", c.F1HouseNumberKind);
    visit("F1HouseNumberColumn", c.F1HouseNumberColumn);
    visit("F1StreetKind", c.F1StreetKind);
    visit("F1StreetColumn", c.F1StreetColumn);
    visit("F1StreetCodeHasBorough", c.F1StreetCodeHasBorough);
    visit("F1BoroughColumn", c.F1BoroughColumn);
    visit("F1RoadBed", c.F1RoadBed);
    visit("F1BoroughKind", c.F1BoroughKind);
    visit("F1ModeSwitch", c.F1ModeSwitch);
    visit("F2StreetKind", c.F2StreetKind);
    visit("F2Street1Column", c.F2Street1Column);
    visit("F2Street1CodeHasBorough", c.F2Street1CodeHasBorough);
    visit("F2Street1BoroughColumn", c.F2Street1BoroughColumn);
    visit("F2Street2Column", c.F2Street2Column);
    visit("F2Street2CodeHasBorough", c.F2Street2CodeHasBorough);
    visit("F2Street2BoroughColumn", c.F2Street2BoroughColumn);
    visit("F2UseCompassDirection", c.F2UseCompassDirection);
    visit("F2CompassColumn", c.F2CompassColumn);
    visit("F2OutputAuxNodes", c.F2OutputAuxNodes);
    visit("F2AuxNodesTable", c.F2AuxNodesTable);
    visit("DStreet1Column", c.DStreet1Column);
    visit("DStreet1CodeHasBorough", c.DStreet1CodeHasBorough);
    visit("DStreet1BoroughColumn", c.DStreet1BoroughColumn);
    visit("DStreet2Column", c.DStreet2Column);
    visit("DStreet2CodeHasBorough", c.DStreet2CodeHasBorough);
    visit("DStreet2BoroughColumn", c.DStreet2BoroughColumn);
    visit("DStreet3Column", c.DStreet3Column);
    visit("DStreet3CodeHasBorough", c.DStreet3CodeHasBorough);
    visit("DStreet3BoroughColumn", c.DStreet3BoroughColumn);
    visit("F3StreetKind", c.F3StreetKind);
    visit("F3OnStreetColumn", c.F3OnStreetColumn);
    visit("F3OnStreetCodeHasBorough", c.F3OnStreetCodeHasBorough);
    visit("F3OnStreetBoroughColumn", c.F3OnStreetBoroughColumn);
    visit("F3CrossStreet1Column", c.F3CrossStreet1Column);
    visit("F3CrossStreet1CodeHasBorough", c.F3CrossStreet1CodeHasBorough);
    visit("F3CrossStreet1BoroughColumn", c.F3CrossStreet1BoroughColumn);
    visit("F3CrossStreet2Column", c.F3CrossStreet2Column);
    visit("F3CrossStreet2CodeHasBorough", c.F3CrossStreet2CodeHasBorough);
    visit("F3CrossStreet2BoroughColumn", c.F3CrossStreet2BoroughColumn);
    visit("F3OutputAuxSegments", c.F3OutputAuxSegments);
    visit("F3AuxSegmentsTable", c.F3AuxSegmentsTable);
    visit("F3ModeSwitch", c.F3ModeSwitch);
    visit("F3cCompassColumn", c.F3cCompassColumn);
    visit("F3cOutputAuxSegments", c.F3cOutputAuxSegments);
    visit("F3cAuxSegmentsTable", c.F3cAuxSegmentsTable);
    visit("F3cModeSwitch", c.F3cModeSwitch);
    visit("F3sOutputIntersections", c.F3sOutputIntersections);
    visit("F3sIntersectionsTable", c.F3sIntersectionsTable);
    visit("F3sUseCompass1", c.F3sUseCompass1);
    visit("F3sCompass1Column", c.F3sCompass1Column);
    visit("F3sUseCompass2", c.F3sUseCompass2);
    visit("F3sCompass2Column", c.F3sCompass2Column);
    visit("F3sRealStreetsOnly", c.F3sRealStreetsOnly);
    visit("F3sRoadBed", c.F3sRoadBed);
    visit("F3sFullStretch", c.F3sFullStretch);
    visit("StreetByName", c.StreetByName);
    visit("StreetNameLength", c.StreetNameLength);
    visit("CompactStreetNames", c.CompactStreetNames);
    visit("CrossStreetNames", c.CrossStreetNames);
    visit("AlternateBoroughCodes", c.AlternateBoroughCodes);
    visit("AlternateBoroughCode1", c.AlternateBoroughCode1);
    visit("AlternateBoroughCode2", c.AlternateBoroughCode2);
    visit("AlternateBoroughCode3", c.AlternateBoroughCode3);
    visit("AlternateBoroughCode4", c.AlternateBoroughCode4);
    visit("AlternateBoroughCode5", c.AlternateBoroughCode5);
    visit("BrowseFlag", c.BrowseFlag);
}

} // namespace qeltraq
