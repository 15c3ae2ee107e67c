#pragma once
// The two settings of an engine's list, as the function facts table names them: the check setting that asks
// for the list and the text setting that names its table or file. Each engine with a list reads them
// through this class, so the setting names are written once, in the table.

#include "batch/FunctionFacts.h"
#include "config/Configuration.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qeltraq {

class ListSettings {
  public:
    // Finds both settings in the configuration the engine reads; they stay valid as long as it does.
    ListSettings(const Configuration& config, const ListFacts& list);

    // Any nonzero value asks for the list.
    bool On() const { return option_.Value != 0; }
    // The option's own value: some requests set their flag only for exactly 1.
    std::int32_t Option() const { return option_.Value; }
    const std::string& Name() const { return name_.Value; }
    // The list a run writes: its name when the list is asked for, else none.
    std::vector<std::string> Names() const;

  private:
    const IntSetting& option_;
    const StringSetting& name_;
};

} // namespace qeltraq
