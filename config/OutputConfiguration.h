#pragma once
// The output configuration: reject rules, sink names, output type and the selected output fields,
// and its .TQO file.
//
// The file holds the SelectedFields list as object references in the manner of the original archive format
// (a class description the first time, then the class number; each object in full the first time, then its
// number), followed by the seven scalar fields. A field selected twice is the same shared_ptr twice: it is
// written once and then by number, and loading gives the same shared_ptr for every reference to it. An empty
// entry (a null pointer) is written and read as the zero word.

#include "config/Archive.h"
#include "config/OutputField.h"

#include <cstdint>
#include <span>
#include <string>

namespace qeltraq {

// The values of OutputConfiguration::OutputType.
namespace output_type {
inline constexpr std::int32_t WorkArea1Only = 0;
inline constexpr std::int32_t WorkArea2Only = 1;
inline constexpr std::int32_t Wa1AndWa2 = 2;
inline constexpr std::int32_t ErrorsOnly = 3;
inline constexpr std::int32_t Custom = 4;
inline constexpr std::int32_t Count = 5;
} // namespace output_type

// The caption of an output type: "Work Area 1 Only", "Work Area 2 Only", "WA1 and WA2", "Errors Only",
// "Custom"; an empty text for any other value.
const char* OutputTypeCaption(std::int32_t outputType);

class OutputConfiguration {
  public:
    std::int32_t EnableMaxRejects = 0;
    std::int32_t MaxRejects = 0;
    std::string OutputTableName;
    std::string ErrorTableName;
    std::int32_t OutputType = 0; // one of output_type
    std::int32_t RejectWarnings = 0;
    std::int32_t WriteToTextFiles = 0;
    OutputFieldList SelectedFields;

    // Reads the whole .TQO file. True when everything was read. False when the file cannot be opened or read
    // (or exceeds MaxJobFileSize), ends early, or holds an invalid object reference (a class other than
    // "OutputField" with schema 0, or a class or object number not given before). On failure the scalar
    // fields read before the failure hold the values read; SelectedFields is replaced only when the whole
    // list was read.
    bool LoadFile(const std::string& path);
    // Creates or truncates the file and writes everything, then flushes it. False on any failure.
    bool SaveFile(const std::string& path) const;

    // The same from and to memory; LoadBytes puts the reason of a failure in `error` when given.
    bool LoadBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    ByteBuffer SaveBytes() const;

    void Serialize(ArchiveWriter& archive) const;
    bool Serialize(ArchiveReader& archive);
};

} // namespace qeltraq
