#pragma once
// The type part of a column definition made from an input column (the error table's copies of the input
// columns, and "Custom" output fields that name an input column): the type name the database reports,
// with the column size appended only where the type takes one.

#include "odbc/Catalog.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qeltraq {

// True when a column of this type name and SQL data type is written with "(size)": the data type is one of
// the sized kinds of the specification (character and binary kinds: 1, 12, -8, -9, -2, -3), the type name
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

} // namespace qeltraq
