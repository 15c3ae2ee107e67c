#pragma once
// The column a setup page's list starts at when the job has not chosen one: the first column whose name
// says what the list asks for (HouseNumber, house_num, "Street Name", boro, BIN, ...), so that a table with
// telling names needs no choosing. The person sees every choice and can change it. Free of Qt.

#include <string>
#include <vector>

namespace qeltraq::wizard {

// The index in COLUMNS of the column for the list named LIST (a setup page's object name, as
// "houseNumberColumn" or "street2BoroughColumn"); -1 when no name fits or the list is not known here.
int GuessColumn(const std::string& list, const std::vector<std::string>& columns);

} // namespace qeltraq::wizard
