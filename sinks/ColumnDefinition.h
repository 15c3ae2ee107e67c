#pragma once
// The type part of a column definition made from an input column (the error table's copies of the input
// columns, and "Custom" output fields that name an input column): the type name the database reports,
// with the column size appended only where the type takes one.

#include "odbc/Catalog.h"
#include "odbc/NameRules.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qeltraq {

// True when a column of this type name and SQL data type is written with "(size)": the data type is one of
// the sized kinds (character and binary kinds: 1, 12, -8, -9, -2, -3), the type name
// is one of the known sized names (char, character, varchar, character varying, char varying, varchar2,
// nchar, nvarchar, nvarchar2, national character, national char, national character varying, national
// char varying, bpchar, binary, varbinary, bit, raw; compared ignoring case and surrounding blanks), and the
// type name holds no parenthesis of its own. PostgreSQL reports boolean, jsonb, inet, arrays and more as
// character kinds with a size; none of them takes one.
bool TypeTakesSize(std::string_view typeName, std::int32_t dataType);

// The type name, then "(size)" when TypeTakesSize, the size is positive and the driver does not say that
// the declared type has no length (a type modifier below 0: psqlODBC reports a varchar declared without a
// length with the size 255). A column without a type name (SQLite allows one) stays without a type: the
// column is then defined as the input column is, and keeps whatever value is written to it.
std::string TypeDefinition(const odbc::ColumnInfo& column);

// The names of the input columns in the error table. A column whose name the error table's own columns
// already take (GRC, ReasonCode, BadRecordId, ..., compared as the database compares names) becomes
// "Input_" + its name, followed by "_2", "_3", ... until the name is free, so that the job runs and keeps
// the column's values.
std::vector<std::string> ErrorTableColumnNames(const std::vector<std::string>& ownColumns,
                                               const std::vector<odbc::ColumnInfo>& inputColumns,
                                               const odbc::NameRules& rules);

} // namespace qeltraq
