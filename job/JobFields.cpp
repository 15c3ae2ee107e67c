/*
 * Lists the output fields a function offers for an output type, using an engine made only for
 * this; an unknown function gives an empty list.
 */
#include "job/Job.h"

#include "batch/AvailableFields.h"
#include "engines/EngineFactory.h"

#include <memory>

namespace qeltraq {

OutputFieldList Job::FunctionFields(const std::string& functionId, std::int32_t outputType) {
    Configuration config;
    config.FunctionId = {functionId, 1};
    const std::unique_ptr<Function> engine = MakeFunction(config);
    OutputFieldList fields;
    if (engine != nullptr) {
        AppendCatalogueFields(fields, *engine, outputType);
    }
    return fields;
}

} // namespace qeltraq
