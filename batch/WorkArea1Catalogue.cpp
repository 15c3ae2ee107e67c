/*
 * Builds the list of Work Area 1 reply fields that a user may choose for output. Each entry is an
 * OutputField of work area 1, whose offset and length are copied from the wa1 layout. The three
 * street blocks are repeated from the STREET1 fields, 43 bytes apart. The ten street-list slots
 * advance by their own strides. Entries are appended in a fixed order, and the count is checked at
 * 51.
 */
#include "batch/WorkArea1Catalogue.h"

#include "batch/WorkArea1.h"

#include <string>

namespace qeltraq {

namespace {

// The 1 marks the field as read from Work Area 1. The layout's offsets all lie within 1200, so the
// int32 casts hold them.
void Add(OutputFieldList& fields, std::string name, wa1::Field field) {
    fields.push_back(std::make_shared<OutputField>(std::move(name), 1,
                                                   static_cast<std::int32_t>(field.Offset),
                                                   static_cast<std::int32_t>(field.Length)));
}

} // namespace

void AppendWorkArea1Fields(OutputFieldList& fields) {
    Add(fields, "WA1_BoroNameOfFirstStreet", wa1::BoroNameOfFirstStreet);
    Add(fields, "WA1_HouseNumberDisplay", wa1::HouseNumberDisplay);
    Add(fields, "WA1_HouseNumberSort", wa1::HouseNumberSort);
    for (unsigned u = 1; u <= 3; ++u) {
        const std::string prefix = "WA1_STREET" + std::to_string(u) + "_";
        // StreetIn moves street u forward by 43 bytes per block. WA1_STREET2_StreetName is at 407
        // + 43 = 450, with length 32.
        Add(fields, prefix + "BoroughCode", wa1::StreetIn(wa1::STREET1_BoroughCode, u));
        Add(fields, prefix + "StreetCode", wa1::StreetIn(wa1::STREET1_StreetCode, u));
        Add(fields, prefix + "StreetName", wa1::StreetIn(wa1::STREET1_StreetName, u));
    }
    Add(fields, "WA1_BBL", wa1::BBL);
    Add(fields, "WA1_LowHouseNumberDisplay", wa1::LowHouseNumberDisplay);
    Add(fields, "WA1_LowHouseNumberSort", wa1::LowHouseNumberSort);
    Add(fields, "WA1_BIN", wa1::BIN);
    Add(fields, "WA1_NODE", wa1::NODE);
    Add(fields, "WA1_NapIdNumber", wa1::NapIdNumber);
    Add(fields, "WA1_UNIT_DISPLAY", wa1::UNIT_DISPLAY);
    Add(fields, "WA1_UNIT_SORT", wa1::UNIT_SORT);
    Add(fields, "WA1_GRC", wa1::GRC);
    Add(fields, "WA1_ReasonCode", wa1::ReasonCode);
    Add(fields, "WA1_ReasonCodeQualifier", wa1::ReasonCodeQualifier);
    Add(fields, "WA1_WarningCode", wa1::WarningCode);
    Add(fields, "WA1_Message", wa1::Message);
    Add(fields, "WA1_GRC_2", wa1::GRC_2);
    Add(fields, "WA1_ReasonCode_2", wa1::ReasonCode_2);
    Add(fields, "WA1_ReasonCodeQualifier_2", wa1::ReasonCodeQualifier_2);
    Add(fields, "WA1_WarningCode_2", wa1::WarningCode_2);
    Add(fields, "WA1_Message_2", wa1::Message_2);
    Add(fields, "WA1_NumberOfStreetNames", wa1::NumberOfStreetNames);
    for (unsigned u = 1; u <= wa1::StreetListSlots; ++u) {
        // WA1_B7SC3 is at 800 + 8 * 2 = 816. WA1_StreetName10 is at 880 + 32 * 9 = 1168 and ends
        // at byte 1200, the end of the work area.
        Add(fields, "WA1_B7SC" + std::to_string(u),
            {wa1::B7SC1.Offset + wa1::B7SCStride * (u - 1), wa1::B7SC1.Length});
        Add(fields, "WA1_StreetName" + std::to_string(u),
            {wa1::StreetName1.Offset + wa1::StreetNameStride * (u - 1), wa1::StreetName1.Length});
    }
}

} // namespace qeltraq
