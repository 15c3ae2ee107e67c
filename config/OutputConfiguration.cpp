/*
 * Stores the output configuration as a count of selected fields, one tagged entry per field, then
 * the seven scalar settings. StoreMap numbers the single field class and each distinct field
 * object while writing, and LoadMap rebuilds the same table while reading. Both must therefore
 * assign numbers in exactly the same order: the class first, then each new object as it is first
 * met. Each map lives for one Serialize call, so numbering restarts at 1 in every file.
 */
#include "config/OutputConfiguration.h"

#include <string_view>
#include <unordered_map>

namespace qeltraq {

namespace {

// The name and schema written in the one class description; the reader rejects any other name or
// schema.
constexpr std::string_view FieldClassName = "OutputField";
constexpr std::uint16_t FieldClassSchema = 0;

// Tag words: zero is an empty entry, NewClassTag starts a class description, the ClassTag bit
// marks a class number, and BigObjectTag announces that a 32-bit tag follows, in which BigClassTag
// plays the class-bit role.
constexpr std::uint16_t NullTag = 0x0000;
constexpr std::uint16_t NewClassTag = 0xFFFF;
constexpr std::uint16_t ClassTag = 0x8000;
constexpr std::uint16_t BigObjectTag = 0x7FFF;
constexpr std::uint32_t BigClassTag = 0x80000000u;

// The field members in a fixed order that ReadFieldData must mirror exactly; SqlType alone is
// 16-bit.
void WriteFieldData(ArchiveWriter& archive, const OutputField& field) {
    archive.WriteString(field.Name);
    archive.WriteInt32(field.WorkArea);
    archive.WriteInt32(field.Offset);
    archive.WriteInt32(field.Length);
    archive.WriteInt32(field.ColumnNumber);
    archive.WriteInt16(field.SqlType);
}

// The && chain stops at the first failed read, so later members keep their previous values.
bool ReadFieldData(ArchiveReader& archive, OutputField& field) {
    return archive.ReadString(field.Name) && archive.ReadInt32(field.WorkArea) &&
           archive.ReadInt32(field.Offset) && archive.ReadInt32(field.Length) &&
           archive.ReadInt32(field.ColumnNumber) && archive.ReadInt16(field.SqlType);
}

// The numbers the writer gives to the class and the objects, and writes a number as a tag.
class StoreMap {
  public:
    // Writes an empty entry, a back reference or a full object. A pointer seen before is written
    // as its number only, so a field selected twice costs one word the second time.
    void WriteEntry(ArchiveWriter& archive, const OutputFieldPtr& field) {
        if (!field) {
            archive.WriteWord(NullTag);
            return;
        }
        if (auto known = objects_.find(field.get()); known != objects_.end()) {
            WriteTag(archive, known->second, false);
            return;
        }
        // The first full object carries the class description, and the class takes number 1; later
        // new objects name the class by that number instead.
        if (classNumber_ == 0) {
            classNumber_ = next_++;
            archive.WriteWord(NewClassTag);
            archive.WriteWord(FieldClassSchema);
            archive.WriteWord(static_cast<std::uint16_t>(FieldClassName.size()));
            for (char c : FieldClassName) {
                archive.WriteByte(static_cast<std::uint8_t>(c));
            }
        } else {
            WriteTag(archive, classNumber_, true);
        }
        // The object is numbered after the class: the first field gets 2 and the next new field 3,
        // matching the order in which LoadMap pushes its entries.
        objects_.emplace(field.get(), next_++);
        WriteFieldData(archive, *field);
    }

  private:
    static void WriteTag(ArchiveWriter& archive, std::uint32_t number, bool isClass) {
        // Numbers below 0x7FFF fit in one word: class 1 becomes 0x8001 and object 3 stays 0x0003.
        // Larger numbers are written as the escape word followed by the 32-bit form, with the high
        // bit set for a class.
        if (number < BigObjectTag) {
            archive.WriteWord(static_cast<std::uint16_t>(isClass ? (ClassTag | number) : number));
        } else {
            archive.WriteWord(BigObjectTag);
            archive.WriteUInt32(isClass ? (BigClassTag | number) : number);
        }
    }

    // Keyed by address, so only the same shared object becomes a back reference, not an equal
    // copy.
    std::unordered_map<const OutputField*, std::uint32_t> objects_;
    std::uint32_t classNumber_ = 0;
    std::uint32_t next_ = 1;
};

// The classes and objects the reader has been given, by number; number 0 is no object.
class LoadMap {
  public:
    // Slot 0 is the empty object, so the zero word reads back as a null pointer and every number
    // indexes entries_ directly.
    LoadMap() { entries_.push_back({false, nullptr}); }

