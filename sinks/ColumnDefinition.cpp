/*
 * Produces the type text and the names used when input columns are copied into another table.
 * TypeDefinition asks TypeTakesSize, which first filters on the ODBC data type and then compares
 * the normalized type name with a fixed list. The size is therefore appended only when both agree
 * and the name carries no length of its own. ErrorTableColumnNames renames input columns that
 * collide with the table's own columns, comparing names with the database's NameRules.
 */
#include "sinks/ColumnDefinition.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace qeltraq {

namespace {

// The kinds whose column definition may carry the column size.
bool IsSizedKind(std::int32_t type) {
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR ||
           type == SQL_BINARY || type == SQL_VARBINARY;
}

// The type names that take a length, in lower case with single blanks.
constexpr std::array<std::string_view, 18> SizedTypeNames = {"char",
                                                             "character",
                                                             "varchar",
                                                             "character varying",
                                                             "char varying",
                                                             "varchar2",
                                                             "nchar",
                                                             "nvarchar",
                                                             "nvarchar2",
                                                             "national character",
                                                             "national char",
                                                             "national character varying",
                                                             "national char varying",
                                                             "bpchar",
                                                             "binary",
                                                             "varbinary",
                                                             "bit",
                                                             "raw"};

// NAME in lower case, surrounding blanks removed and inner runs of blanks made one.
std::string Normalized(std::string_view name) {
    std::string text;
    bool blank = false;
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            // For "  Character   Varying ", the leading blanks set nothing because text is still
            // empty. The inner run becomes one blank, and the trailing blanks set the flag with no
            // character after them, which gives "character varying".
            blank = !text.empty();
            continue;
        }
        if (blank) {
            text += ' ';
            blank = false;
        }
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

bool TypeTakesSize(std::string_view typeName, std::int32_t dataType) {
    // A parenthesis means the name already holds its size, as in "varchar(20)"; appending would
    // give "varchar(20)(20)".
    if (!IsSizedKind(dataType) || typeName.find('(') != std::string_view::npos) {
        return false;
    }
    const std::string name = Normalized(typeName);
    for (std::string_view sized : SizedTypeNames) {
        if (name == sized) {
            return true;
        }
    }
    return false;
}

std::string TypeDefinition(const odbc::ColumnInfo& column) {
    // An empty TypeName stays empty, because its normalized form matches no sized name.
    std::string text = column.TypeName;
    // A declared type without a length (a PostgreSQL varchar without one) is copied without one.
    const bool declaredWithoutLength = column.TypeModifier.has_value() && *column.TypeModifier < 0;
    // For TypeName "VARCHAR", SQL_VARCHAR and size 40 with no modifier, the result is
    // "VARCHAR(40)", keeping the reported spelling. With a modifier of -1 it stays "VARCHAR".
    if (TypeTakesSize(column.TypeName, column.DataType) && column.ColumnSize > 0 && !declaredWithoutLength) {
        text += "(" + std::to_string(column.ColumnSize) + ")";
    }
    return text;
}

std::vector<std::string> ErrorTableColumnNames(const std::vector<std::string>& ownColumns,
                                               const std::vector<odbc::ColumnInfo>& inputColumns,
                                               const odbc::NameRules& rules) {
    // Input column i sits at index ownColumns.size() + i. That slot can be skipped while testing
    // its new name and then replaced by the name chosen.
    std::vector<std::string> taken = ownColumns;
    for (const odbc::ColumnInfo& column : inputColumns) {
        taken.push_back(column.Name);
    }
    const auto isTaken = [&](const std::string& name, std::size_t ignoring) {
        for (std::size_t i = 0; i < taken.size(); ++i) {
            if (i != ignoring && rules.Same(taken[i], name)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < inputColumns.size(); ++i) {
        const std::string& name = inputColumns[i].Name;
        // Renaming is triggered only by clashes with the table's own columns. Input columns that
        // match each other under the rules keep their names.
        const bool clashes = std::any_of(ownColumns.begin(), ownColumns.end(),
                                         [&](const std::string& own) { return rules.Same(own, name); });
        std::string chosen = name;
        if (clashes) {
            const std::string base = "Input_" + name;
            chosen = base;
            // With own column GRC, inputs grc and Input_GRC, and case-insensitive rules,
            // "Input_grc" matches the second input. The first input therefore becomes
            // "Input_grc_2".
            for (int n = 2; isTaken(chosen, ownColumns.size() + i); ++n) {
                chosen = base + "_" + std::to_string(n);
            }
            // Recording the new name keeps later renamed columns from choosing it too.
            taken[ownColumns.size() + i] = chosen;
        }
        names.push_back(chosen);
    }
    return names;
}

} // namespace qeltraq
