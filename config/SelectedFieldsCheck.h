#pragma once
// The consistency check of a loaded "Custom" output field list against the fields available now (after a
// .TQO file is loaded), and the texts the callers show around loading and saving the job files.

#include "config/OutputField.h"

#include <string>

namespace qeltraq {

struct SelectedFieldsCheckResult {
    OutputFieldList Selected; // the matched available fields (their own pointers), in the loaded order
    bool AnyDropped = false;  // some loaded entry (or an empty entry) had no match
};

// For every loaded entry in order, appends the first available field whose Name, WorkArea, Offset and Length
// equal the entry's (exact, case-sensitive); an entry without such a field, and an empty entry, is dropped
// and AnyDropped is set. ColumnNumber and SqlType are not compared.
SelectedFieldsCheckResult CheckSelectedFields(const OutputFieldList& loaded,
                                              const OutputFieldList& available);

// The text of the warning shown (caption "Warning") when CheckSelectedFields dropped an entry.
std::string SelectedFieldsWarning(const std::string& path);

// The texts of the message boxes around the job files, for the wizard and qeltraq-batch.
std::string LoadFailedMessage(const std::string& path);    // caption "Error Loading File"
std::string SaveFailedMessage(const std::string& path);    // caption "Error Saving File"
std::string SaveSucceededMessage(const std::string& path); // caption "Save File"
std::string LoadSucceededMessage(const std::string& path); // caption "Load File" (output configuration only)

} // namespace qeltraq