    bool ReadEntry(ArchiveReader& archive, OutputFieldPtr& result) {
        // Kept so that error messages point at the start of the tag.
        const std::size_t tagPosition = archive.Position();
        std::uint16_t word = 0;
        if (!archive.ReadWord(word)) {
            return false;
        }
        std::uint32_t tag = 0;
        if (word == BigObjectTag) {
            if (!archive.ReadUInt32(tag)) {
                return false;
            }
        } else {
            // Moves the class bit from bit 15 to bit 31 so both tag widths are tested alike. Word
            // 0x8001 gives 0x80000001 and 0x0003 gives 3; NewClassTag gives 0x80007FFF and so
            // takes the class path.
            tag = (static_cast<std::uint32_t>(word & ClassTag) << 16) | (word & ~ClassTag & 0xFFFFu);
        }

        if ((tag & BigClassTag) == 0) {
            // A reference to an object given before (or 0, no object).
            if (tag >= entries_.size()) {
                return Fail(archive, tagPosition,
                            "object number " + std::to_string(tag) + " has not been given before");
            }
            if (entries_[tag].IsClass) {
                return Fail(archive, tagPosition,
                            "number " + std::to_string(tag) + " is a class, not an object");
            }
            result = entries_[tag].Object;
            return true;
        }

        if (word == NewClassTag) {
            std::uint16_t schema = 0;
            std::uint16_t nameLength = 0;
            std::string name;
            if (!archive.ReadWord(schema) || !archive.ReadWord(nameLength) ||
                !archive.ReadBytes(nameLength, name)) {
                return false;
            }
            if (name != FieldClassName) {
                return Fail(archive, tagPosition, "unknown class \"" + Printable(name) + "\"");
            }
            if (schema != FieldClassSchema) {
                return Fail(archive, tagPosition,
                            "class OutputField with schema " + std::to_string(schema) + " instead of 0");
            }
            // The class takes the next number, as classNumber_ = next_++ does in StoreMap.
            entries_.push_back({true, nullptr});
        } else {
            const std::uint32_t number = tag & ~BigClassTag;
            if (number == 0 || number >= entries_.size()) {
                return Fail(archive, tagPosition,
                            "class number " + std::to_string(number) + " has not been given before");
            }
            if (!entries_[number].IsClass) {
                return Fail(archive, tagPosition,
                            "number " + std::to_string(number) + " is an object, not a class");
            }
        }

        // The object is entered before its data is read so that its number matches the writer's; a
        // failed data read ends the whole load anyway.
        auto field = std::make_shared<OutputField>();
        entries_.push_back({false, field});
        if (!ReadFieldData(archive, *field)) {
            return false;
        }
        result = std::move(field);
        return true;
    }

  private:
    struct Entry {
        bool IsClass;
        OutputFieldPtr Object;
    };

    static bool Fail(ArchiveReader& archive, std::size_t position, const std::string& message) {
        archive.Fail(message + " (object reference at byte " + std::to_string(position) + ")");
        return false;
    }

    // Escapes bytes outside printable ASCII, and the quote and backslash, as \xHH so that a
    // corrupt class name cannot garble the message; a newline byte becomes \x0A.
    static std::string Printable(const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                out.push_back(static_cast<char>(c));
            } else {
                static const char hex[] = "0123456789ABCDEF";
                out += "\\x";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            }
        }
        return out;
    }

    std::vector<Entry> entries_;
};

} // namespace

const char* OutputTypeCaption(std::int32_t outputType) {
    switch (outputType) {
    case output_type::WorkArea1Only:
        return "Work Area 1 Only";
    case output_type::WorkArea2Only:
        return "Work Area 2 Only";
    case output_type::Wa1AndWa2:
        return "WA1 and WA2";
    case output_type::ErrorsOnly:
        return "Errors Only";
    case output_type::Custom:
        return "Custom";
    default:
        return "";
    }
}

void OutputConfiguration::Serialize(ArchiveWriter& archive) const {
    // The count comes first so the reader knows how many entries precede the scalars.
    archive.WriteCount(SelectedFields.size());
    StoreMap map;
    for (const OutputFieldPtr& field : SelectedFields) {
        map.WriteEntry(archive, field);
    }
    archive.WriteInt32(EnableMaxRejects);
    archive.WriteInt32(MaxRejects);
    archive.WriteString(OutputTableName);
    archive.WriteString(ErrorTableName);
    archive.WriteInt32(OutputType);
    archive.WriteInt32(RejectWarnings);
    archive.WriteInt32(WriteToTextFiles);
}

bool OutputConfiguration::Serialize(ArchiveReader& archive) {
    std::uint32_t count = 0;
    if (!archive.ReadCount(count)) {
        return false;
    }
    // Every entry takes at least one word: a count beyond that is corrupt, and nothing is reserved for it.
    if (count > archive.Remaining() / 2) {
        archive.Fail("the list claims " + std::to_string(count) + " entries but only " +
                     std::to_string(archive.Remaining()) + " bytes are left");
        return false;
    }
    // Entries collect in a local list so that SelectedFields stays untouched if any entry fails.
    OutputFieldList fields;
    fields.reserve(count);
    LoadMap map;
    for (std::uint32_t i = 0; i < count; ++i) {
        OutputFieldPtr field;
        if (!map.ReadEntry(archive, field)) {
            return false;
        }
        fields.push_back(std::move(field));
    }
    SelectedFields = std::move(fields);

    // These reads are not checked one by one; any failure, here or earlier, shows in the final
    // Failed() check.
    archive.ReadInt32(EnableMaxRejects);
    archive.ReadInt32(MaxRejects);
    archive.ReadString(OutputTableName);
    archive.ReadString(ErrorTableName);
    archive.ReadInt32(OutputType);
    archive.ReadInt32(RejectWarnings);
    archive.ReadInt32(WriteToTextFiles);
    return !archive.Failed();
}

bool OutputConfiguration::LoadBytes(std::span<const std::uint8_t> bytes, std::string* error) {
    ArchiveReader archive(bytes);
    if (!Serialize(archive)) {
        if (error != nullptr) {
            *error = archive.Error();
        }
        return false;
    }
    return true;
}

ByteBuffer OutputConfiguration::SaveBytes() const {
    ArchiveWriter archive;
    Serialize(archive);
    return archive.TakeBytes();
}

bool OutputConfiguration::LoadFile(const std::string& path) {
    ByteBuffer bytes;
    return ReadFileBytes(path, bytes) && LoadBytes(bytes);
}

bool OutputConfiguration::SaveFile(const std::string& path) const {
    ArchiveWriter archive;
    Serialize(archive);
    // The record is built fully in memory; the file is written only if serializing raised no
    // failure.
    return !archive.Failed() && WriteFileBytes(path, archive.Bytes());
}

} // namespace qeltraq
