#pragma once
// An LST program in memory: named blocks of tabular data. Every block
// instance declares its columns (identifier number, field name, unit, type
// letter) and holds rows mapping identifier numbers to texts, integers or
// reals; a row may carry an NC program. The read accessors report what they
// miss on the program's warning stream and never throw; only identifier throws.

#include <nkcam/manufacturer/trumpf/asl/actionlist.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nkcam::manufacturer::trumpf {

namespace program {

struct Identifier {
    std::uint32_t number = 0;
    std::string name;
    std::string unit;
    char type = 'Z';
};

// Text, integer or real; a default value is the empty text.
using Value = std::variant<std::string, std::int32_t, double>;
using DataMap = std::map<std::uint32_t, Value>;
using Identifiers = std::map<std::uint32_t, Identifier>;

} // namespace program

struct BlockDatum {
    program::DataMap values;
    std::string textCode;
    asl::ActionList byteCode;
};

struct ProgramBlock {
    program::Identifiers identifiers;
    std::vector<BlockDatum> rows;
};

namespace lst {
struct MicrojointDissectionSettings;
} // namespace lst
using MicrojointDissectionSettings = lst::MicrojointDissectionSettings;

// Byte order, except that "PROGRAMM" comes after every other name.
struct BlockNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class Program {
public:
    std::map<std::string, std::vector<ProgramBlock>, BlockNameLess> blocks;
    bool metric = true;
    // Not owned; a program without streams reports nothing.
    std::ostream* warnings = nullptr;
    std::ostream* errors = nullptr;

    // The name is present and at least one of its instances has a row.
    bool hasBlock(const std::string& name) const;
    std::uint32_t blockCount(const std::string& name) const;
    // The number of entries (rows) of an instance.
    std::uint32_t entryCount(const std::string& name, std::uint32_t instance) const;
    std::uint32_t rowCount(const std::string& name, std::uint32_t instance) const { return entryCount(name, instance); }
    bool hasIdentifier(const std::string& name, std::uint32_t number, std::uint32_t instance) const;
    std::optional<std::string> unitOf(const std::string& name, std::uint32_t number, std::uint32_t instance) const;
    std::optional<std::string> unit(const std::string& name, std::uint32_t number, std::uint32_t instance) const
    {
        return unitOf(name, number, instance);
    }
    // A copy of the declared field. Unlike the accessors above it needs only
    // the name to be present, instances without rows included, and it writes
    // nothing: a missing name, instance or number throws std::out_of_range.
    program::Identifier identifier(const std::string& name, std::uint32_t number, std::uint32_t instance) const;
    // A shared empty list when the block, instance or row is missing.
    const asl::ActionList& entryActions(const std::string& name, std::uint32_t row, std::uint32_t instance) const;
    const asl::ActionList& byteCode(const std::string& name, std::uint32_t row, std::uint32_t instance) const
    {
        return entryActions(name, row, instance);
    }

    // Typed cell reads; a value of another type gives none without a message.
    std::optional<std::string> stringValue(
        const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const;
    // An integer or a real.
    std::optional<double> numberValue(
        const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const;
    std::optional<std::int32_t> integerValue(
        const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const;

    // The building and naming operations of lst/programedit.h, as members.
    std::string originalProgramName() const;
    void setOriginalProgramName(const std::string& name);
    void removeEmptyBlocks();
    std::string dump() const;
    void addIdentifier(const std::string& blockName, const program::Identifier& identifier, const program::Value& value,
        std::uint32_t instance);
    void addRecord(const std::string& blockName, const MicrojointDissectionSettings& record);

private:
    const ProgramBlock* instanceOf(const std::string& name, std::uint32_t instance) const;
    const program::Value* cell(
        const std::string& name, std::uint32_t number, std::uint32_t row, std::uint32_t instance) const;
    void warn(const std::string& line) const;
};

} // namespace nkcam::manufacturer::trumpf
